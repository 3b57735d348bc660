// The benchmark: times the paths users feel on a large generated diary (or a copy of a given
// one), each figure beside a physical baseline measured in the same run. See `--help`.
#include "DiaryGenerator.h"
#include "Figures.h"
#include "Report.h"
#include "Workspace.h"

#include "app/App.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "platform/Dialogs.h"
#include "support/GlobalFunctions.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

#include <optional>

namespace {

// The defaults hold for whatever the command line leaves out. An empty diary means that one is
// generated, an empty json that no file is written.
struct Options
{
    int years = 20;
    quint64 seed = 1;
    int runs = 5;
    QString diary;
    QString json;
    QStringList groups; // the groups of figures to measure; all when empty
    bool modules = false;
};

// The groups of figures, in the order of the table.
struct Group
{
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing; they join several
    // measurements or wrap a single Figure in a list.
    QList<Figure> (*measure)(const BenchContext&);
};

// Array order is both the order of measuring and that of the table, whatever order --only names
// the groups in. The names are what --only accepts and the help lists.
const Group kGroups[] = {
    {"startup", Figures::Startup},
    {"backup", Figures::Backup},
    {"day-switch", Figures::DaySwitch},
    {"isolate", Figures::Isolate},
    {"charts", [](const BenchContext& c) { return Figures::AllDataCharts(c) + Figures::AllDataWindow(c); }},
    {"html-report", Figures::HtmlReport},
    {"report-page", Figures::ReportPage},
    {"report-pdf", [](const BenchContext& c) { return QList<Figure>{Figures::ReportPdf(c)}; }},
    {"charts-pdf",
     [](const BenchContext& c) { return QList<Figure>{Figures::ChartsPdf(c)} + Figures::ChartsPdfAll(c); }},
    {"module-report", Figures::ModuleReport},
    {"macros", Figures::Macros},
    {"sync", Figures::Sync},
};

// The group measured only with --modules.
constexpr const char* kModulesGroup = "modules-page";

// Leaves out kModulesGroup, which parse therefore has to accept separately.
QStringList groupNames()
{
    QStringList names;
    for (const Group& g : kGroups)
        names << QLatin1String(g.name);
    return names;
}

// Leap days are left out: 20 years make 7300 days.
constexpr int kDaysPerYear = 365;

// Reads the options. Nothing when the program is to end at once: after the help text, or
// after a mistake (printed with the usage, and `status` set).
std::optional<Options> parse(const QStringList& arguments, int& status)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times Merrowin's start-up, backup copy, day switch, Isolate search, charts, reports and peak memory "
        "on a generated diary, each beside a physical baseline measured in the same run. Asserts "
        "nothing about time.\n"
        "The diaries live in a temporary folder in TMPDIR (or /tmp), which should be on the kind of "
        "disk that holds diaries: on a tmpfs the durable copies cost nothing."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption years(QStringLiteral("years"), QStringLiteral("Years of days to generate (default 20)."),
                                   QStringLiteral("N"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the generated diary (default 1)."),
                                  QStringLiteral("S"));
    const QCommandLineOption diary(QStringLiteral("diary"),
                                   QStringLiteral("Measure a copy of this diary file instead; the file is only read."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Timed runs of each figure (default 5)."),
                                  QStringLiteral("N"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Also write the figures to this JSON file."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption modules(
        QStringLiteral("modules"),
        QStringLiteral("Also gives the diary %1 modules of %2 rows a day, written through the program's own save of a "
                       "day's module rows, and times the Modules page.")
            .arg(DiaryGenerator::BenchModules)
            .arg(DiaryGenerator::BenchModuleRows));
    const QCommandLineOption smoke(QStringLiteral("smoke"),
                                   QStringLiteral("One year and one run: checks that every figure can be taken."));
    const QCommandLineOption only(QStringLiteral("only"),
                                  QStringLiteral("Measures only these groups of figures, separated by commas: ") +
                                      groupNames().join(QStringLiteral(", ")) + QLatin1Char('.'),
                                  QStringLiteral("LIST"));
    parser.addOptions({help, years, seed, diary, runs, json, modules, smoke, only});

    QTextStream err(stderr);
    // Returning nullopt from here lets each check end parse in one statement. Status 2 marks a
    // wrong command line, apart from the 1 of a failed benchmark and the 0 of the help.
    auto mistake = [&](const QString& text) {
        err << text << "\n\n" << parser.helpText();
        status = 2;
        return std::nullopt;
    };
    // parse() returns on a mistake where process() would exit the program, so main can return
    // normally and the Workspace destructor gets to remove its folders.
    if (!parser.parse(arguments))
        return mistake(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return mistake(QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first());
    // Comes after the two checks above, so --help beside an unknown option still counts as a
    // mistake.
    if (parser.isSet(help)) {
        QTextStream(stdout) << parser.helpText();
        status = 0;
        return std::nullopt;
    }

    Options o;
    // Applied before --years and --runs are read, so these still win: --smoke --runs 3 gives one
    // year and three runs.
    if (parser.isSet(smoke))
        o.years = o.runs = 1;
    bool ok = true;
    // A text that is no number clears ok in toInt; 0 converts but fails the range test. An absent
    // option keeps the value already in `into`, and ok must be true on entry, which the return
    // after each failure ensures.
    auto positive = [&parser, &ok](const QCommandLineOption& option, int& into) {
        if (parser.isSet(option))
            into = parser.value(option).toInt(&ok);
        ok = ok && into >= 1;
    };
    positive(years, o.years);
    if (!ok)
        return mistake(QStringLiteral("--years needs a whole number of at least 1."));
    positive(runs, o.runs);
    if (!ok)
        return mistake(QStringLiteral("--runs needs a whole number of at least 1."));
    if (parser.isSet(seed))
        o.seed = parser.value(seed).toULongLong(&ok);
    if (!ok)
        return mistake(QStringLiteral("--seed needs a whole number."));
    o.diary = parser.value(diary);
    o.json = parser.value(json);
    if (parser.isSet(only)) {
        // Empty parts and surrounding blanks are dropped, so "startup, sync," names two groups.
        for (const QString& name : parser.value(only).split(QLatin1Char(','), Qt::SkipEmptyParts))
            o.groups << name.trimmed();
        for (const QString& name : o.groups)
            if (!groupNames().contains(name) && name != QLatin1String(kModulesGroup))
                return mistake(QStringLiteral("--only knows no group \"%1\".").arg(name));
    }
    o.modules = parser.isSet(modules);
    return o;
}

// Queries through the program's open database, so one has to be open by now. The count comes back
// as text; no row at all counts as 0.
qint64 dayCount()
{
    const QStringList n =
        GlobalFunctions::GetSqlToValues(QStringLiteral("SELECT count(*) AS n FROM Merdate"), QStringLiteral("n"));
    return n.isEmpty() ? 0 : n.first().toLongLong();
}

// Puts the diary to measure where the program keeps it and opens it as the program does.
RunInfo prepareDiary(const Options& options)
{
    const QLocale english(QLocale::English);
    QTextStream err(stderr);
    RunInfo info;
    info.runs = options.runs;
    QElapsedTimer timer;
    timer.start();
    // Both branches have to set "days" in info.diary, which main reads for the context's text.
    // Failures leave by BenchFailure, which main catches.
    if (options.diary.isEmpty()) {
        const int days = options.years * kDaysPerYear;
        err << "Generating " << english.toString(days) << " days... " << Qt::flush;
        QString error;
        if (!DiaryGenerator::Generate(days, options.seed, QDate::currentDate(), &error))
            throw BenchFailure(QStringLiteral("The diary could not be generated: ") + error);
        // The seed goes in as text because it can take 64 bits, while many JSON readers hold
        // numbers as doubles, which are exact only up to 2^53.
        info.diary = {{QStringLiteral("kind"), QStringLiteral("generated")},
                      {QStringLiteral("years"), options.years},
                      {QStringLiteral("days"), days},
                      {QStringLiteral("seed"), QString::number(options.seed)}};
        info.diaryDescription = QStringLiteral("a generated diary of %1 days (%2 %3, seed %4)")
                                    .arg(english.toString(days))
                                    .arg(options.years)
                                    .arg(options.years == 1 ? QStringLiteral("year") : QStringLiteral("years"))
                                    .arg(options.seed);
    } else {
        err << "Copying " << options.diary << "... " << Qt::flush;
        if (!QFileInfo(options.diary).isFile())
            throw BenchFailure(options.diary + QStringLiteral(" is not a file."));
        const QString target = GlobalFunctions::DatabaseFilePath();
        // QFile::copy does not overwrite, so nothing may exist at the target yet. It also copies
        // the permissions, so a read-only original would give a copy that cannot be written
        // without the second call.
        if (!QFile::copy(options.diary, target) || !QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner))
            throw BenchFailure(QStringLiteral("The diary could not be copied to ") + target);
        GlobalFunctions::TurnOnModule = false;
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        const qint64 days = dayCount();
        info.diary = {{QStringLiteral("kind"), QStringLiteral("file")},
                      {QStringLiteral("path"), QFileInfo(options.diary).absoluteFilePath()},
                      {QStringLiteral("days"), days}};
        info.diaryDescription =
            QStringLiteral("a copy of %1 (%2 %3)")
                .arg(options.diary, english.toString(days), days == 1 ? QStringLiteral("day") : QStringLiteral("days"));
    }
    // Runs after either branch, so a copied diary gets the module rows as well; the file given by
    // the user stays as it is.
    if (options.modules) {
        err << "Writing the module rows... " << Qt::flush;
        QString error;
        if (!DiaryGenerator::GenerateModules(DiaryGenerator::BenchModules, DiaryGenerator::BenchModuleRows,
                                             options.seed, &error))
            throw BenchFailure(QStringLiteral("The module rows could not be written: ") + error);
        info.diary.insert(QStringLiteral("modules"), DiaryGenerator::BenchModules);
        info.diary.insert(QStringLiteral("module_rows_a_day"), DiaryGenerator::BenchModuleRows);
        info.diaryDescription += QStringLiteral(", with %1 modules of %2 rows a day")
                                     .arg(DiaryGenerator::BenchModules)
                                     .arg(DiaryGenerator::BenchModuleRows);
    }
    GlobalFunctions::DBBackFilePath = GlobalFunctions::GetBackPath();
    // Read after the module rows are written, so the size is that of the diary being measured.
    info.diaryBytes = QFileInfo(GlobalFunctions::DatabaseFilePath()).size();
    err << "done in " << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " s\n";
    return info;
}

} // namespace

int main(int argc, char** argv)
{
    // Everything below lives in the workspace: this process and every program it starts.
    Workspace workspace;
    if (!workspace.isValid()) {
        QTextStream(stderr) << "The benchmark's temporary folder could not be made.\n";
        return 1;
    }
    // Has to precede the first use of a data path, and QApplication, so that Qt and the program
    // look up their folders under the temporary home.
    Workspace::useHome(workspace.home());
    // Read when QApplication is built, so setting it later would have no effect; windows are then
    // drawn in memory and no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App::PrepareWebEngine(); // the report page and the charts show web pages, as in the program
    QApplication app(argc, argv);
    int status = 0;
    // QApplication has to exist for arguments(), and has by then taken out the options that are
    // Qt's own.
    const std::optional<Options> options = parse(QCoreApplication::arguments(), status);
    if (!options)
        return status;

    // Nothing in here may wait for a click: dialogs are answered and listed at the end.
    Dialogs::Answerer dialogs;
    // The answerer is a local whose address is handed over, hence the reset to null before main
    // returns.
    Dialogs::setAnswerer(&dialogs);

    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        const RunInfo info = prepareDiary(*options);
        const qint64 days = info.diary.value(QStringLiteral("days")).toInteger();
        const BenchContext context{workspace, QCoreApplication::applicationDirPath(), options->runs,
                                   QLocale(QLocale::English).toString(days) + QStringLiteral("-day diary")};
        QList<Figure> figures;
        err << "Measuring..." << Qt::endl;
        // A BenchFailure from one group ends the whole run: the figures taken so far are dropped
        // and no table is printed.
        for (const Group& group : kGroups) {
            const QString name = QLatin1String(group.name);
            if (options->groups.isEmpty() || options->groups.contains(name)) {
                err << "  " << name << Qt::endl;
                figures << group.measure(context);
            }
        }
        // With --modules the rows are in the diary even when --only names other groups; these
        // figures are then left out, but the others are measured with the rows present.
        if (options->modules && (options->groups.isEmpty() || options->groups.contains(QLatin1String(kModulesGroup)))) {
            err << "  " << kModulesGroup << Qt::endl;
            figures << Figures::ModulesPage(context) << Figures::ModulesDaySwitch(context);
        }
        // Printed before the JSON file is tried, so a path that cannot be written still leaves the
        // table.
        Report::printTable(out, info, figures);
        QString error;
        if (!options->json.isEmpty() && !Report::writeJson(options->json, info, figures, &error))
            throw BenchFailure(QStringLiteral("The JSON file could not be written: ") + error);
    } catch (const BenchFailure& failure) {
        err << "Benchmark failed: " << QString::fromStdString(failure.what()) << Qt::endl;
        status = 1;
    }
    // Runs after a failure too, since a dialog may explain it. One dialog is enough for status 1,
    // even when the table was printed.
    for (const Dialogs::Shown& shown : dialogs.shown) {
        err << "A dialog came up: " << shown.message << (shown.explanation.isEmpty() ? "" : " / ") << shown.explanation
            << Qt::endl;
        status = 1;
    }
    Dialogs::setAnswerer(nullptr);
    // Released by hand while the application and the workspace still exist; workspace, declared
    // first, is destroyed last and removes the folder that holds the database file.
    GlobalFunctions::db.reset();
    return status;
}
