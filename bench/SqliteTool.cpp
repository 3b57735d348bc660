#include "SqliteTool.h"

#include <QDir>
#include <QSaveFile>

namespace SqliteTool {

ChildRun run(const QString& databaseFile, const QString& sql, const QString& scratchFolder, const QString& outputFile)
{
    const QString input = QDir(scratchFolder).filePath(QStringLiteral("sqlite3-input.sql"));
    QSaveFile file(input);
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
