#include "DiskReadErrorVfs.h"
#include "LockWaits.h"
#include "OldDiaryFiles.h"
#include "PdfTools.h"
#include "ReadFault.h"
#include "modules/ModulesFixture.h"

#include "app/App.h"
#include "app/MenuBar_main.h"
#include "app/ToolbarDelegate.h"
#include "app/Toolbar_main.h"
#include "app/Window_splash.h"
#include "charts/ChartsShared.h"
#include "charts/Window_charts.h"
#include "controls/ClickableSlider.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/SubBarItemMac.h"
#include "controls/SubToolbar.h"
#include "isolate/QueryBox.h"
#include "isolate/QueryItem.h"
#include "isolate/Window_template.h"
#include "record/Window_core.h"
#include "record/Window_custom.h"
#include "modules/ModReorderDialog.h"
#include "modules/Window_modules.h"
#include "controls/OKCancelControl.h"
#include "controls/Window_DateRange.h"
#include "platform/ProgramLauncher.h"
#include "online/Window_sync.h"
#include "preferences/Window_preferences.h"
#include "record/MerDate.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

// Every read that a scenario of looking and leaving makes, refused in turn. Each scenario runs once
// to count its reads and to see what it shows and writes, then once for each read with that read
// refused (in the held rows, with another program holding the diary as that read comes and letting
// it go once the read has waited for it in vain; in the disk rows, with the diary's file failing
// that read and its lock as a disk that gives a read error does). After each run:
// - the diary's tables and the files beside it are as they were, save those that the scenario
//   writes by design, which are as they were or as the whole run left them;
// - a refused read that changed what the windows show is told, in one box, or leaves the page
//   locked; one that changed nothing may pass untold; never more than one box;
// - no box or question says what went wrong in the database's own words or shows a statement:
//   neither its message nor the main words of its explanation (a paragraph of its own may give the
//   database's words and the place as the detail, beside plain words);
// - in the held rows, the other program's hold was taken; a run that went another way before its
//   read is counted, and few may.
namespace readloop {

// The charts' files in the support folder, as the start installs them.
struct ChartsFiles : App
{
    static void install()
    {
        InstallAnyChart();
        ChartsShared::WaitForInstall();
    }
};

QString dayBefore(int days)
{
    return QDate::currentDate().addDays(-days).toString(Qt::ISODate);
}

// A scenario: how the windows stand before it (set up on a whole diary), what the user looks at
// under the faults, and how they leave it. `byDesign` names the tables and files (by the beginning
// of their names, anywhere in the home folder) that it writes by design.
struct Scenario
{
    const char* name;
    bool modules = false;
    std::function<void()> before;
    std::function<void()> look;
    std::function<void()> leave;
    QStringList byDesign;
    // The files that it makes for the user (an export, a PDF, a print), by name: each is as the
    // whole run made it, or not made (and told); a PDF by its text.
    QStringList made = {};
    // The messages that tell of its success: never beside a failure's.
    QStringList says = {};
    // The commands that `look` gives one after another, each of which may tell its own failure
    // once (the report's page, then its PDF, then its print).
    int commands = 1;
    // How many comings of a statement that comes back (the same query for each day or module) are
    // failed one at a time before the later ones are failed in blocks (see groupsOf).
    int singly = 10;
};

// Tables that must hold what the whole run wrote in them once the file beside the diary named
// `once` has changed: what a restore put in the diary is never written over by the diary it
// replaced, whose settings, titles and plan the program held.
struct Once
{
    const char* scenario;
    const char* once;
    QStringList then;
};
const Once kOnce[] = {
    {"RestoreThenSave", "Merrowin.backup", {"MerSettings", "MerCoreDefine", "MerPlanData"}},
};

// The forms in which a read fails.
enum class Form
{
    Refused, // the diary refuses it as it is prepared
    Held,    // another program holds the diary as it comes
    Disk,    // the disk gives a read error as its file is read and locked
};

// Faults of the program that the loop finds and that are being mended elsewhere: a problem of a run
// that matches one of these (in its scenario, or in any when none is named, and in its forms) is
// told on the output and does not fail the row. Set MERROWIN_LOOP_STRICT to fail them all the same,
// to see which are mended; take an entry out once its fault is.
struct Awaiting
{
    const char* scenario; // nullptr: any
    unsigned forms;       // of kRefused, kHeld, kDisk
    const char* problem;  // a regular expression that the problem matches from its beginning
    const char* who;
};
constexpr unsigned kRefused = 1, kHeld = 2, kDisk = 4, kAnyForm = 7;
// None is awaited now.
const std::vector<Awaiting> kAwaiting = {};

const Awaiting* awaitingFor(const char* scenario, Form form, const QString& problem)
{
    if (qEnvironmentVariableIsSet("MERROWIN_LOOP_STRICT"))
        return nullptr;
    const unsigned bit = form == Form::Refused ? kRefused : form == Form::Held ? kHeld : kDisk;
    for (const Awaiting& a : kAwaiting) {
        if ((a.forms & bit) == 0 || (a.scenario && QLatin1String(a.scenario) != QLatin1String(scenario)))
            continue;
        const QRegularExpression re(QStringLiteral("\\A(?:%1)").arg(QLatin1String(a.problem)));
        if (re.match(problem).hasMatch())
            return &a;
    }
    return nullptr;
}

// A read that failed once goes through when tried again: the first Try Again opens the diary.
constexpr int kTryAgains = 3;

// The columns that hold the time of a change.
const QStringList kStamps = {QStringLiteral("LastModification"), QStringLiteral("template_date")};

// What went wrong in the database's own words.
const char* const kRawWords[] = {"database is locked (", "access to ",     "is prohibited",
                                 "not authorized",       "disk I/O error", "An internal error occurred",
                                 "Failed Assert",        "unknown error",  "Unknown error"};

QStringList rawWordsIn(const QString& text)
{
    QStringList found;
    for (const char* w : kRawWords)
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive))
            found << QLatin1String(w);
    // A statement, or a part of one.
    static const QRegularExpression sql(QStringLiteral(
        "\\b(SELECT|INSERT|UPDATE|DELETE|CREATE|DROP|ALTER|FROM|WHERE|INTO|VALUES|PRAGMA|BEGIN|COMMIT|ROLLBACK)\\b"));
    const QRegularExpressionMatch m = sql.match(text);
    if (m.hasMatch())
        found << m.captured(1);
    return found;
}

// A paragraph that is only the database's words: one that says nothing but what SQLite says of a
// failure (with the place, or the code, after it), or that holds its words as above.
bool onlyTheDatabasesWords(const QString& paragraph)
{
    const QString p = paragraph.trimmed();
    if (!rawWordsIn(p).isEmpty())
        return true;
    for (int code = 1; code <= 28; ++code) {
        const QString words = QString::fromUtf8(sqlite3_errstr(code));
        if (p == words || p.startsWith(words + QLatin1Char(' ')) || p.startsWith(words + QLatin1Char('(')))
            return true;
    }
    return false;
}

