#include "FigureTools.h"

#include "Workspace.h"

#include "record/MerDate.h"
#include "support/GlobalFunctions.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <optional>

namespace FigureTools {

namespace {

QString lastLines(const QString& path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(QLatin1Char('\n'));
}

} // namespace

ChildRun runChecked(const ChildSpec& spec)
{
    const ChildRun run = runChild(spec);
    if (!run.succeeded()) {
        QString message = run.describe(spec.program);
        const QString log = lastLines(spec.stderrFile, 20);
        if (!log.isEmpty())
            message += QStringLiteral("; the end of its error output:\n") + log;
        throw BenchFailure(message);
    }
    return run;
}

ChildSpec startupSpec(const BenchContext& context, const QString& program, const QString& home, const QString& logName)
{
    ChildSpec spec;
    spec.program = QDir(context.programFolder).filePath(program);
    spec.environment =
        environmentWith(Workspace::homeEnvironment(home) + QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                                                                       QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"),
                                                                       QStringLiteral("MERROWIN_QUIT_WHEN_SHOWN=1")});
    spec.stderrFile = QDir(context.workspace.scratch()).filePath(logName + QStringLiteral(".log"));
    spec.timeoutMs = 60000;
    return spec;
}

double copyThenSync(const BenchContext& context, const QString& file, const QString& copy)
{
    auto tool = [&context](const QString& program, const QStringList& arguments) {
        ChildSpec spec;
        spec.program = program;
        spec.arguments = arguments;
        spec.environment = environmentWith({});
        spec.stderrFile = QDir(context.workspace.scratch()).filePath(QStringLiteral("cp-sync.log"));
        return runChecked(spec).seconds;
    };
    QFile::remove(copy);
    return tool(QStringLiteral("cp"), {file, copy}) + tool(QStringLiteral("sync"), {copy});
}

SwitchDays switchDays(const QString& figure)
{
    std::optional<Date> first;
    std::optional<Date> last;
    qint32 count = 0;
    if (!MerDate::GetDataInfo(first, last, count) || !first || !last || count < 2)
        throw BenchFailure(figure + QStringLiteral(" needs a diary of at least two days."));
    SwitchDays days{*last, *last};
    days.start.setDay(days.start.Day() - 30);
    if (GlobalFunctions::SQLDateStr(days.start) < GlobalFunctions::SQLDateStr(*first))
        days.start = *first;
    return days;
}

} // namespace FigureTools
