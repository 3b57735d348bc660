#include "BoxReader.h"
#include "CsvReader.h"
#include "LockWaits.h"
#include "PdfTools.h"
#include "ReadFault.h"
#include "UnopenedDiary.h"
#include "WaitFor.h"
#include "WebViews.h"
#include "record/RecordFixture.h"

#include "app/MenuBar_main.h"
#include "app/ToolbarDelegate.h"
#include "controls/TextAreaUndoable.h"
#include "platform/SqlDatabase.h"
#include "record/MerDate.h"
#include "report/ReportPanel.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolBar>
#include <QWebEnginePage>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/resource.h>

namespace {

// While it lives, no file of this process can grow past `bytes`: a write beyond that fails, as on
// a full disk, with the system's EFBIG (the fault harness fills a disk the same way).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
};

class Window_mainReportTest : public RecordTest
{
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        addDay("2009-05-01", 3, "First <b>bold</b> & \"quoted\"\r\nsecond line");
        addDay("2009-05-05", 4);
        addDay("2009-05-09", 5, "Ninth, café");
        addDay("2009-05-15", 6, "Fifteenth");
        open();
        window->show();
    }

    static QDate may(int day) { return QDate(2009, 5, day); }
    static Date dateOf(QDate day) { return Date(day.year(), day.month(), day.day(), 12); }
    static void trigger(const char* menuItem) { MenuBar_main::instance()->item(QLatin1String(menuItem))->trigger(); }

    // The text of the report viewer's document once it is wholly loaded and shows `expected`; the
    // last text it showed otherwise.
    QString pageShowing(const QString& expected)
    {
        QVariant text;
        const bool shown = WaitFor::script(
            WebViews::page(window->MerReportPanel->ReportViewer()),
            "document.readyState == 'complete' ? document.body.innerText : ''",
            [&](const QVariant& v) { return v.toString().contains(expected); }, &text);
        EXPECT_TRUE(shown) << "waiting for " << expected.toStdString() << ", shown: " << text.toString().toStdString();
        return text.toString();
    }
    // The result of a script in the report viewer's page.
    QVariant js(const QString& script)
    {
        QVariant result;
        bool done = false;
        WebViews::page(window->MerReportPanel->ReportViewer())->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000)) << script.toStdString();
        return result;
    }
    QString reportFile() const { return QDir(App::PrivateTempFolder()).filePath("MerrowinReport.html"); }
    QString reportFileText() const
    {
        QFile f(reportFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList recordedDays() const
    {
        QStringList out;
        for (const MerDate& m : window->merD)
            out << (m.IsRec ? m.DateT.SQLDate() : QString("-"));
        return out;
    }
    QString csv(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
    }
};

TEST_F(Window_mainReportTest, TheReportPageShowsTheRangeAndMovesWithIt)
{
    trigger("ViewReport");
    ASSERT_EQ(window->MerPanel->currentIndex(), 2);

    // The latest days up to today: all four, oldest first, every text as typed.
    QString page = pageShowing("Friday, May 15, 2009");
    EXPECT_TRUE(page.contains("Diary Records from Friday, May 1, 2009 to Friday, May 15, 2009")) << page.toStdString();
    EXPECT_TRUE(page.contains("First <b>bold</b> & \"quoted\"\nsecond line")) << page.toStdString();
    EXPECT_TRUE(page.contains("Ninth, café"));
    EXPECT_EQ(recordedDays(), QStringList({"-", "2009-05-01", "2009-05-05", "2009-05-09", "2009-05-15"}));
    EXPECT_EQ(window->reportDateStart.toQDate(), may(1));
    EXPECT_EQ(window->reportDateEnd.toQDate(), may(15));
    EXPECT_EQ(window->d.toQDate(), may(15));
    EXPECT_EQ(window->SubBar->FromDateText(), dateOf(may(1)).LongDate());
    EXPECT_EQ(window->SubBar->ToDateText(), dateOf(may(15)).LongDate());

    // The end moves back a recorded day, then the start forward one.
    clickBar("ToItemsGroup", 0);
    page = pageShowing("to Saturday, May 9, 2009");
    EXPECT_TRUE(page.contains("Ninth, café"));
    EXPECT_FALSE(page.contains("Fifteenth"));
    clickBar("FromItemsGroup", 2);
    page = pageShowing("from Tuesday, May 5, 2009 to Saturday, May 9, 2009");
    EXPECT_FALSE(page.contains("First")) << page.toStdString();
    EXPECT_EQ(recordedDays(), QStringList({"-", "2009-05-05", "2009-05-09"}));
    EXPECT_EQ(window->SubBar->FromDateText(), dateOf(may(5)).LongDate());
    EXPECT_EQ(window->SubBar->ToDateText(), dateOf(may(9)).LongDate());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.last().message.toStdString();

    // Only the last report is on file, private to the user and in a folder of its own.
    EXPECT_TRUE(reportFileText().contains("Tuesday, May 5, 2009 to Saturday, May 9, 2009"));
    EXPECT_EQ(window->MerReportPanel->ReportViewer()->url(), QUrl::fromLocalFile(reportFile()));
    const QFileInfo folder(App::PrivateTempFolder());
    EXPECT_NE(folder.absoluteFilePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // Owner bits only: nothing for the group or others.
    EXPECT_EQ(int(folder.permissions() & 0x7077), int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(int(QFileInfo(reportFile()).permissions() & 0x7077), int(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(QDir(folder.absoluteFilePath()).entryList(QDir::Files).filter("MerrowinReport"),
              QStringList("MerrowinReport.html")); // no temporary file left behind
}

// The report page on a diary that cannot be opened: the one box, which tells in plain words why
// the report could not be shown, can be answered however long the user reads it; then the page,
// its range and its captions stay as they were, and no report without the diary's days is shown.
TEST_F(Window_mainReportTest, TheBoxOfADiaryThatCannotBeOpenedCanBeAnswered)
{
    const QString fromText = window->SubBar->FromDateText();
    const QString toText = window->SubBar->ToDateText();
    ASSERT_TRUE(QFile::rename(dbFile(), dbFile() + ".away"));
    ASSERT_TRUE(QDir().mkdir(dbFile())); // found, but no database to open
    const auto diary = qScopeGuard([this] {
        QDir().rmdir(dbFile());
        QFile::rename(dbFile() + ".away", dbFile());
    });
    Dialogs::setAnswerer(nullptr);
    const auto answerer = qScopeGuard([this] { Dialogs::setAnswerer(&dialogs); });
    BoxReader reader;
    QTest::mouseClick(window->TlbAgent->Bar->widgetForAction(window->TlbAgent->itmReport), Qt::LeftButton);
    Dialogs::setAnswerer(&dialogs);

    EXPECT_EQ(reader.answered, QStringList({"The report could not be shown because your diary is no longer where "
                                            "Merrowin keeps it: it was moved or removed."}));
    EXPECT_EQ(reader.blocked, QStringList());
    EXPECT_EQ(reader.covered, QStringList());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible());
    EXPECT_EQ(window->MerPanel->currentIndex(), 0);
    EXPECT_EQ(window->SubBar->FromDateText(), fromText);
    EXPECT_EQ(window->SubBar->ToDateText(), toText);
    EXPECT_TRUE(window->merD.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(reportFile()));
}

// A diary that another program holds while Report is clicked: the reads that choose the report's
// range wait for it behind the busy window, and when they give up the user is told once, in plain
// words, and the page, the range and its captions stay as they were. No report of fewer days than
// the diary holds is shown, whether the other program gives the diary up while the box is read or
// the moment after the first reads gave up, or takes it only as the page switches, between the
// reads that chose the range and those of its days; once it is free, Report shows the days it holds.
TEST_F(Window_mainReportTest, ADiaryHeldByAnotherProgramIsToldAndNeverReportedShorter)
{
    window->d = dateOf(may(10));
    window->editDate = window->d;
    const QString fromText = window->SubBar->FromDateText();
    const QString toText = window->SubBar->ToDateText();
    const Date rangeStart = window->reportDateStart;
    const Date rangeEnd = window->reportDateEnd;
    QWidget* report = window->TlbAgent->Bar->widgetForAction(window->TlbAgent->itmReport);
    enum class Hold { FreedAtTheBox, FreedAfterTwoReads, TakenAsThePageSwitches };
    const struct
    {
        const char* name;
        Hold hold;
        const char* place; // named in the box's detail
        int page;          // shown afterwards
    } rows[] = {{"given up while the box is read", Hold::FreedAtTheBox, "Window_main.VReport", 0},
                {"given up once the first two reads gave up", Hold::FreedAfterTwoReads, "Window_main.VReport", 0},
                {"taken as the page switches", Hold::TakenAsThePageSwitches, "Window_main.Report", 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::optional<HeldDiary> other;
        if (r.hold != Hold::TakenAsThePageSwitches) {
            other.emplace(dbFile());
            ASSERT_TRUE(other->held());
        }
        const QMetaObject::Connection switching =
            QObject::connect(window->MerPanel, &QStackedWidget::currentChanged, window, [&](int page) {
                if (page == 2 && !other)
                    other.emplace(dbFile());
            });
        std::unique_ptr<LockWaits> waits;
        waits = std::make_unique<LockWaits>([&] {
            if (r.hold == Hold::FreedAfterTwoReads && waits->waitedMs() > 2 * SqlDatabase::busyTimeoutMs)
                other->release();
        });
        dialogs.shown.clear();
        if (r.hold == Hold::FreedAtTheBox)
            dialogs.add(QVariant::fromValue(Dialogs::Answerer::WhileOpen([&] {
                other->release();
                return QVariant();
            })));
        QTest::mouseClick(report, Qt::LeftButton);
        EXPECT_GT(waits->count(), 0);
        EXPECT_FALSE(waits->waitedOnTheEventLoop());
        waits.reset();
        QObject::disconnect(switching);
        other.reset();

        ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.last().message.toStdString();
        EXPECT_EQ(dialogs.last().message, "The report could not be shown because another program is using your diary.");
        EXPECT_EQ(dialogs.last().explanation,
                  QString("Close that program, or wait until it has done, then try again.\n\n"
                          "database is locked (%1)")
                      .arg(r.place));
        EXPECT_EQ(window->MerPanel->currentIndex(), r.page);
        expectToolbarAndMenuShow(r.page);
        EXPECT_EQ(window->SubBar->FromDateText(), fromText);
        EXPECT_EQ(window->SubBar->ToDateText(), toText);
        EXPECT_EQ(window->reportDateStart.TotalSeconds(), rangeStart.TotalSeconds());
        EXPECT_EQ(window->reportDateEnd.TotalSeconds(), rangeEnd.TotalSeconds());
        EXPECT_EQ(window->d.toQDate(), may(10));
        EXPECT_TRUE(window->merD.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(reportFile()));
        dialogs.answers.clear();
    }

    // From the record page, once the diary is free.
    MenuBar_main::instance()->item("ViewRecord")->trigger();
    dialogs.shown.clear();
    QTest::mouseClick(report, Qt::LeftButton);
    pageShowing("Saturday, May 9, 2009");
    EXPECT_EQ(recordedDays(), QStringList({"-", "2009-05-01", "2009-05-05", "2009-05-09"}));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.last().message.toStdString();
}

// The report page's moves of its range on a diary that another program holds: each read waits
// behind the busy window, never on the event loop's thread; when the wait gives up the user is told
// once, naming the move, and the range, its captions and the days shown stay as they were.
TEST_F(Window_mainReportTest, RangeMovesOnADiaryHeldByAnotherProgramKeepTheRange)
{
    window->d = dateOf(may(10));
    window->editDate = window->d;
    trigger("ViewReport");
    pageShowing("Saturday, May 9, 2009");
    const QStringList days = recordedDays();
    const auto texts = [&] {
        return QStringList{window->SubBar->FromDateText(), window->SubBar->ToDateText(),
                           window->reportDateStart.SQLDate(), window->reportDateEnd.SQLDate()};
    };
    const QStringList before = texts();
    const struct
    {
        const char* group;
        int segment;
        const char* place;
    } moves[] = {{"FromItemsGroup", 0, "Window_main.SubBar.FromGoBack"},
                 {"FromItemsGroup", 2, "Window_main.SubBar.FromGoNext"},
                 {"ToItemsGroup", 0, "Window_main.SubBar.ToGoBack"},
                 {"ToItemsGroup", 2, "Window_main.SubBar.ToGoNext"}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.place);
        HeldDiary other(dbFile());
        ASSERT_TRUE(other.held());
        const LockWaits waits;
        dialogs.shown.clear();
        clickBar(m.group, m.segment);
        EXPECT_GT(waits.count(), 0);
        EXPECT_FALSE(waits.waitedOnTheEventLoop());
        // In plain words, the database's and the place as the detail.
        EXPECT_EQ(UnopenedDiary::Told(dialogs.shown),
                  QStringList("Your diary could not be read because another program is using your diary."));
        EXPECT_TRUE(dialogs.last().explanation.contains(QString("database is locked (%1)").arg(m.place)))
            << dialogs.last().explanation.toStdString();
        EXPECT_EQ(texts(), before);
        EXPECT_EQ(recordedDays(), days);
    }
}

TEST_F(Window_mainReportTest, TheDefaultReportHoldsTheSetNumberOfLatestDays)
{
    GlobalFunctions::db->Setting->reportdefaultday = 3;
    window->d = dateOf(may(10));
    window->editDate = window->d;
    trigger("ViewReport");
    pageShowing("Saturday, May 9, 2009");
    EXPECT_EQ(recordedDays(), QStringList({"-", "2009-05-01", "2009-05-05", "2009-05-09"}));
    EXPECT_EQ(window->reportDateStart.toQDate(), may(1));
    EXPECT_EQ(window->reportDateEnd.toQDate(), may(9));

    GlobalFunctions::db->Setting->reportdefaultday = 0;
    window->Report(dateOf(may(2)), dateOf(may(10)), true);
    EXPECT_TRUE(window->merD.isEmpty());
    EXPECT_TRUE(pageShowing("Saturday, May 2, 2009 to Sunday, May 10, 2009").contains("Symptoms"));
}

TEST_F(Window_mainReportTest, TheChartsRangeIsHandedToTheReportPage)
{
    window->ShowReport(dateOf(may(2)), dateOf(may(12)));
    EXPECT_EQ(window->MerPanel->currentIndex(), 2);
    pageShowing("Tuesday, May 5, 2009 to Saturday, May 9, 2009");
    EXPECT_EQ(recordedDays(), QStringList({"-", "2009-05-05", "2009-05-09"}));
    EXPECT_EQ(window->d.toQDate(), may(9));

    // A range without a recorded day: the heading names the range, the captions follow it.
    window->ShowReport(dateOf(may(10)), dateOf(may(12)));
    const QString page = pageShowing("Sunday, May 10, 2009 to Tuesday, May 12, 2009");
    EXPECT_FALSE(page.contains("Ninth"));
    EXPECT_TRUE(window->merD.isEmpty());
    EXPECT_EQ(window->d.toQDate(), may(12));
    EXPECT_EQ(window->SubBar->FromDateText(), dateOf(may(10)).LongDate());
    EXPECT_EQ(window->SubBar->ToDateText(), dateOf(may(12)).LongDate());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// The report page's own days go to paper and to the PDF file: every recorded day of the shown
// range with its measures and notes, not just the page furniture.
TEST_F(Window_mainReportTest, PrintAndPdfHoldEveryDayTheReportPageShows)
{
    const auto openUrl = App::OpenUrl;
    App::OpenUrl = [](const QUrl&) { return true; };
    trigger("ViewReport");
    pageShowing("Fifteenth");
    clickBar("ToItemsGroup", 0); // the range ends on May 9
    pageShowing("to Saturday, May 9, 2009");

    const QString pdf = home() + "/Report.pdf";
    dialogs.add(pdf);
    trigger("FileExport");
    const QString printed = home() + "/Printed.pdf";
    dialogs.add(true); // page set-up
    dialogs.add(QVariantMap{{"file", printed}, {"copies", 1}});
    trigger("FilePrint");
    App::OpenUrl = openUrl;

    for (const QString& file : {pdf, printed}) {
        const QString text = PdfTools::text(file);
        EXPECT_TRUE(text.contains("Diary Records from 2009-05-01 to 2009-05-09")) << text.toStdString();
        for (int day : {1, 5, 9})
            EXPECT_TRUE(text.contains(dateOf(may(day)).ShortDate())) << day;
        EXPECT_FALSE(text.contains(dateOf(may(15)).ShortDate()));
        EXPECT_TRUE(text.contains("First <b>bold</b> & \"quoted\"")) << text.toStdString();
        EXPECT_TRUE(text.contains("Ninth, café"));
        EXPECT_FALSE(text.contains("Fifteenth"));
    }
    for (const Dialogs::Shown& s : dialogs.shown)
        EXPECT_NE(s.kind, "message") << s.message.toStdString();
}

// The days that a long report's page reads after its first are taken as read only with their
// items: a day whose items could not be read is told, stays to be read, and the export reads it
// again, items and all.
TEST_F(Window_mainReportTest, DaysWhoseItemsCouldNotBeReadAreReadAgainForTheExport)
{
    QString caption;
    {
        SqlDatabase conn(dbFile());
        ASSERT_TRUE(conn.Connect());
        auto rs = conn.SQLSelect("SELECT ID, Caption FROM RecordItemDefine WHERE UIType = 'Stay' ORDER BY Number");
        ASSERT_TRUE(rs && !rs->IsEOF());
        caption = rs->Field("Caption").StringValue();
        ASSERT_TRUE(conn.SQLExecute("INSERT INTO RecordItem (NoteDate, ItemID, ItemValue, IsCheck) VALUES (?, ?, 0, 1)",
                                    {QString("2009-05-09"), rs->Field("ID").IntegerValue()}));
        rs->Close();
        ASSERT_TRUE(conn.Commit());
    }
    const auto openUrl = App::OpenUrl;
    App::OpenUrl = [](const QUrl&) { return true; };
    const auto restoreOpenUrl = qScopeGuard([&] { App::OpenUrl = openUrl; });
    trigger("ViewReport");
    pageShowing("Fifteenth");
    // The days after the first as a long report's page reads them while it fills.
    window->merDRead = 1;
    dialogs.shown.clear();
    {
        const ReadFault refused(QStringLiteral("RecordItem"), QStringLiteral("ItemValue"));
        EXPECT_FALSE(window->ReadReportDays(-1));
        EXPECT_TRUE(refused.happened());
    }
    EXPECT_EQ(window->merDRead, 1);
    EXPECT_EQ(UnopenedDiary::Told(dialogs.shown), QStringList{"Your diary could not be read."});

    const QString pdf = home() + "/Report.pdf";
    dialogs.shown.clear();
    dialogs.add(pdf);
    trigger("FileExport");
    const QString text = PdfTools::text(pdf);
    EXPECT_TRUE(text.contains("Ninth, café")) << text.toStdString();
    EXPECT_TRUE(text.contains(caption)) << caption.toStdString();
    EXPECT_EQ(UnopenedDiary::Told(dialogs.shown), QStringList{"[save-file]"});
}

// A report is exported or printed only from days that were read: with no report shown (its reading
// failed), or with days of it that cannot be read now, one box says it was not made, and no file
// is written.
TEST_F(Window_mainReportTest, AReportWhoseDaysWereNotReadIsNeitherExportedNorPrinted)
{
    const auto openUrl = App::OpenUrl;
    App::OpenUrl = [](const QUrl&) { return true; };
    const auto restoreOpenUrl = qScopeGuard([&] { App::OpenUrl = openUrl; });
    const QString pdf = home() + "/Report.pdf";
    const QString printed = home() + "/Printed.pdf";
    // File > Export PDF, then File > Print, each answered as far as it asks.
    const auto exportAndPrint = [&] {
        dialogs.shown.clear();
        dialogs.answers.clear();
        dialogs.add(pdf);
        trigger("FileExport");
        dialogs.answers.clear();
        dialogs.add(true); // page set-up
        dialogs.add(QVariantMap{{"file", printed}, {"copies", 1}});
        trigger("FilePrint");
        dialogs.answers.clear();
    };

    // The report page opened while another program holds the diary: "The report could not be shown."
    {
        std::optional<HeldDiary> other;
        const QMetaObject::Connection switching =
            QObject::connect(window->MerPanel, &QStackedWidget::currentChanged, window, [&](int page) {
                if (page == 2 && !other)
                    other.emplace(dbFile());
            });
        const LockWaits waits;
        trigger("ViewReport");
        QObject::disconnect(switching);
        ASSERT_TRUE(other && other->held());
    }
    ASSERT_EQ(window->MerPanel->currentIndex(), 2);
    ASSERT_EQ(dialogs.shown.size(), 1);
    ASSERT_EQ(dialogs.last().message, "The report could not be shown because another program is using your diary.");
    exportAndPrint();
    EXPECT_EQ(UnopenedDiary::Told(dialogs.shown),
              QStringList({"The report was not exported.", "The report was not printed."}));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_FALSE(QFileInfo::exists(printed));

    // A report shown whose days are still to be read (as a long report's are while its page
    // fills) and that another program holds now.
    trigger("ViewRecord");
    trigger("ViewReport");
    pageShowing("Fifteenth");
    ASSERT_EQ(recordedDays(), QStringList({"-", "2009-05-01", "2009-05-05", "2009-05-09", "2009-05-15"}));
    window->merDRead = 1;
    {
        HeldDiary other(dbFile());
        ASSERT_TRUE(other.held());
        const LockWaits waits;
        exportAndPrint();
        EXPECT_FALSE(waits.waitedOnTheEventLoop());
    }
    EXPECT_EQ(UnopenedDiary::Told(dialogs.shown),
              QStringList({"The report was not exported because another program is using your diary.",
                           "The report was not printed because another program is using your diary."}));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_FALSE(QFileInfo::exists(printed));

    // Let go, the days are read and the report made whole.
    exportAndPrint();
    for (const QString& file : {pdf, printed}) {
        const QString text = PdfTools::text(file);
        EXPECT_TRUE(text.contains("Diary Records from 2009-05-01 to 2009-05-15")) << text.toStdString();
        EXPECT_TRUE(text.contains("Ninth, café"));
        EXPECT_TRUE(text.contains("Fifteenth"));
    }
}

// A range of many days shows its first days at once and then every day, in order and once each;
// the page's own find reaches the last day, and the page file ends holding every day. A report
// asked for while a long one is still coming shows its own days only.
TEST_F(Window_mainReportTest, ALongRangeShowsEveryDayOnceInOrder)
{
    // 420 days from 2010-01-01, each with its number in its notes.
    exec({"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 419) "
          "INSERT INTO Merdate (DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, IntSleepHours, IntExercise, "
          "intmedications, TxtNotes, Demo) SELECT date('2010-01-01', '+' || i || ' days'), 5, 0, 0, NULL, -1, 3, "
          "'Day number ' || i || '.', 1 FROM n"});
    const auto dateOfDay = [](int i) {
        const QDate q = QDate(2010, 1, 1).addDays(i);
        return Date(q.year(), q.month(), q.day(), 12);
    };
    const QString notesOfDays = "Array.from(document.querySelectorAll('td[colspan] span')).map(e => "
                                "e.textContent.replace('Notes: ', '')).join('|')";
    QStringList all;
    for (int i = 0; i < 420; ++i)
        all << QString("Day number %1.").arg(i);

    window->ShowReport(dateOfDay(0), dateOfDay(419));
    ReportPanel* panel = window->MerReportPanel;
    QVariant shown;
    EXPECT_TRUE(WaitFor::script(
        WebViews::page(panel->ReportViewer()), "document.readyState == 'complete' ? " + notesOfDays + " : ''",
        [&](const QVariant& v) { return v.toString() == all.join('|'); }, &shown))
        << shown.toString().left(300).toStdString() << " … " << shown.toString().right(300).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->IsComplete(); }, 60000));
    EXPECT_TRUE(js("window.find('Day number 419.')").toBool());
    const QString file = reportFileText();
    // The first screen's days are laid out at once, the others when they come near the screen.
    EXPECT_EQ(file.count("<div class=\"day\">"), 12);
    EXPECT_EQ(file.count("<div class=\"day later\">"), 408);
    EXPECT_TRUE(file.trimmed().endsWith("</html>"));
    EXPECT_TRUE(file.indexOf("Day number 0.") < file.indexOf("Day number 419."));
    EXPECT_EQ(window->merD.size(), 421);

    // A long report, and at once a short one: the short one's two days are all the page holds.
    window->ShowReport(dateOfDay(0), dateOfDay(419));
    window->ShowReport(dateOfDay(10), dateOfDay(11));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->IsComplete(); }, 60000));
    EXPECT_TRUE(WaitFor::script(
        WebViews::page(panel->ReportViewer()), "document.readyState == 'complete' ? " + notesOfDays + " : ''",
        [&](const QVariant& v) { return v.toString() == "Day number 10.|Day number 11."; }, &shown))
        << shown.toString().left(300).toStdString();
    // A part of the long one still on its way would have been run before this script: none came.
    EXPECT_EQ(js(notesOfDays).toString(), "Day number 10.|Day number 11.");
    EXPECT_EQ(reportFileText().count("<div class=\"day\">"), 2);
}