// The first line in which what a run showed differs from what the whole run showed, for the report.
QString firstDifference(const QString& whole, const QString& run)
{
    const QStringList a = whole.split(QLatin1Char('\n')), b = run.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return QStringLiteral("line %1: \"%2\" on the whole diary, \"%3\" here")
                .arg(i + 1)
                .arg(a.value(i).left(200), b.value(i).left(200));
    return QString();
}

struct Outcome
{
    int reads = 0;
    int aheadReads = 0; // of the start's check begun ahead, numbered first
    QStringList statements;
    QString shown; // what the windows showed once the scenario had looked
    bool locked = false;
    QList<Dialogs::Shown> boxes;
    QList<Dialogs::Shown> all;                // every box and question shown
    std::map<QString, QString> before, after; // tables and files
    bool happened = false;
    bool holdMissed = false; // held: the other program could not take the diary as the read came
    bool withinAnother = false; // the read came while its connection read already
    int tryAgains = 0;          // how many times the user tried again
    int diskFailures = -1;   // disk: how many reads and locks of the file failed
};

class ReadFaultLoopTest : public ModulesTest, public ::testing::WithParamInterface<std::pair<const char*, Form>>
{
public:
    void SetUp() override
    {
        ModulesTest::SetUp();
        KestrinAssert::setQuitHandler([](int) {});
        // The start launches no agent: it is taken as launched.
        ProgramLauncher::setStarter([](const QString&, const QStringList&) { return true; });
        // A PDF made is opened in a viewer: taken as opened.
        App::OpenUrl = [](const QUrl&) { return true; };
        seed();
        ASSERT_TRUE(m_snapshot.isValid());
        copyTree(home(), m_snapshot.path());
    }
    void TearDown() override
    {
        leaveAll();
        App::RandomDraw = m_randomDraw;
        App::OpenUrl = m_openUrl;
        ProgramLauncher::setStarter(nullptr);
        ModulesTest::TearDown();
    }

    // ---- The diary every run starts from ---------------------------------------------------------

