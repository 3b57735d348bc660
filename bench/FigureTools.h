#pragma once

#include "ChildProcess.h"
#include "Figures.h"

#include "platform/Date.h"

#include <QString>
#include <chrono>

// What the figures share: running a child that must succeed, timing a piece of work, and
// the units of the memory figures.
namespace FigureTools {

constexpr double kBytesPerKiB = 1024;
constexpr double kBytesPerMB = 1e6;

// Runs the child; a run that fails throws a BenchFailure with the end of its error output.
ChildRun runChecked(const ChildSpec& spec);

// A program that quits once its main window is shown, living in `home`, on the offscreen
// platform; its error output goes to a log named after `logName`.
ChildSpec startupSpec(const BenchContext& context, const QString& program, const QString& home, const QString& logName);

inline double megabytes(qint64 kib)
{
    return double(kib) * kBytesPerKiB / kBytesPerMB;
}

template <typename F> double secondsOf(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// cp of a file to `copy` followed by sync of the copy, in seconds: the physical cost of
// writing the file's bytes durably.
double copyThenSync(const BenchContext& context, const QString& file, const QString& copy);

// The days a day-switch figure steps over: from a month before the diary's last recorded day
// (no earlier than its first) to that last day. A diary of fewer than two days throws a
// BenchFailure that names the figure.
struct SwitchDays
{
    Date start;
    Date last;
};
SwitchDays switchDays(const QString& figure);

} // namespace FigureTools
