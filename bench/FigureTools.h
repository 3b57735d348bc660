#pragma once

#include "Figures.h"

#include <QString>
#include <chrono>

// Helpers that the figures share.
namespace Figures {

// The wall-clock seconds that `work` takes.
template <typename F> double secondsOf(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// cp of a file to `copy` followed by sync of the copy, in seconds: the physical cost of
// writing the file's bytes durably.
double copyThenSync(const BenchContext& context, const QString& file, const QString& copy);

} // namespace Figures