// A new report opens at its top, wherever the one before was scrolled to: another range, and the
// same range shown again. Only the viewer's Reload keeps the place.
TEST_F(Window_mainReportTest, ANewReportOpensAtItsTop)
{
    exec({"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59) "
          "INSERT INTO Merdate (DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, IntSleepHours, IntExercise, "
          "intmedications, TxtNotes, Demo) SELECT date('2010-01-01', '+' || i || ' days'), 5, 0, 0, NULL, -1, 3, "
          "'Day number ' || i || '.', 1 FROM n"});
    const Date first(2010, 1, 1, 12), last(2010, 3, 1, 12);
    ReportPanel* panel = window->MerReportPanel;
    // The shown page, all its days in, scrolled down and marked as the page before.
    const auto scrollDown = [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->IsComplete(); }, WaitFor::LimitMs));
        EXPECT_GT(js("window.scrollTo(0, 1500); window.pageBefore = true; window.scrollY").toInt(), 0);
    };
    // Where the next page stands once it shows the range and all its days are in.
    const auto scrollOfTheNextPage = [&](const QString& range) {
        QVariant shown;
        EXPECT_TRUE(WaitFor::script(
            WebViews::page(panel->ReportViewer()),
            "document.readyState == 'complete' && !window.pageBefore ? document.body.innerText : ''",
            [&](const QVariant& v) { return v.toString().contains(range); }, &shown))
            << shown.toString().left(300).toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->IsComplete(); }, WaitFor::LimitMs));
        return js("window.pageBefore ? -1 : window.scrollY").toInt();
    };

    window->ShowReport(first, last);
    pageShowing("to Monday, March 1, 2010");
    scrollDown();
    clickBar("ToItemsGroup", 0); // the end a recorded day back
    EXPECT_EQ(scrollOfTheNextPage("to Sunday, February 28, 2010"), 0);

    scrollDown();
    window->ShowReport(first, last);
    EXPECT_EQ(scrollOfTheNextPage("to Monday, March 1, 2010"), 0);

    // The viewer's own Reload shows the same report again, where it was.
    scrollDown();
    WebViews::page(panel->ReportViewer())->triggerAction(QWebEnginePage::Reload);
    QVariant scroll;
    EXPECT_TRUE(WaitFor::script(
        WebViews::page(panel->ReportViewer()),
        "document.readyState == 'complete' && !window.pageBefore ? window.scrollY : -1",
        [](const QVariant& v) { return qAbs(v.toInt() - 1500) <= 1; }, &scroll))
        << scroll.toInt();
}

