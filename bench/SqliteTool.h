#pragma once

#include "ChildProcess.h"

// The sqlite3 command-line tool as a physical baseline: `sqlite3 FILE < sql` as a child,
// timed whole, its output kept in `outputFile` (or dropped when that is empty).
namespace SqliteTool {

ChildRun run(const QString& databaseFile, const QString& sql, const QString& scratchFolder,
             const QString& outputFile = QString());

} // namespace SqliteTool
