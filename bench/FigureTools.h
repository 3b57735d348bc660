#pragma once

#include "ChildProcess.h"
#include "Figures.h"

#include "platform/Date.h"
#include "platform/Dialogs.h"

#include <QElapsedTimer>
#include <QWebEngineView>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

// What the figures share: running a child that must succeed, timing a piece of work, and
// the units of the memory figures.
namespace FigureTools {

constexpr double kBytesPerKiB = 1024;
constexpr double kBytesPerMB = 1e6;

// The web engine's view of a viewer (ConfinedWebView); nullptr when `viewer` is none or has no
// engine.
QWebEngineView* engineOf(QWidget* viewer);

// Runs the child; a run that fails throws a BenchFailure with the end of its error output.
ChildRun runChecked(const ChildSpec& spec);

// A program that quits once its main window is shown, living in `home`, on the offscreen
// platform, or on the X server of `display` (":<n>") when one is given; its error output goes
// to a log named after `logName`.
ChildSpec startupSpec(const BenchContext& context, const QString& program, const QString& home, const QString& logName,
                      const QString& display = QString());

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
// The first and the last recorded day of the measured diary.
std::pair<Date, Date> recordedSpan();
// The day `days` - 1 days before `last`, but not before `first`.
Date daysBefore(const Date& last, int days, const Date& first);

// The sqlite3 tool reading the rows of the diary report of the days from `from` to `to` (the
// days and their checked items) into a file, in seconds.
double sqliteReadsReportRows(const BenchContext& context, const Date& from, const Date& to);

// While it lives, dialogs are answered from its own list, in which the file dialogs' answers
// are given; any other dialog that came up is a failure of the measurement (see check()).
class FileAnswers
{
public:
    FileAnswers();
    ~FileAnswers();
    void add(const QString& path);
    // Throws a BenchFailure naming the first dialog other than a file dialog that came up.
    void check() const;

private:
    Dialogs::Answerer m_answers;
    Dialogs::Answerer* m_previous;
};

// The resident memory of this process now, in KiB ("VmRSS"), 0 when unknown.
qint64 residentKiB();

// The number of pages of a PDF file as pdfinfo reads them, 0 when it cannot.
int pdfPages(const BenchContext& context, const QString& file);

// Runs the event loop until `done` holds, looking every few milliseconds; false when it still
// does not after `timeoutMs`.
bool waitFor(const std::function<bool()>& done, int timeoutMs);

// The peak resident memory of this process is set back to what it holds now (Linux's
// clear_refs), so that a later peak shows what came after; false where that cannot be done.
bool resetPeakMemory();

// Watches the event loop of the GUI thread while it lives: a timer asks for a turn every few
// milliseconds, and the longest time between two turns is the longest the windows were frozen
// (nested event loops, such as a modal sheet's, count as turns). It also notes whether a progress
// bar (of a progress dialog, the progress sheet or a window) was on screen at one of the turns.
class FreezeWatch : public QObject
{
public:
    FreezeWatch();
    ~FreezeWatch() override;

    // The longest gap so far, the one still open included, in seconds.
    double longestGap() const;
    bool progressSeen() const { return m_progressSeen; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_timer = 0;
    int m_turns = 0;
    bool m_progressSeen = false;
};

} // namespace FigureTools
