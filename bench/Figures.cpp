#include "Figures.h"

#include "FigureTools.h"
#include "XServer.h"
#include "database/GlobalFunctionsDB.h"
#include "platform/SqlDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <chrono>
#include <utility>

namespace Figures {

using namespace FigureTools;

namespace {

double megabytes(const ChildRun& run)
{
    return FigureTools::megabytes(run.peakResidentKiB);
}

// The three programs a start-up figure times (on `display`, or headless), each started once
// first: the first start on a diary also sets up the support folder (the empty diary is created
// then), and an X server's first clients load its fonts and keymaps; every timed start is then
// an ordinary one.
struct StartupPrograms
{
    ChildSpec baseline;
    ChildSpec onEmpty;
    ChildSpec onDiary;
};

StartupPrograms startupPrograms(const BenchContext& context, const QString& suffix, const QString& display)
{
    StartupPrograms p{startupSpec(context, QStringLiteral("EmptyQtProgram"), context.workspace.emptyHome(),
                                  QStringLiteral("empty-qt") + suffix, display),
                      startupSpec(context, QStringLiteral("Merrowin"), context.workspace.emptyHome(),
                                  QStringLiteral("merrowin-empty") + suffix, display),
                      startupSpec(context, QStringLiteral("Merrowin"), context.workspace.home(),
                                  QStringLiteral("merrowin-diary") + suffix, display)};
    for (const ChildSpec* spec : {&p.baseline, &p.onEmpty, &p.onDiary})
        runChecked(*spec);
    return p;
}

// The start-up figures on the empty diary and on the measured one, keyed and titled as given.
std::pair<Figure, Figure> startupFigures(const BenchContext& context, const QString& key, const QString& title,
                                         const QString& baselineTitle)
{
    return {Figure{key + QStringLiteral("_empty_diary"), title + QStringLiteral(", empty diary"), Unit::Seconds, {},
                   baselineTitle, {}, std::nullopt},
            Figure{key + QStringLiteral("_diary"), title + QStringLiteral(", ") + context.diaryTitle, Unit::Seconds,
                   {}, baselineTitle, {}, Goal{1.3, std::nullopt}}};
}

// Times the three programs in turn, `runs` times, into the empty and the diary's figure, each
// beside the empty Qt program; with `memory`, also the diary's peak memory beside the program's.
void timeStartups(const BenchContext& context, const StartupPrograms& programs, Figure& empty, Figure& diary,
                  Figure* memory = nullptr)
{
    for (int i = 0; i < context.runs; ++i) {
        const ChildRun b = runChecked(programs.baseline);
        const ChildRun e = runChecked(programs.onEmpty);
        const ChildRun d = runChecked(programs.onDiary);
        empty.value.add(e.seconds);
        empty.baseline.add(b.seconds);
        diary.value.add(d.seconds);
        diary.baseline.add(b.seconds);
        if (memory) {
            memory->value.add(megabytes(d));
            memory->baseline.add(megabytes(b));
        }
    }
}

} // namespace

QList<Figure> Startup(const BenchContext& context)
{
    const QString baselineTitle = QStringLiteral("empty Qt program");
    const StartupPrograms programs = startupPrograms(context, QString(), QString());
    auto [empty, diary] = startupFigures(context, QStringLiteral("startup"), QStringLiteral("start-up"), baselineTitle);
    Figure memory{QStringLiteral("peak_memory_startup"),
                  QStringLiteral("peak memory after start-up"),
                  Unit::Megabytes,
                  {},
                  baselineTitle,
                  {},
                  Goal{std::nullopt, 150}};
    timeStartups(context, programs, empty, diary, &memory);
    // Where the time goes: what the diary adds is the difference from the empty diary's start; the
    // rest is the program's own (its main window and controls built, the agent and chart files
    // looked after) beside a program that shows one empty window.
    diary.notes << QStringLiteral("the diary adds %1 to the empty diary's start; the rest is the main window "
                                  "and its controls built beside an empty window")
                       .arg(QString::number((diary.value.median() - empty.value.median()) * 1000, 'f', 1) +
                            QStringLiteral(" ms"));
    // The peak is read from a child stopped on its way out, which needs leave to trace it.
    const bool memoryRead = memory.value.minimum() > 0 && memory.baseline.minimum() > 0;
    if (!memoryRead)
        QTextStream(stderr) << "The peak memory of the programs could not be read (is tracing child processes "
                               "forbidden here?); the table leaves it out.\n";
    QList<Figure> figures = memoryRead ? QList<Figure>{empty, diary, memory} : QList<Figure>{empty, diary};
    figures += StartupOnX11(context);
    return figures;
}

QList<Figure> StartupOnX11(const BenchContext& context)
{
    XServer server;
    if (!server.start()) {
        QTextStream(stderr) << "The start-up on X11 was not timed: " << server.error() << ".\n";
        return {};
    }
    const StartupPrograms programs = startupPrograms(context, QStringLiteral("-x11"), server.display());
    auto [empty, diary] = startupFigures(context, QStringLiteral("startup_x11"), QStringLiteral("start-up on X11"),
                                         QStringLiteral("empty Qt program, same X server"));
    timeStartups(context, programs, empty, diary);
    empty.notes << QStringLiteral("on a virtual X server (Xvfb) of the benchmark's own, windows painted on it");
    return {empty, diary};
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

    // A change of the diary through a connection of its own, which the program does not see: the
    // backup after it has to check bytes it has not checked before.
    SqlDatabase writer(diary);
    auto change = [&writer](int i) {
        if (!writer.Connect() ||
            !writer.SQLExecute(QStringLiteral("UPDATE MerSettings SET LastModification = ? WHERE ID = 0"), {i}) ||
            !writer.Commit())
            throw BenchFailure(QStringLiteral("The diary could not be changed: ") + writer.ErrorMessage());
        writer.Close();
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
    Figure unchecked{QStringLiteral("backup_unchecked"),
                     QStringLiteral("  the same, right after a change"),
                     Unit::Seconds,
                     {},
                     QStringLiteral("cp + sync of the same file"),
                     {},
                     std::nullopt};
    for (int i = 0; i < context.runs; ++i) {
        figure.baseline.add(copyAndSync());
        figure.value.add(backup());
        change(i);
        unchecked.baseline.add(copyAndSync());
        unchecked.value.add(backup());
    }
    figure.notes << QStringLiteral("the diary's bytes checked ahead, as after a write while the user goes on");
    QFile::remove(plainCopy);
    return {figure, unchecked};
}

} // namespace Figures