// A word longer than a line in the notes is broken within its cell: the page
// stays as wide as the viewer and no day needs scrolling sideways.
TEST_F(Window_mainReportTest, AVeryLongWordDoesNotWidenThePage)
{
    const QString word(300, QLatin1Char('w'));
    addDay("2009-05-16", 5, "Before " + word + " after");
    trigger("ViewReport");
    EXPECT_TRUE(pageShowing("Saturday, May 16, 2009").remove('\n').contains(word));
    // Read in one go, once the page has settled: a day laid out late may still bring the
    // vertical scroll bar, which narrows the page for a moment.
    QVariant widths;
    EXPECT_TRUE(WaitFor::script(
        WebViews::page(window->MerReportPanel->ReportViewer()),
        "[document.documentElement.scrollWidth, document.documentElement.clientWidth]",
        [](const QVariant& v) {
            const QVariantList w = v.toList();
            return w.size() == 2 && w.at(0).toInt() <= w.at(1).toInt();
        },
        &widths))
        << widths.toList().value(0).toInt() << " > " << widths.toList().value(1).toInt();
}

// A script in a report page reads no file outside the report's folder, the diary least of all,
// and reaches nothing remote, whichever way it tries; the page itself still shows and reads its
// own folder.
TEST_F(Window_mainReportTest, AScriptInTheReportPageReadsNothingOutsideItsFolder)
{
    QTcpServer remote;
    ASSERT_TRUE(remote.listen(QHostAddress::LocalHost));
    int reached = 0;
    QObject::connect(&remote, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = remote.nextPendingConnection()) {
            ++reached;
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nAccess-Control-Allow-Origin: *\r\n\r\n"
                          "remote words");
            socket->disconnectFromHost();
        }
    });
    const QString far = QString("http://127.0.0.1:%1/x").arg(remote.serverPort());
    const QString secret = home() + "/secret.txt";
    const QString folder = App::PrivateTempFolder();
    for (const auto& [path, text] :
         {std::pair{secret, QString("secret words")}, std::pair{folder + "/own.txt", QString("own words")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    const QString page = folder + "/MerrowinReport.html";
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString(R"(<html><body><p>Report shown</p><script>
var results = {};
function read(key, url) {
  var x = new XMLHttpRequest();
  x.onload = function () { results[key] = x.responseText; };
  x.onerror = function () { results[key] = 'blocked'; };
  try { x.open('GET', url); x.send(); } catch (e) { results[key] = 'blocked'; }
}
function take(key, url) {
  fetch(url).then(function (r) { return r.text(); })
            .then(function (t) { results[key] = t; }, function () { results[key] = 'blocked'; });
}
function frame(key, url) {
  var f = document.createElement('iframe');
  f.onload = function () {
    try { results[key] = f.contentDocument.body.innerText; } catch (e) { results[key] = 'blocked'; }
  };
  f.src = url;
  document.body.appendChild(f);
}
read('own', 'own.txt');
read('diary', '%1');
take('diary by fetch', '%1');
read('secret', '%2');
frame('secret in a frame', '%2');
read('remote', '%3');
take('remote by fetch', '%3');
frame('remote in a frame', '%3');
frame('own in a frame', 'own.txt');
var picture = new Image();
picture.onload = picture.onerror = function () { results['remote picture'] = 'done'; };
picture.src = '%3/picture.png';
</script></body></html>)")
                .arg(QUrl::fromLocalFile(dbFile()).toString(), QUrl::fromLocalFile(secret).toString(), far)
                .toUtf8());
    f.close();

    window->LoadReportPage(page);
    EXPECT_TRUE(pageShowing("Report shown").contains("Report shown"));
    // Every read has ended once its answer is in; a frame that may not go where it was sent
    // never loads, so the frames are waited for by one of the folder's own, sent after them.
    const QStringList answers = {"own",    "diary",           "diary by fetch", "secret",
                                 "remote", "remote by fetch", "remote picture", "own in a frame"};
    QVariantMap results;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            results = js("results").toMap();
            for (const QString& a : answers)
                if (!results.contains(a))
                    return false;
            return true;
        },
        20000))
        << QStringList(results.keys()).join(", ").toStdString();
    EXPECT_EQ(results.value("own").toString(), "own words");
    for (auto r = results.cbegin(); r != results.cend(); ++r) {
        EXPECT_FALSE(r.value().toString().contains("SQLite")) << r.key().toStdString();
        EXPECT_FALSE(r.value().toString().contains("secret words")) << r.key().toStdString();
        EXPECT_FALSE(r.value().toString().contains("remote words")) << r.key().toStdString();
    }
    EXPECT_EQ(reached, 0);
}

