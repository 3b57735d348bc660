#include "Figures.h"

#include "ChildProcess.h"
#include "FigureTools.h"
#include "database/GlobalFunctionsDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace Figures {

namespace {

constexpr double kBytesPerKiB = 1024;
constexpr double kBytesPerMB = 1e6;

QString lastLines(const QString& path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(QLatin1Char('\n'));
}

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

// A program that quits once its main window is shown, living in `home`, on the offscreen
// platform; its error output goes to a log named after `logName`.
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

double megabytes(const ChildRun& run)
{
    return double(run.peakResidentKiB) * kBytesPerKiB / kBytesPerMB;
}

} // namespace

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

QList<Figure> Startup(const BenchContext& context)
{
    const QString baselineTitle = QStringLiteral("empty Qt program");
    const ChildSpec baseline = startupSpec(context, QStringLiteral("EmptyQtProgram"), context.workspace.emptyHome(),
                                           QStringLiteral("empty-qt"));
    const ChildSpec onEmpty = startupSpec(context, QStringLiteral("Merrowin"), context.workspace.emptyHome(),
                                          QStringLiteral("merrowin-empty"));
    const ChildSpec onDiary =
        startupSpec(context, QStringLiteral("Merrowin"), context.workspace.home(), QStringLiteral("merrowin-diary"));

    // The first start on a diary also sets up the support folder (the empty diary is created
    // then); the warm-up takes it, so every timed start is an ordinary one.
    for (const ChildSpec* spec : {&baseline, &onEmpty, &onDiary})
        runChecked(*spec);

    Figure empty{QStringLiteral("startup_empty_diary"),
                 QStringLiteral("start-up, empty diary"),
                 Unit::Seconds,
                 {},
                 baselineTitle,
                 {},
                 std::nullopt};
    Figure diary{QStringLiteral("startup_diary"),
                 QStringLiteral("start-up, ") + context.diaryTitle,
                 Unit::Seconds,
                 {},
                 baselineTitle,
                 {},
                 Goal{1.3, std::nullopt}};
    Figure memory{QStringLiteral("peak_memory_startup"),
                  QStringLiteral("peak memory after start-up"),
                  Unit::Megabytes,
                  {},
                  baselineTitle,
                  {},
                  Goal{std::nullopt, 150}};
    for (int i = 0; i < context.runs; ++i) {
        const ChildRun b = runChecked(baseline);
        const ChildRun e = runChecked(onEmpty);
        const ChildRun d = runChecked(onDiary);
        empty.value.add(e.seconds);
        empty.baseline.add(b.seconds);
        diary.value.add(d.seconds);
        diary.baseline.add(b.seconds);
        memory.value.add(megabytes(d));
        memory.baseline.add(megabytes(b));
    }
    // The peak is read from a child stopped on its way out, which needs leave to trace it.
    const bool memoryRead = memory.value.minimum() > 0 && memory.baseline.minimum() > 0;
    if (!memoryRead)
        QTextStream(stderr) << "The peak memory of the programs could not be read (is tracing child processes "
                               "forbidden here?); the table leaves it out.\n";
    return memoryRead ? QList<Figure>{empty, diary, memory} : QList<Figure>{empty, diary};
}

QList<Figure> Backup(const BenchContext& context)
{
    const QString diary = GlobalFunctions::DatabaseFilePath();
    const QString folder = GlobalFunctions::GetBackPath();
    const QString plainCopy = QDir(folder).filePath(QStringLiteral("Merrowin.plain-copy"));
    auto copyAndSync = [&] { return copyThenSync(context, diary, plainCopy); };
    auto backup = [&] {
        bool made = false;
        const double seconds = secondsOf([&] { made = GlobalFunctions::BackDBFileToDir(folder); });
        if (!made)
            throw BenchFailure(QStringLiteral("The backup copy of ") + diary + QStringLiteral(" failed."));
        return seconds;
    };

    copyAndSync();
    backup();
    Figure figure{QStringLiteral("backup"),
                  QStringLiteral("backup copy of the diary"),
                  Unit::Seconds,
                  {},
                  QStringLiteral("cp + sync of the same file"),
                  {},
                  Goal{1.3, std::nullopt}};
    for (int i = 0; i < context.runs; ++i) {
        figure.baseline.add(copyAndSync());
        figure.value.add(backup());
    }
    QFile::remove(plainCopy);
    return {figure};
}

QList<Figure> DaySwitch(const BenchContext&)
{
    return {};
}

QList<Figure> Isolate(const BenchContext&)
{
    return {};
}

QList<Figure> ChartsAndReports(const BenchContext& context)
{
    QList<Figure> figures = HtmlReport(context);
    figures << ReportPdf(context) << ChartsPdf(context);
    return figures;
}

} // namespace Figures