    void seed()
    {
        GlobalFunctions::TurnOnModule = true;
        for (int ago : {3, 1, 0})
            addDay(dayBefore(ago), 4 + ago, QStringLiteral("notes of day -%1").arg(ago));
        exec({"UPDATE MerPlanData SET StayWell = 'walk'",
              "INSERT INTO goals (goals_content, goals_status, goals_order, goals_type) "
              "VALUES ('Walk daily', '0', 0, 0)",
              "INSERT INTO goals (goals_content, goals_status, goals_order, goals_type) "
              "VALUES ('Read more', '0', 0, 1)",
              "INSERT INTO template (template_name, template_date, template_relation, template_sort, template_order) "
              "VALUES ('Calm days', '2020-01-01 10:00:00', 0, 0, 0)",
              "INSERT INTO templateitem (item_template_name, item_query_index, item_query_criteria, item_query_id, "
              "item_query_issub, item_query_relation, item_query_sublastidx, item_query_subnextidx, "
              "item_query_target, item_query_targetsub, item_value_integer) "
              "VALUES ('Calm days', 0, 3, 0, 0, 0, -1, -1, 'MOOD', '', 6)"});
        const qint32 pills = addModule("Pills", {{"Drug"}, {"Dose", ModField::Text, "mg"}});
        addModule("Pressure", {{"Systolic"}});
        writeRows(pills, dayBefore(0), {{"Lithium", "400"}});
        writeRows(pills, dayBefore(1), {{"Zinc", "15"}});
        ChartsFiles::install();
        QFile marker(supportPath() + QStringLiteral("/ShowModuleAdvanced"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.close();
        // A backup to restore: the diary as it is, with another plan and other settings.
        GlobalFunctions::db.reset();
        QFile::remove(supportPath() + QStringLiteral("/Merrowin.backup"));
        ASSERT_TRUE(QFile::copy(dbFile(), supportPath() + QStringLiteral("/Merrowin.backup")));
        ASSERT_TRUE(OldDiaryFiles::run(supportPath() + QStringLiteral("/Merrowin.backup"),
                                       {"UPDATE MerPlanData SET StayWell = 'swim'",
                                        "UPDATE MerSettings SET StayTitle = 'backup', reportdefaultday = 30"}));
        GlobalFunctions::TurnOnModule = false;
    }

    static void copyTree(const QString& from, const QString& to)
    {
        QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = QDir(from).relativeFilePath(path);
            if (rel.startsWith(QLatin1String("..")) || isCharts(rel))
                continue;
            if (it.fileInfo().isDir())
                QDir().mkpath(to + QLatin1Char('/') + rel);
            else if (it.fileInfo().isFile())
                QFile::copy(path, to + QLatin1Char('/') + rel);
        }
    }
    static bool isCharts(const QString& rel) { return rel.contains(QLatin1String("/Merrowin/Charts")); }

    // Puts the home folder back as seeded (the installed charts files stay), and the program's
    // state as at a start.
    void restart(bool modules)
    {
        leaveAll();
        reset();
        QDirIterator it(home(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!isCharts(QDir(home()).relativeFilePath(path)))
                QFile::remove(path);
        }
        copyTree(m_snapshot.path(), home());
        App::IsQuiting = false;
        App::MainWindowLoaded = false;
        GlobalFunctions::TurnOnModule = modules;
        GlobalFunctions::DBBackFilePath = supportPath();
        ModData::ModCustomID = -1;
        GlobalFunctions::db = std::make_unique<MerDatabase>();
    }
    void leaveAll()
    {
        if (auto* splash = Window_splash::existing())
            delete splash;
        if (Window_charts::instance())
            delete Window_charts::instance();
        closeWindow();
        if (m_started)
            delete m_started.data();
        App::Mu.reset();
        App::RaiseServer.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- What is stored and what is shown ---------------------------------------------------------

    // The diary's tables, row by row, and the other files of the home folder, by name.
    std::map<QString, QString> stored() const
    {
        std::map<QString, QString> out;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(dbFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            // The schema whole, each table, index, view and trigger by its kind and name ("sqlite_master
            // index MerdateDay"): a write of an index is a change of the diary like any other.
            sqlite3_stmt* schema = nullptr;
            sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name", -1,
                               &schema, nullptr);
            while (schema && sqlite3_step(schema) == SQLITE_ROW) {
                const auto text = [&](int c) {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(schema, c));
                    return t ? QString::fromUtf8(t) : QStringLiteral("NULL");
                };
                out[QStringLiteral("sqlite_master %1 %2").arg(text(0), text(1))] = text(2) + QLatin1Char('|') + text(3);
            }
            sqlite3_finalize(schema);
            QStringList tables;
            sqlite3_stmt* list = nullptr;
            sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &list,
                               nullptr);
            while (list && sqlite3_step(list) == SQLITE_ROW)
                tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
            sqlite3_finalize(list);
            for (const QString& t : tables) {
                QStringList rows;
                sqlite3_stmt* s = nullptr;
                sqlite3_prepare_v2(db, ("SELECT * FROM \"" + t + "\" ORDER BY rowid").toUtf8().constData(), -1, &s,
                                   nullptr);
                while (s && sqlite3_step(s) == SQLITE_ROW) {
                    QStringList cells;
                    for (int c = 0; c < sqlite3_column_count(s); ++c) {
                        // The times that a change stamps differ from run to run.
                        const QString column = QString::fromUtf8(sqlite3_column_name(s, c));
                        if (kStamps.contains(column, Qt::CaseInsensitive)) {
                            cells << QStringLiteral("<time>");
                            continue;
                        }
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                        cells << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
                    }
                    rows << cells.join(QLatin1Char('|'));
                }
                sqlite3_finalize(s);
                out[t] = rows.join(QLatin1Char('\n'));
            }
        } else {
            out[QStringLiteral("<diary>")] = QStringLiteral("<cannot be opened>");
        }
        sqlite3_close_v2(db);
        QDirIterator it(home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        const QString diary = QFileInfo(dbFile()).absoluteFilePath();
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = QDir(home()).relativeFilePath(path);
            if (isCharts(rel) || it.fileInfo().absoluteFilePath() == diary)
                continue;
            if (path.endsWith(QLatin1String(".pdf"))) {
                out[it.fileName()] = QStringLiteral("PDF ") + PdfTools::text(path).simplified();
                continue;
            }
            QFile f(path);
            out[it.fileName()] = f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex().left(4000))
                                                             : QStringLiteral("<unreadable>");
        }
        return out;
    }

    // What the program's windows show: the texts, values and lists of every visible control, the
    // sub-toolbar's items and the report's days.
    QString shown() const
    {
        QStringList out;
        std::function<void(QWidget*)> walk = [&](QWidget* w) {
            if (!w->isVisible() || qobject_cast<QMessageBox*>(w))
                return;
            const QString at = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ');
            if (auto* l = qobject_cast<QLabel*>(w))
                out << at + l->text();
            else if (auto* e = qobject_cast<QLineEdit*>(w))
                out << at + e->text();
            else if (auto* t = qobject_cast<QTextEdit*>(w))
                out << at + t->toPlainText();
            else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
                out << at + p->toPlainText();
            else if (auto* c = qobject_cast<QComboBox*>(w)) {
                QStringList items;
                for (int i = 0; i < c->count(); ++i)
                    items << c->itemText(i);
                out << at + items.join(QLatin1Char(',')) + QLatin1Char('@') + QString::number(c->currentIndex());
            } else if (auto* s = qobject_cast<QAbstractSlider*>(w))
                out << at + QString::number(s->value());
            else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable())
                out << at + b->text() + (b->isChecked() ? QStringLiteral(" on") : QStringLiteral(" off"));
            else if (auto* h = qobject_cast<QHeaderView*>(w); h && h->model()) {
                // A list's header shows its columns' titles; its model is the list's own, whose rows
                // the list itself gives.
                QStringList titles;
                for (int c = 0; c < h->count(); ++c)
                    titles << h->model()->headerData(c, h->orientation()).toString();
                out << at + titles.join(QLatin1Char('|'));
            } else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
                QStringList cells;
                // The saved searches' list shows when each was saved, to the minute: a stamp, as in
                // the tables (kStamps), which two runs a minute apart show otherwise.
                const bool stamped = v->objectName() == QLatin1String("TplList");
                std::function<void(const QModelIndex&)> rows = [&](const QModelIndex& parent) {
                    for (int r = 0; r < v->model()->rowCount(parent); ++r) {
                        for (int c = 0; c < v->model()->columnCount(parent); ++c)
                            cells << (stamped && c == 1 ? QStringLiteral("<stamp>")
                                                        : v->model()->index(r, c, parent).data().toString());
                        rows(v->model()->index(r, 0, parent));
                    }
                };
                rows({});
                out << at + cells.join(QLatin1Char('|'));
            } else if (auto* bar = qobject_cast<SubToolbar*>(w)) {
                for (const auto& item : bar->Item)
                    out << at + item->Name + QLatin1Char('@') + QString::number(item->ListIndex) +
                               (item->ListItems ? item->ListItems->join(QLatin1Char(',')) : QString());
                out << at + bar->FromDateText() + QLatin1Char('-') + bar->ToDateText();
            }
            for (QObject* child : w->children())
                if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow())
                    walk(cw);
        };
        QList<QWidget*> tops = QApplication::topLevelWidgets();
        std::sort(tops.begin(), tops.end(), [](QWidget* a, QWidget* b) {
            return QString::fromLatin1(a->metaObject()->className()) <
                   QString::fromLatin1(b->metaObject()->className());
        });
        for (QWidget* top : tops)
            walk(top);
        // The report's page, as written for its view.
        QDirIterator pages(home(), {QStringLiteral("MerrowinReport*.html")}, QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (pages.hasNext()) {
            QFile page(pages.next());
            if (page.open(QIODevice::ReadOnly))
                out << QStringLiteral("report page ") + QString::fromUtf8(page.readAll());
        }
        if (auto* w = Window_main::existing()) {
            out << QStringLiteral("page %1, day %2, report days %3/%4")
                       .arg(w->MerPanel ? w->MerPanel->currentIndex() : -1)
                       .arg(w->d.SQLDate())
                       .arg(w->merD.size())
                       .arg(w->merDList.size());
        }
        return out.join(QLatin1Char('\n'));
    }
    static bool lockedNow()
    {
        auto* w = Window_main::existing();
        if (!w)
            return false;
        if (w->DayLoadFailed || w->PlanLoadFailed)
            return true;
        QWidget* page = w->MerPanel ? w->MerPanel->currentWidget() : nullptr;
        return page && !page->isEnabled();
    }

    // ---- One run ---------------------------------------------------------------------------------

    // Waits until what the look started has come back to the event loop.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // What the windows show now, kept with the run's: for a dialog that its driver closes, called
    // while it is open.
    void peek()
    {
        settle();
        m_peeks << shown();
    }

    // The user tries again a few times, then quits: a start whose Try Again meets the same box
    // time after time ends (and is told, see kTryAgains).
    void answerTryAgainFewTimes()
    {
        m_tryAgains = 0;
        for (int i = 0; i < 40; ++i)
            dialogs.add(QVariant::fromValue(Dialogs::Answerer::WhileOpen([this]() -> QVariant {
                if (!dialogs.last().buttons.contains(QLatin1String("Try Again")))
                    return QVariant::fromValue(Dialogs::Button::Action);
                return ++m_tryAgains > kTryAgains ? QVariant(QStringLiteral("Quit"))
                                                  : QVariant(QStringLiteral("Try Again"));
            })));
    }

    Outcome run(const Scenario& s, ReadFault::Count refused, Form form)
    {
        Outcome o;
        const bool held = form == Form::Held && refused.first > 0;
        const bool disk = form == Form::Disk && refused.first > 0;
        // The disk's layer comes before the program opens the diary: a connection keeps its layer.
        std::optional<DiskReadErrorVfs> diskLayer;
        if (disk)
            diskLayer.emplace();
        restart(s.modules);
        if (s.before)
            s.before();
        settle();
        o.before = stored();
        dialogs.shown.clear();
        dialogs.answers.clear();
        m_peeks.clear();
        m_tryAgains = 0;
        {
            // Held: another program takes the diary as the read comes and lets it go once the read has
            // waited for it and failed (as the read's statement ends). A reader of the program's own
            // on another thread (the check ahead of the next backup) is waited for; one on the read's
            // own thread would keep the hold from being taken, which fails the run.
            std::mutex holding;
            std::unique_ptr<HeldDiary> other;
            std::optional<std::thread::id> reader; // the thread of the held read
            std::atomic<bool> met{false};          // it has waited for the hold
            std::optional<LockWaits> waits;
            if (held)
                waits.emplace([&] {
                    const std::lock_guard<std::mutex> lock(holding);
                    if (other && reader == std::this_thread::get_id())
                        met = true;
                });
            const QString file = dbFile();
            // Disk: only the first read of a group fails; the group's later ones are the same
            // statement's later comings.
            std::optional<ReadFault> fault;
            std::optional<DiskReadErrorVfs::Fault> failing;
            const auto take = [&] {
                // A read on a connection that holds the diary's lock already cannot be held: the hold
                // belongs to the read under way, a run of its own.
                if (fault->withinAnother())
                    return;
                const std::lock_guard<std::mutex> lock(holding);
                other = std::make_unique<HeldDiary>(file, 2000);
                reader = std::this_thread::get_id();
                if (!other->held())
                    o.holdMissed = true;
            };
            const auto letGo = [&] {
                const std::lock_guard<std::mutex> lock(holding);
                other.reset();
            };
            if (disk)
                failing.emplace(file, refused.first);
            else
                fault.emplace(refused, held ? std::function<void()>(take) : std::function<void()>(),
                              held ? std::function<void()>(letGo) : std::function<void()>(),
                              held ? std::function<bool()>([&] { return met.load(); }) : std::function<bool()>());
            s.look();
            settle();
            m_peeks << shown();
            o.shown = m_peeks.join(QStringLiteral("\n----\n"));
            o.locked = lockedNow();
            letGo();
            if (s.leave)
                s.leave();
            settle();
            o.reads = fault ? fault->reads() : failing->reads();
            o.aheadReads = fault ? fault->aheadReads() : 0;
            o.statements = fault ? fault->statements() : failing->statements();
            o.happened = fault ? fault->happened() : failing->happened();
            o.tryAgains = m_tryAgains;
            o.withinAnother = fault && fault->withinAnother();
            if (failing)
                o.diskFailures = failing->failures();
        }
        // The boxes that tell (a question asked on the way, such as whether to replace a template,
        // tells nothing); the words of every one are looked at.
        for (const Dialogs::Shown& box : dialogs.shown)
            if (box.kind == QLatin1String("message") && box.buttons.size() <= 1)
                o.boxes << box;
        o.all = dialogs.shown;
        leaveAll();
        o.after = stored();
        return o;
    }

    // ---- Working the windows ---------------------------------------------------------------------

    void showMain()
    {
        open();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void menu(const char* item)
    {
        MenuBar_main::instance()->enableMenuItems();
        QAction* action = MenuBar_main::instance()->item(QLatin1String(item));
        ASSERT_TRUE(action) << item;
        action->trigger();
    }
    void clickToolbar(QAction* item)
    {
        auto* button = qobject_cast<QAbstractButton*>(window->TlbMain->widgetForAction(item));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void toPage(const QString& page)
    {
        if (page == QLatin1String("Record"))
            return;
        if (page == QLatin1String("Notes"))
            return clickBar(QStringLiteral("RecordSwitchGroup"), GlobalFunctions::TurnOnModule ? 2 : 1);
        if (page == QLatin1String("Modules"))
            return clickBar(QStringLiteral("RecordSwitchGroup"), 1);
        if (page == QLatin1String("Plan"))
            return clickToolbar(window->TlbAgent->itmPlan);
        if (page == QLatin1String("Isolate"))
            return clickToolbar(window->TlbAgent->itmIsolate);
        if (page == QLatin1String("Report"))
            return clickToolbar(window->TlbAgent->itmReport);
        if (page == QLatin1String("Charts"))
            return clickToolbar(window->TlbAgent->itmCharts);
        FAIL() << page.toStdString();
    }
    void closeMain()
    {
        if (auto* w = Window_main::existing())
            w->close();
    }
    // Modules Setting from the View menu: each module chosen in turn with the keys, then the
    // right-hand "OK" (`ok`) or the left-hand "Cancel".
    void modulesSetting(bool ok)
    {
        dialogs.add(QVariant::fromValue(Window_modules::Driver([this, ok](Window_modules* w) {
            w->show();
            w->ModulesList->setFocus();
            peek();
            for (int i = 0; i < w->ModulesList->count(); ++i) {
                QTest::keyClick(w->ModulesList, Qt::Key_Down);
                peek();
            }
            QTest::mouseClick(ok ? w->CancelButton : w->OKButton, Qt::LeftButton);
            if (w->isVisible()) // a refused choice or save keeps it open: the user cancels
                w->close();
        })));
        menu("ViewCustom");
    }
    void reorderModules()
    {
        dialogs.add(QVariant::fromValue(Window_modules::Driver([this](Window_modules* w) {
            w->show();
            peek();
            dialogs.answers.prepend(QVariant::fromValue(ModReorderDialog::Driver([this](ModReorderDialog* d) {
                d->show();
                peek();
                QTest::mouseClick(d->CancelButton, Qt::LeftButton); // "Save"
                if (d->isVisible())
                    QTest::mouseClick(d->OKButton, Qt::LeftButton); // "Cancel"
            })));
            QTest::mouseClick(w->PbnAdvanced1, Qt::LeftButton);
            QTest::mouseClick(w->OKButton, Qt::LeftButton); // "Cancel"
            if (w->isVisible())
                w->close();
        })));
        menu("ViewCustom");
    }

    // Types into the open cell editor of the list and ends the edit with Return, as the user does.
    static void typeIntoCell(QAbstractItemView* list, const QString& text)
    {
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : list->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        if (!editor)
            return;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The answers of an export or a print, by the kind of dialog that asks (a command that stops
    // early asks fewer): the range as offered, the file in the home folder, the page as set up,
    // a print to a file of that name.
    void answerOutput(const QString& file)
    {
        const QString path = home() + QLatin1Char('/') + file;
        for (int i = 0; i < 6; ++i)
            dialogs.add(QVariant::fromValue(Dialogs::Answerer::WhileOpen([this, path]() -> QVariant {
                const QString kind = dialogs.last().kind;
                if (kind == QLatin1String("date-range") || kind == QLatin1String("page-setup"))
                    return true;
                if (kind == QLatin1String("save-file"))
                    return path;
                if (kind == QLatin1String("print"))
                    return QVariantMap{{"file", path}, {"copies", 1}};
                return QVariant::fromValue(Dialogs::Button::Action);
            })));
    }

    // Once the sync wizard is up (shown for real, modal), looks at it and cancels it.
    void cancelSyncWhenShown(int turns = 200)
    {
        QTimer::singleShot(0, window, [this, turns] {
            auto* wizard = qobject_cast<Window_sync*>(QApplication::activeModalWidget());
            if (!wizard) {
                if (turns > 0)
                    cancelSyncWhenShown(turns - 1);
                return;
            }
            peek();
            QTest::mouseClick(wizard->BtnCancel, Qt::LeftButton);
            if (wizard->isVisible())
                wizard->close();
        });
    }

    // The criteria of a search: mood less than 3.
    void setCriteria()
    {
        toPage(QStringLiteral("Isolate"));
        QueryItem* row = window->QueryList()->QueryItems.at(0);
        row->PpmField->setCurrentIndex(row->PpmField->findData(QStringLiteral("MOOD")));
        row->PpmOperation->setCurrentIndex(row->PpmOperation->findText(QStringLiteral("Less Than")));
        row->PpmValue->setCurrentIndex(row->PpmValue->findText(QStringLiteral("3")));
    }

    std::vector<Scenario> scenarios()
    {
        std::vector<Scenario> all;
        const auto onPage = [this](const QString& page) {
            return [this, page] {
                showMain();
                toPage(page);
            };
        };
        // Leaving saves: the backup is refreshed first. The report's page is written as it is shown.
        const QStringList leaving = {QStringLiteral("Merrowin.backup"), QStringLiteral("MerrowinReport")};
        all.push_back({"Start",
                       false,
                       nullptr,
                       [this] {
                           App::RandomDraw = [] { return 0; };
                           answerTryAgainFewTimes();
                           App::Event_Open();
                           ChartsShared::WaitForInstall();
                           m_started = Window_main::existing();
                       },
                       [this] { closeMain(); },
                       {"LastLaunch", "MerrowinLauncher", "Merrowin.backup", "MerrowinAgent", "MerrowinReport"}});
        all.push_back({"RecordPage", false, nullptr, [this] { showMain(); }, [this] { closeMain(); }, leaving});
        for (const char* page : {"Notes", "Plan", "Isolate", "Report", "Charts"}) {
            const QString p = QLatin1String(page);
            all.push_back(
                {page, false, [this] { showMain(); }, [this, p] { toPage(p); }, [this] { closeMain(); }, leaving});
        }
        all.push_back({"ModulesPage", true, [this] { showMain(); }, [this] { toPage(QStringLiteral("Modules")); },
                       [this] { closeMain(); }, leaving});
        const std::pair<const char*, const char*> switches[] = {{"DaySwitchOnRecord", "Record"},
                                                                {"DaySwitchOnNotes", "Notes"},
                                                                {"DaySwitchOnModules", "Modules"},
                                                                {"DaySwitchOnReport", "Report"}};
        for (const auto& [name, page] : switches) {
            const QString p = QLatin1String(page);
            // Back a day; on the report, the range's end back to the recorded day before.
            const QString group =
                p == QLatin1String("Report") ? QStringLiteral("ToItemsGroup") : QStringLiteral("FromItemsGroup");
            all.push_back({name, p == QLatin1String("Modules"), onPage(p), [this, group] { clickBar(group, 0); },
                           [this] { closeMain(); }, leaving});
        }
        all.push_back({"Preferences", false, [this] { showMain(); },
                       [this] {
                           dialogs.add(QVariant::fromValue(Window_preferences::Driver([this](Window_preferences* w) {
                               w->show();
                               peek();
                               QTest::mouseClick(w->PbnOK, Qt::LeftButton);
                               if (w->isVisible())
                                   QTest::mouseClick(w->PbnCancel, Qt::LeftButton);
                           })));
                           menu("FileOption");
                       },
                       [this] { closeMain(); }, leaving + QStringList{"MerSettings", "Merrowin.conf"}});
        all.push_back({"ModulesSettingOK", true, [this] { showMain(); }, [this] { modulesSetting(true); },
                       [this] { closeMain(); }, leaving + QStringList{"modtable", "modprop", "modfield"}});
        all.push_back({"ModulesSettingCancel", true, [this] { showMain(); }, [this] { modulesSetting(false); },
                       [this] { closeMain(); }, leaving});
        all.push_back({"ReorderModules", true, [this] { showMain(); }, [this] { reorderModules(); },
                       [this] { closeMain(); }, leaving + QStringList{"modtable"}});
        all.push_back({"TemplateSave", false,
                       [this] {
                           showMain();
                           toPage(QStringLiteral("Isolate"));
                           QueryItem* row = window->QueryList()->QueryItems.at(0);
                           row->PpmField->setCurrentIndex(row->PpmField->findData(QStringLiteral("MOOD")));
                           row->PpmOperation->setCurrentIndex(row->PpmOperation->findText(QStringLiteral("Less Than")));
                           row->PpmValue->setCurrentIndex(row->PpmValue->findText(QStringLiteral("3")));
                       },
                       [this] {
                           m_sheet = std::make_unique<Window_template>(window);
                           m_sheet->show();
                           m_sheet->EdfName->setText(QStringLiteral("Calm days"));
                           peek();
                           dialogs.add(QStringLiteral("Yes")); // replace it
                           QTest::mouseClick(m_sheet->PbnSave, Qt::LeftButton);
                       },
                       [this] {
                           m_sheet.reset();
                           closeMain();
                       },
                       leaving + QStringList{"template", "templateitem", "MerSettings"}});
        all.push_back({"RestoreThenSave",
                       false,
                       [this] { showMain(); },
                       [this] {
                           menu("FileRestore");
                           if (window)
                               QTest::mouseClick(window->Slider_feel11, Qt::LeftButton, {}, QPoint(100, 8));
                           clickBar(QStringLiteral("FromItemsGroup"), 0);
                       },
                       [this] { closeMain(); },
                       // The restore puts the backup in the diary's place and the diary in the backup's:
                       // every table and file may be as before or as the whole run left it (but see
                       // kOnce).
                       {QString()}});
        // The commands of the File menu on the record page: the shown day filled from the one recorded
        // before it, or cleared; a range removed; the core data exported.
        const QStringList dayTables = {QStringLiteral("Merdate"),   QStringLiteral("RecordItem"),
                                       QStringLiteral("modrecord"), QStringLiteral("MerSettings"),
                                       QStringLiteral("Merrowin.backup*")};
        all.push_back({"FillWithPreviousRecord", true,
                       [this] {
                           showMain();
                           clickBar(QStringLiteral("FromItemsGroup"), 0); // yesterday
                       },
                       [this] {
                           dialogs.add(QStringLiteral("Fill"));
                           menu("FileFillDatawithPreviousRecord");
                       },
                       [this] { closeMain(); }, leaving + dayTables});
        all.push_back({"ClearRecord", true, [this] { showMain(); },
                       [this] {
                           dialogs.add(QStringLiteral("Delete"));
                           menu("FileClear");
                       },
                       [this] { closeMain(); }, leaving + dayTables});
        all.push_back({"RemoveData", true, [this] { showMain(); },
                       [this] {
                           dialogs.add(QVariant::fromValue(Window_DateRange::Driver([this](Window_DateRange* w) {
                               w->show();
                               peek();
                               QTest::mouseClick(w->PbnCalFrom, Qt::LeftButton);
                               QTest::mouseClick(w->PbnCalTo, Qt::LeftButton);
                               peek();
                               w->OKCancelButtons->OKAction();
                           })));
                           dialogs.add(QDate::currentDate().addDays(-2));
                           dialogs.add(QDate::currentDate());
                           dialogs.add(QStringLiteral("Yes"));
                           menu("FileClearaRangeofRecords");
                       },
                       [this] { closeMain(); }, leaving + dayTables, {},
                       {"The data in the date range that you selected has been removed."}});
        all.push_back({"ExportCoreData", false, [this] { showMain(); },
                       [this] {
                           dialogs.add(home() + QStringLiteral("/Exported.csv"));
                           menu("FileExportData");
                       },
                       [this] { closeMain(); }, leaving + QStringList{"Exported.csv"}, {"Exported.csv"}});
        // The report, then its PDF and its print (to a file), each of the range up to the shown day
        // (the core data's report makes them from the days that its page read).
        all.push_back({"ReportExportAndPrint", false, [this] { showMain(); },
                       [this] {
                           toPage(QStringLiteral("Report"));
                           answerOutput(QStringLiteral("Report.pdf"));
                           menu("FileExport");
                           // The print takes none of the answers the export left.
                           dialogs.answers.clear();
                           answerOutput(QStringLiteral("Printed.pdf"));
                           menu("FilePrint");
                       },
                       [this] { closeMain(); }, leaving + QStringList{"Report.pdf", "Printed.pdf"},
                       {"Report.pdf", "Printed.pdf"}, {}, 3});
        all.push_back({"ModuleReportExportAndPrint", true, onPage(QStringLiteral("Report")),
                       [this] {
                           answerOutput(QStringLiteral("Report.pdf"));
                           menu("FileExport");
                           // The print takes none of the answers the export left.
                           dialogs.answers.clear();
                           answerOutput(QStringLiteral("Printed.pdf"));
                           menu("FilePrint");
                       },
                       [this] { closeMain(); }, leaving + QStringList{"Report.pdf", "Printed.pdf"},
                       // Its reads are each module's and each day's, made again by the PDF and by
                       // the print: a statement's first three comings alone, then in blocks.
                       {"Report.pdf", "Printed.pdf"}, {}, 2, 3});
        // A new item in the strategies' list through its title bar's "Custom...", then the core
        // data's titles with a new one.
        all.push_back({"CustomizeItemsAndTitles", false, [this] { showMain(); },
                       [this] {
                           dialogs.add(QVariant::fromValue(Window_custom::Driver([this](Window_custom* w) {
                               w->show();
                               peek();
                               QTest::mouseClick(w->TBAdd, Qt::LeftButton, {}, QPoint(10, 10));
                               typeIntoCell(w->ItemList, QStringLiteral("Walking"));
                               peek();
                               QTest::mouseClick(w->OKButton, Qt::LeftButton);
                               if (w->isVisible())
                                   w->close();
                           })));
                           if (window->GroupTitleBack.isEmpty())
                               return;
                           CoreDateTitleBack* back = window->GroupTitleBack[0];
                           QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(back->width() - 60, 12));
                           if (!window)
                               return;
                           dialogs.add(QVariant::fromValue(Window_core::Driver([this](Window_core* w) {
                               peek();
                               // A title for a field that holds no data yet: a new item.
                               w->TextField(21)->selectAll();
                               QTest::keyClicks(w->TextField(21), QStringLiteral("Steps"));
                               peek();
                               QTest::mouseClick(w->OKCancelButton->rightButton(), Qt::LeftButton);
                               if (w->isVisible())
                                   w->close();
                           })));
                           QTest::mouseClick(window->CoreGroupTitle, Qt::LeftButton, {},
                                             QPoint(window->CoreGroupTitle->width() - 60, 12));
                       },
                       [this] { closeMain(); },
                       leaving + QStringList{"RecordItemDefine", "MerCoreDefine", "MerSettings", "sqlite_sequence",
                                             "Merrowin.backup*"}});
        // An Isolate search with criteria; a saved search chosen, then the templates' window opened
        // and the template deleted in it.
        all.push_back({"IsolateSearch", false,
                       [this] {
                           showMain();
                           setCriteria();
                       },
                       [this] { clickBar(QStringLiteral("QueryButton"), 0); }, [this] { closeMain(); },
                       leaving + QStringList{"MerSettings"}});
        all.push_back({"TemplateChooseOpenDelete", false,
                       [this] {
                           showMain();
                           toPage(QStringLiteral("Isolate"));
                       },
                       [this] {
                           dialogs.add(QStringLiteral("Calm days"));
                           clickBar(QStringLiteral("TemplateDropDown"), 0);
                           if (!window)
                               return;
                           m_sheet = std::make_unique<Window_template>(window);
                           m_sheet->show();
                           peek();
                           QTreeWidget* list = m_sheet->TplList;
                           if (list->topLevelItemCount() > 0)
                               QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                                 list->visualItemRect(list->topLevelItem(0)).center());
                           dialogs.add(QStringLiteral("Yes"));
                           QTest::mouseClick(m_sheet->PbnRemove, Qt::LeftButton);
                           peek();
                       },
                       [this] {
                           m_sheet.reset();
                           closeMain();
                       },
                       leaving + QStringList{"template", "templateitem", "MerSettings"}});
        // The charts window opened from the toolbar, and its print (to a file).
        all.push_back({"ChartsPrint", false, [this] { showMain(); },
                       [this] {
                           toPage(QStringLiteral("Charts"));
                           settle();
                           auto* charts = Window_charts::existing();
                           if (!charts)
                               return;
                           peek();
                           answerOutput(QStringLiteral("Charts.pdf"));
                           QTest::mouseClick(charts->BtnPrint, Qt::LeftButton);
                       },
                       [this] { closeMain(); }, leaving + QStringList{"Charts.pdf", "MerSettings"}, {"Charts.pdf"}});
        // The sync wizard opened from the File menu and left with Cancel.
        all.push_back({"SyncWizard", false, [this] { showMain(); },
                       [this] {
                           dialogs.add(Dialogs::Answerer::forReal());
                           cancelSyncWhenShown();
                           menu("FileSyncOnline");
                       },
                       [this] { closeMain(); }, leaving + QStringList{"MerSettings", "Merrowin.backup*"}});
        all.push_back({"ReportWithModules", true, [this] { showMain(); }, [this] { toPage(QStringLiteral("Report")); },
                       [this] { closeMain(); }, leaving});
        return all;
    }

    std::function<int()> m_randomDraw = App::RandomDraw;
    std::function<bool(const QUrl&)> m_openUrl = App::OpenUrl;
    std::unique_ptr<Window_template> m_sheet;
    QPointer<Window_main> m_started; // the main window that the start opened
    QTemporaryDir m_snapshot;
    QStringList m_peeks;
    int m_tryAgains = 0;
};

// The groups of reads refused together: one group for each read, except that the reads of a
// statement text that comes back many times (the same query for each day or module) are refused
// one at a time for its first `kSingly` comings, and then in blocks.
std::vector<ReadFault::Count> groupsOf(const QStringList& statements, const int kSingly)
{
    std::vector<ReadFault::Count> groups;
    QMap<QString, int> seen;
    int i = 0;
    const int n = int(statements.size());
    while (i < n) {
        const QString text = statements.at(i);
        const int comings = seen.value(text) + 1;
        seen[text] = comings;
        if (comings <= kSingly || text.isEmpty()) {
            groups.push_back({i + 1, i + 1});
            ++i;
            continue;
        }
        // Later comings of a repeated statement, and the repeated ones after them, go in one block.
        int j = i;
        while (j + 1 < n && seen.value(statements.at(j + 1)) >= kSingly && j - i < 15) {
            ++j;
            seen[statements.at(j)] += 1;
        }
        groups.push_back({i + 1, j + 1});
        i = j + 1;
    }
    return groups;
}

TEST_P(ReadFaultLoopTest, EachReadRefusedIsToldAndNeverBecomesData)
{
    const auto [name, form] = GetParam();
    std::optional<Scenario> scenario;
    for (const Scenario& s : scenarios())
        if (QLatin1String(s.name) == QLatin1String(name))
            scenario = s;
    ASSERT_TRUE(scenario) << name;
    const Scenario& s = *scenario;
    const auto byDesign = [&](const QString& what) {
        return std::any_of(s.byDesign.cbegin(), s.byDesign.cend(), [&](const QString& d) {
            return what.startsWith(d.endsWith(QLatin1Char('*')) ? d.chopped(1) : d);
        });
    };
    // Written by design, in a state that depends on when in the run it was written (the copy made
    // before a change: any copy of the diary as it stood).
    const auto anyState = [&](const QString& what) {
        return std::any_of(s.byDesign.cbegin(), s.byDesign.cend(), [&](const QString& d) {
            return d.endsWith(QLatin1Char('*')) && what.startsWith(d.chopped(1));
        });
    };

    QElapsedTimer timer;
    timer.start();
    // The start's check begun ahead reads beside the start: its reads are numbered first, so that
    // every run numbers the same read alike however the two threads meet (the disk's layer numbers
    // the reads as they come).
    const Outcome clean = run(s, ReadFault::Count{0, 0, form == Form::Disk ? -1 : 0}, form);
    ASSERT_GT(clean.reads, 0);
    for (const Dialogs::Shown& box : clean.boxes)
        if (!s.says.contains(box.message))
            ADD_FAILURE() << "a box on the whole diary: " << box.message.toStdString();
    for (const auto& [what, state] : clean.before) {
        if (!byDesign(what)) {
            EXPECT_TRUE(clean.after.count(what) && clean.after.at(what) == state)
                << what.toStdString() << " changed on the whole diary";
        }
    }

    std::vector<ReadFault::Count> groups = groupsOf(clean.statements, s.singly);
    if (form != Form::Disk)
        for (ReadFault::Count& g : groups)
            g.ahead = clean.aheadReads;
    const char* const formName = form == Form::Held ? " (held)" : form == Form::Disk ? " (disk)" : "";
    int findings = 0;
    int awaitedRuns = 0; // runs whose every fault is awaited (kAwaiting)
    int unreached = 0;  // runs that went another way before their read
    int fromCache = 0;  // disk: runs whose read found all it needed in its connection's cache
    int withinAnother = 0; // held: runs whose read came inside another, which holds the lock
    for (const ReadFault::Count& g : groups) {
        const QString statement = clean.statements.value(g.first - 1);
        SCOPED_TRACE(QStringLiteral("%1, read %2%3 of %4: %5")
                         .arg(QLatin1String(name))
                         .arg(g.first)
                         .arg(g.last > g.first ? QStringLiteral("-%1").arg(g.last) : QString())
                         .arg(clean.reads)
                         .arg(statement.left(200))
                         .toStdString());
        const Outcome o = run(s, g, form);
        // A run that went another way before this read (a timer's read that came sooner and took
        // an earlier number, say) tests nothing of it.
        if (!o.happened || o.statements.mid(0, g.first - 1) != clean.statements.mid(0, g.first - 1)) {
            ++unreached;
            continue;
        }
        if (o.diskFailures == 0)
            ++fromCache;
        if (form == Form::Held && o.withinAnother)
            ++withinAnother;
        QStringList problems;
        if (o.holdMissed)
            problems << QStringLiteral("the other program's hold was not taken");
        if (o.tryAgains > 1)
            problems << QStringLiteral("Try Again met the same box %1 times").arg(o.tryAgains - 1);

        // Nothing stored that the scenario does not write by design; what it does write is either
        // as it was or as the whole run left it.
        for (const auto& [what, state] : o.before) {
            const QString now = o.after.count(what) ? o.after.at(what) : QStringLiteral("<gone>");
            if (now == state)
                continue;
            if (byDesign(what) && ((clean.after.count(what) && clean.after.at(what) == now) || anyState(what)))
                continue;
            problems << what + QStringLiteral(" was changed");
        }
        for (const auto& [what, state] : o.after)
            if (!o.before.count(what) && !byDesign(what) && !clean.after.count(what))
                problems << what + QStringLiteral(" was made");
        for (const QString& file : s.made) {
            if (!o.after.count(file))
                continue;
            if (!clean.after.count(file) || clean.after.at(file) != o.after.at(file))
                problems << file + QStringLiteral(" was made otherwise than from the whole diary: ") +
                                o.after.at(file).left(200);
        }
        for (const Once& c : kOnce) {
            const QString once = QLatin1String(c.once);
            if (QLatin1String(c.scenario) != QLatin1String(name) || !o.after.count(once) || !o.before.count(once) ||
                o.after.at(once) == o.before.at(once))
                continue;
            for (const QString& table : c.then)
                if (o.after.count(table) && clean.after.count(table) && o.after.at(table) != clean.after.at(table))
                    problems << table + QStringLiteral(" is not what the whole run left in it");
        }

        // Told once, or the page locked, or nothing shown otherwise.
        // A success is told only of what was done: the diary as the whole run left it.
        const auto success = [&](const Dialogs::Shown& box) { return s.says.contains(box.message); };
        const bool asWhole = std::all_of(o.after.cbegin(), o.after.cend(), [&](const auto& entry) {
            return anyState(entry.first) || (clean.after.count(entry.first) && clean.after.at(entry.first) == entry.second);
        });
        if (std::any_of(o.boxes.cbegin(), o.boxes.cend(), success) && !asWhole)
            problems << QStringLiteral("a success told of what was not done");
        QList<Dialogs::Shown> told;
        std::copy_if(o.boxes.cbegin(), o.boxes.cend(), std::back_inserter(told),
                     [&](const Dialogs::Shown& box) { return !success(box); });
        if (told.size() > s.commands)
            problems << QStringLiteral("%1 boxes").arg(told.size());
        if (told.isEmpty() && !o.locked && o.shown != clean.shown)
            problems << QStringLiteral("untold, and shown otherwise than on the whole diary (") +
                            firstDifference(clean.shown, o.shown) + QLatin1Char(')');

        // Plain words, in every box and question.
        for (const Dialogs::Shown& box : o.all) {
            if (box.title == QLatin1String("Failed Assert") || !rawWordsIn(box.title + QLatin1Char('\n') + box.message).isEmpty())
                problems << QStringLiteral("the database's words: ") + box.message;
            // The explanation's main words are plain; the database's own, with the place, are only
            // the detail, a paragraph of its own.
            const QStringList paragraphs = box.explanation.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
            if (!paragraphs.isEmpty() && std::all_of(paragraphs.cbegin(), paragraphs.cend(), onlyTheDatabasesWords))
                problems << QStringLiteral("the database's words: ") + box.explanation;
        }
        // At the start, no read refused or held is the file's fault: no box sends the user to the
        // backup, and the one that ends the start says what could not be read and why, and lets
        // them try again.
        if (QLatin1String(name) == QLatin1String("Start")) {
            for (const Dialogs::Shown& box : o.all) {
                if ((box.message + box.explanation).contains(QLatin1String("backup"), Qt::CaseInsensitive))
                    problems << QStringLiteral("the backup advised: ") + box.message;
                if (!box.buttons.contains(QLatin1String("Quit")))
                    continue;
                if (!box.message.contains(QLatin1String(" could not be ")) ||
                    !box.message.contains(QLatin1String(" because ")))
                    problems << QStringLiteral("not what could not be read and why: ") + box.message;
                if (!box.buttons.contains(QLatin1String("Try Again")))
                    problems << QStringLiteral("no Try Again: ") + box.message;
            }
        }
        // Faults of the program that are being mended apart from the loop are told, not failed.
        QStringList awaited;
        for (const QString& problem : problems)
            if (const Awaiting* a = awaitingFor(name, form, problem)) {
                awaited << problem;
                std::cout << "  awaiting " << a->who << ": " << name << formName << ", read " << g.first << ": "
                          << problem.left(300).toStdString() << "\n";
            }
        for (const QString& problem : awaited)
            problems.removeAll(problem);
        awaitedRuns += awaited.isEmpty() ? 0 : 1;
        if (problems.isEmpty())
            continue;
        QStringList seen;
        for (const auto& b : o.all)
            seen << b.message + QStringLiteral(" || ") + b.explanation;
        const QString report = problems.join(QStringLiteral("; ")) + QStringLiteral("\n  seen: boxes [") +
                               seen.join(QStringLiteral("; ")) + QStringLiteral("] locked ") +
                               QString::number(o.locked);
        ++findings;
        ADD_FAILURE() << report.toStdString();
    }
    std::cout << name << formName << ": " << clean.reads << " reads (" << clean.aheadReads
              << " of the check begun ahead) in " << groups.size() << " runs, " << findings
              << " with faults, " << awaitedRuns << " with faults awaited, " << unreached << " not reaching their read, " << fromCache
              << " read from the cache, " << withinAnother << " inside another read, " << timer.elapsed() << " ms\n";
    // A run follows the whole diary's run up to its read: one that went another way before it
    // (a timer's read that came sooner or later, say) tests nothing, and only a few may.
    EXPECT_LE(unreached, 1 + int(groups.size()) / 10) << "runs that did not reach their read";
    if (qEnvironmentVariableIsSet("MERROWIN_LOOP_LIST"))
        for (int i = 0; i < clean.statements.size(); ++i)
            std::cout << "  " << (i + 1) << ": " << clean.statements.at(i).toStdString() << "\n";
}

std::vector<std::pair<const char*, Form>> loopRows()
{
    const char* const names[] = {"Start",
                                 "RecordPage",
                                 "Notes",
                                 "Plan",
                                 "Isolate",
                                 "Report",
                                 "Charts",
                                 "ModulesPage",
                                 "DaySwitchOnRecord",
                                 "DaySwitchOnNotes",
                                 "DaySwitchOnModules",
                                 "DaySwitchOnReport",
                                 "Preferences",
                                 "ModulesSettingOK",
                                 "ModulesSettingCancel",
                                 "ReorderModules",
                                 "TemplateSave",
                                 "RestoreThenSave",
                                 "ReportWithModules",
                                 "FillWithPreviousRecord",
                                 "ClearRecord",
                                 "RemoveData",
                                 "ExportCoreData",
                                 "ReportExportAndPrint",
                                 "ModuleReportExportAndPrint",
                                 "CustomizeItemsAndTitles",
                                 "IsolateSearch",
                                 "TemplateChooseOpenDelete",
                                 "ChartsPrint",
                                 "SyncWizard"};
    std::vector<std::pair<const char*, Form>> rows;
    for (const char* n : names)
        for (const Form form : {Form::Refused, Form::Held, Form::Disk})
            rows.push_back({n, form});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ReadFaultLoopTest, ::testing::ValuesIn(loopRows()),
                         [](const ::testing::TestParamInfo<std::pair<const char*, Form>>& info) {
                             const Form f = info.param.second;
                             return std::string(info.param.first) +
                                    (f == Form::Held ? "Held" : f == Form::Disk ? "Disk" : "Refused");
                         });

// The held form's hold is taken for a read unless the read's connection holds the diary's lock
// already: a transaction begun that has not read yet holds none, so its first read is held like
// any other (the backup's copy reads under such a one).
TEST(ReadFaultHeldForm, AReadIsWithinAnotherOnlyWhereItsConnectionHoldsTheLock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("held.db"));
    ASSERT_TRUE(OldDiaryFiles::run(file, {"CREATE TABLE t (a)", "INSERT INTO t VALUES (1)"}));
    struct Case
    {
        const char* name;
        const char* before; // run on the reading connection first
        int read;           // the read held, counted from the first of `before`
        bool within;
    };
    const Case cases[] = {
        {"no transaction", "", 1, false},
        {"a transaction begun that has not read", "BEGIN", 1, false},
        {"a transaction that has read", "BEGIN; SELECT count(*) FROM t", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<HeldDiary> other;
        ReadFault* armed = nullptr;
        ReadFault fault(ReadFault::Count{c.read}, [&] {
            if (!armed->withinAnother())
                other = std::make_unique<HeldDiary>(file, 0);
        });
        armed = &fault;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, c.before, nullptr, nullptr, nullptr), SQLITE_OK);
        const int read = sqlite3_exec(db, "SELECT a FROM t", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        EXPECT_TRUE(fault.happened());
        EXPECT_EQ(fault.withinAnother(), c.within);
        // Where the hold could be taken it was, and the read met it.
        EXPECT_EQ(other && other->held(), !c.within);
        EXPECT_EQ(read, c.within ? SQLITE_OK : SQLITE_BUSY);
    }
}

} // namespace readloop