TEST_F(Window_mainReportTest, APageThatCannotBeWrittenIsReportedAndTheLastOneStays)
{
    trigger("ViewReport");
    pageShowing("Fifteenth");
    // Something the page cannot replace stands in its place.
    ASSERT_TRUE(QFile::remove(reportFile()));
    ASSERT_TRUE(QDir().mkpath(reportFile() + "/blocked"));
    clickBar("ToItemsGroup", 0);
    EXPECT_EQ(dialogs.last().message, "The report could not be shown.");
    EXPECT_TRUE(pageShowing("Fifteenth").contains("Fifteenth"));
    EXPECT_EQ(QDir(App::PrivateTempFolder()).entryList(QDir::Files), QStringList()); // no half file
}

// A write that fails part-way, as on a full disk, is reported with the system's reason, and
// leaves nothing behind. (No web view is alive meanwhile: the limit holds for every file of the
// process, the web engine's own included.)
TEST_F(Window_mainReportTest, AFullDiskIsReportedWithTheSystemsReason)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    {
        const FileSizeLimit limit(1024);
        window->Report(dateOf(may(1)), dateOf(may(15)), false);
    }
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.last().message, "The report could not be shown.");
    EXPECT_TRUE(dialogs.last().explanation.contains(reason)) << dialogs.last().explanation.toStdString();
    EXPECT_EQ(QDir(App::PrivateTempFolder()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(window->MerReportPanel->viewerIfCreated(), nullptr);

    // A file written at once and one that is written as it is closed.
    for (const bool large : {false, true}) {
        if (large)
            addDay("2009-05-20", 5, QString(64 * 1024, QLatin1Char('n')));
        dialogs.add(home() + "/Merrowin.csv");
        {
            const FileSizeLimit limit(64);
            EXPECT_FALSE(window->ExportDataToCSV());
        }
        EXPECT_EQ(dialogs.last().message, "The CSV file could not be written.");
        EXPECT_TRUE(dialogs.last().explanation.contains(reason)) << dialogs.last().explanation.toStdString();
        EXPECT_EQ(QDir(home()).entryList({"Merrowin.csv*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(Window_mainReportTest, TheCoreDataExportGivesAFileACsvReaderReadsBack)
{
    // The shown day's unsaved notes are saved first, so they are in the file.
    QTest::keyClicks(window->NotesPage().EdfNote, "today, \"typed\"");
    ASSERT_TRUE(window->IsChange);
    const QString chosen = home() + "/Diary";
    dialogs.add(chosen);
    trigger("FileExportData");

    const auto save = dialogs.shown.first();
    EXPECT_EQ(save.kind, "save-file");
    EXPECT_EQ(save.title, "Export");
    EXPECT_EQ(save.message, "Export as csv file");
    EXPECT_FALSE(QFile::exists(chosen));
    const auto rows = readCsv(csv(chosen + ".csv"));
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 6);
    for (const QStringList& row : *rows)
        EXPECT_EQ(row.size(), rows->first().size());
    EXPECT_EQ(rows->at(1).first(), "2009-05-01");
    EXPECT_EQ(rows->at(1).last(), "First <b>bold</b> & \"quoted\"\r\nsecond line");
    EXPECT_EQ(rows->at(5).first(), Date().SQLDate());
    EXPECT_EQ(rows->at(5).last(), "today, \"typed\"");

    // The name with ".csv" added is taken: the user is asked before it is replaced.
    QFile::remove(chosen + ".csv");
    QFile taken(chosen + ".csv");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("keep me");
    taken.close();
    dialogs.shown.clear();
    dialogs.add(chosen);
    dialogs.add(QString("Cancel"));
    EXPECT_FALSE(window->ExportDataToCSV());
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown.at(1).message, "\"Diary.csv\" already exists. Do you want to replace it?");
    EXPECT_EQ(csv(chosen + ".csv"), "keep me");
    dialogs.add(chosen);
    dialogs.add(QString("Replace"));
    EXPECT_TRUE(window->ExportDataToCSV());
    EXPECT_TRUE(csv(chosen + ".csv").startsWith("Date,"));

    // A name that ends in .CSV is kept as it is.
    dialogs.add(home() + "/Upper.CSV");
    EXPECT_TRUE(window->ExportDataToCSV());
    EXPECT_TRUE(QFile::exists(home() + "/Upper.CSV"));
    EXPECT_FALSE(QFile::exists(home() + "/Upper.CSV.csv"));
}

// The real save dialog of the core data export says what it saves, beside the name it offers.
TEST_F(Window_mainReportTest, TheCoreDataExportsSaveDialogSaysWhatItSaves)
{
    Dialogs::setAnswerer(nullptr);
    const auto answering = qScopeGuard([this] { Dialogs::setAnswerer(&dialogs); });
    QString title;
    QString name;
    bool promptShown = false;
    int looks = 0;
    QTimer look;
    look.callOnTimeout([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        title = dialog->windowTitle();
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            promptShown = promptShown || (label->isVisible() && label->text() == "Export as csv file");
        if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit"))
            name = field->text();
        // The user gives up; a dialog the key leaves open would fail the test, not hang it.
        if (++looks == 1)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->reject();
    });
    look.start(20);
    EXPECT_FALSE(window->ExportDataToCSV());
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(title, "Export");
    EXPECT_EQ(name, "Merrowin.csv");
    EXPECT_TRUE(promptShown);
}

TEST_F(Window_mainReportTest, AnExportThatCannotBeWrittenIsReported)
{
    dialogs.add(home() + "/no such folder/Merrowin.csv");
    EXPECT_FALSE(window->ExportDataToCSV());
    EXPECT_EQ(dialogs.last().message, "The CSV file could not be written.");
    EXPECT_TRUE(dialogs.last().explanation.contains("no such folder"));
    EXPECT_FALSE(QDir(home() + "/no such folder").exists());

    dialogs.add(QString()); // cancelled: nothing is written, nothing said
    dialogs.shown.clear();
    EXPECT_FALSE(window->ExportDataToCSV());
    EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(Window_mainReportTest, AnEmptyDiaryHasNothingToExport)
{
    exec({"DELETE FROM Merdate"});
    trigger("FileExportData");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "There is no data to export. Please enter at least one record first.");
}

} // namespace
