/*
 * Runs SQL through the sqlite3 tool and prepares statements for it. inlineValues replaces
 * placeholders with literals; run writes a finished script to the scratch folder and hands it to a
 * child process as standard input. The two are independent: run passes its SQL on as given.
 */
#include "SqliteTool.h"

#include <QDir>
#include <QSaveFile>

namespace SqliteTool {

namespace {

// A value as an SQL literal.
QString literal(const QVariant& value)
{
    // Tested before the type, since a null variant can still carry one and would otherwise come
    // out as 0 or an empty text.
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        // 17 significant digits are enough to bring a double back exactly.
        return QString::number(value.toDouble(), 'g', 17);
    default:
        return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }
}

} // namespace

std::optional<QString> inlineValues(const QString& sql, const QVariantList& values)
{
    QString out;
    qsizetype next = 0;
    QChar quote;
    for (const QChar c : sql) {
        // A doubled quote closes and at once reopens the text, so a "?" after it still counts as
        // quoted: in 'it''s ?' nothing is replaced.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            if (next >= values.size())
                return std::nullopt;
            out += literal(values.at(next++));
            continue;
        }
        out += c;
    }
    if (next != values.size())
        return std::nullopt;
    return out;
}

ChildRun run(const QString& databaseFile, const QString& sql, const QString& scratchFolder, const QString& outputFile)
{
    const QString input = QDir(scratchFolder).filePath(QStringLiteral("sqlite3-input.sql"));
    QSaveFile file(input);
    // The commit comes before the child starts, as sqlite3 reads the script from this path.
    if (!file.open(QIODevice::WriteOnly) || file.write(sql.toUtf8()) < 0 || !file.commit()) {
        ChildRun failed;
        failed.error =
            QStringLiteral("the SQL could not be written to ") + input + QStringLiteral(": ") + file.errorString();
        return failed;
    }
    ChildSpec spec;
    spec.program = QStringLiteral("sqlite3");
    spec.arguments = {QStringLiteral("-batch"), databaseFile};
    spec.environment = environmentWith({});
    spec.stdinFile = input;
    spec.stdoutFile = outputFile;
    spec.stderrFile = QDir(scratchFolder).filePath(QStringLiteral("sqlite3.log"));
    return runChild(spec);
}

} // namespace SqliteTool
