#pragma once

#include "ChildProcess.h"

#include <QVariantList>
#include <optional>

// The sqlite3 command-line tool as a physical baseline: `sqlite3 FILE < sql` as a child,
// timed whole, its output kept in `outputFile` (or dropped when that is empty).
namespace SqliteTool {

ChildRun run(const QString& databaseFile, const QString& sql, const QString& scratchFolder,
             const QString& outputFile = QString());

// The statement with its bound values written in as SQL literals (texts quoted, quotes
// doubled), for the tool, which binds nothing: each "?" outside quotes takes the next value.
// Nothing when the parameters and the values do not pair up.
std::optional<QString> inlineValues(const QString& sql, const QVariantList& values);

} // namespace SqliteTool
