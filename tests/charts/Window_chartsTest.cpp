#include "ChartsFixture.h"
#include "LockWaits.h"
#include "MalformedDayDiary.h"
#include "PdfTools.h"
#include "ReadFault.h"
#include "ScreenRun.h"
#include "TabWalk.h"
#include "UnopenedDiary.h"
#include "WebViews.h"

#include "app/App.h"
#include "app/MenuBar_main.h"
#include "app/ToolbarDelegate.h"
#include "app/Window_main.h"
#include "charts/ChartDateRules.h"
#include "charts/ChartsShared.h"
#include "charts/ChartsWebView.h"
#include "charts/SmallArrow.h"
#include "charts/Window_alert.h"
#include "charts/Window_charts.h"
#include "controls/OKCancelControl.h"
#include "controls/SubToolbar.h"
#include "controls/Window_DateRange.h"
#include "platform/Date.h"
#include "platform/PrinterSetup.h"
#include "platform/WindowFit.h"
#include "record/MerDate.h"
#include "report/ReportPanel.h"
#include "report/Window_progress.h"
#include "support/KestrinAssert.h"

#include <QBackingStore>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <optional>

namespace {

// The charts window with its range and rules opened up for the tests.
class ProbeCharts : public Window_charts
{
public:
    using Window_charts::EndDate;
    using Window_charts::FirstTimeShowed;
    using Window_charts::MostDaysShowed;
    using Window_charts::StartDate;

    // Shows the view with the range ending on `end` by the view's own rules.
    void open(int view, const Date& end)
    {
        ChartsShared::PopupChartsType = view;
        FirstTimeShowed = false;
        EndDate = end;
        Reset(false);
    }
    QString range() const { return StartDate.SQLDate() + QStringLiteral("..") + EndDate.SQLDate(); }
};

class WindowChartsTest : public ChartsTest
{
protected:
    void SetUp() override
    {
        ChartsTest::SetUp();
        ChartsShared::FirstTimeShowCharts = false;
        ASSERT_TRUE(ChartsShared::UpdateAnyCharts());
        window = new ProbeCharts;
        window->TimerRefresh->stop();
    }
    void TearDown() override
    {
        delete window.data();
        if (m_closeCharts)
            delete Window_charts::existing();
        ChartsShared::PopupChartsType = 0;
        GlobalFunctions::TurnOnModule = m_moduleSwitch;
        ChartsTest::TearDown();
    }

    // Runs a script in the chart page and waits for its result.
    QVariant js(const QString& script)
    {
        QVariant result;
        bool done = false;
        WebViews::page(window->ChartsViewer)->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000)) << script.toStdString();
        return result;
    }
    // Waits until the renderer has drawn the page it was given last.
    bool drawn()
    {
        return QTest::qWaitFor(
            [&] { return js(QStringLiteral("!!(window.merrowinCharts && window.merrowinCharts.ready)")).toBool(); },
            30000);
    }
    QStringList kinds() const
    {
        QStringList k;
        for (const Dialogs::Shown& s : dialogs.shown)
            k << s.kind;
        return k;
    }
    QStringList messages() const
    {
        QStringList m;
        for (const Dialogs::Shown& s : dialogs.shown)
            if (s.kind == QLatin1String("message"))
                m << s.message;
        return m;
    }

    // The main window shown in the test's window's place, and the charts window it opens on `day`
    // (null when none opened); the test deletes the charts window.
    std::unique_ptr<Window_main> mainShowingCharts(const Date& day, ProbeCharts*& charts)
    {
        delete window.data();
        auto main = std::make_unique<Window_main>();
        main->setAttribute(Qt::WA_DeleteOnClose, false);
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        main->d = day;
        main->VCharts(nullptr);
        charts = static_cast<ProbeCharts*>(Window_charts::existing());
        return main;
    }

    // The diary as a test spoils it: emptied of its days, or one that cannot be opened
    // (UnopenedDiary). A copy kept first puts it back.
    enum class Diary { Empty, Unopened };
    void keepDiary() { ASSERT_TRUE(UnopenedDiary::Keep(dbFile())); }
    void spoilDiary(Diary diary)
    {
        if (diary == Diary::Empty) {
            exec({QStringLiteral("DELETE FROM Merdate")});
            return;
        }
        ASSERT_TRUE(UnopenedDiary::Spoil(dbFile()));
    }
    void restoreDiary() { ASSERT_TRUE(UnopenedDiary::Restore(dbFile())); }
    QStringList told() const { return UnopenedDiary::Told(dialogs.shown); }

    // What the charts show: the view, its title and checked item, the range with its texts, and
    // the chart page on file.
    static QStringList shownBy(ProbeCharts* charts)
    {
        QString checked;
        for (const QAction* item : charts->BbnTitle->menu()->actions())
            if (item->isChecked())
                checked += item->text();
        const QString page = GlobalFunctions::SupportFolder() + "/Charts/popcharts.html";
        return {QString::number(ChartsShared::PopupChartsType),
                charts->BbnTitle->text(),
                checked,
                charts->range(),
                charts->SttStartDate->text(),
                charts->SttEndDate->text(),
                charts->BbtStart->text(),
                charts->BbtEnd->text(),
                charts->SttStatus->text(),
                charts->BbtStart->isVisibleTo(charts) ? "navigation bar" : "free-range controls",
                QFileInfo::exists(page) ? "page on file" : "no page"};
    }

    // An action of the user, run from where it starts (set while the diary is whole) on a diary
    // spoilt just before: what it tells on each diary.
    struct Action
    {
        const char* name;
        std::function<void()> from;
        std::function<void()> act;
        QVariantList answers;
        QStringList asked; // the dialogs before the diary is read
        QStringList empty; // then told on an empty diary
        const char* place; // named on a diary that cannot be opened
    };
    void expectToldOnce(const QList<Action>& actions)
    {
        for (const Action& a : actions) {
            for (const Diary diary : {Diary::Empty, Diary::Unopened}) {
                SCOPED_TRACE(std::string(a.name) +
                             (diary == Diary::Empty ? ", an empty diary" : ", a diary that cannot be opened"));
                restoreDiary();
                a.from();
                spoilDiary(diary);
                dialogs.shown.clear();
                dialogs.answers = a.answers;
                a.act();
                const QStringList unopened{QStringLiteral("unable to open database file (%1)").arg(a.place)};
                EXPECT_EQ(told(), a.asked + (diary == Diary::Empty ? a.empty : unopened));
                dialogs.answers.clear();
            }
        }
        restoreDiary();
    }

    // The fixture's diary, and the main window with the module switch as given (off as the
    // program runs) showing the charts on 6 February 2021; the charts window is closed at the end.
    std::unique_ptr<Window_main> mainShowingTheDiarysCharts(ProbeCharts*& charts, bool modules = false)
    {
        GlobalFunctions::TurnOnModule = modules;
        fixtureDiary();
        auto main = mainShowingCharts(Date(2021, 2, 6), charts);
        m_closeCharts = true;
        return main;
    }

    QPointer<ProbeCharts> window;

private:
    bool m_moduleSwitch = GlobalFunctions::TurnOnModule;
    bool m_closeCharts = false;
};

TEST_F(WindowChartsTest, RendererDrawsBothChartsAndPenOpensTheDaysNotes)
{
    fixtureDiary();
    window->resize(1000, 600);
    window->show();
    window->open(0, Date(2021, 2, 6));
    EXPECT_EQ(window->range(), "2021-01-24..2021-02-06");
    ASSERT_TRUE(drawn());
    const QJsonObject state =
        QJsonDocument::fromJson(js(QStringLiteral("JSON.stringify(window.merrowinCharts)")).toString().toUtf8())
            .object();
    EXPECT_TRUE(state.value("error").isNull()) << state.value("error").toString().toStdString();
    const QJsonArray charts = state.value("charts").toArray();
    ASSERT_EQ(charts.size(), 2);
    const struct
    {
        int chart, series;
        const char* name;
        int points, values;
    } expected[] = {{0, 0, "Your Mood", 14, 4}, // 30 January is not rated: a gap, as a day without a record
                    {0, 1, "How You Coped", 14, 4},
                    {0, 2, "Exercise", 14, 4},
                    {1, 0, "Sleep Quality", 14, 4},
                    {1, 1, "Sleep Hours", 14, 3}};
    for (const auto& e : expected) {
        const QJsonObject s = charts.at(e.chart).toObject().value("series").toArray().at(e.series).toObject();
        EXPECT_EQ(s.value("name").toString(), e.name);
        EXPECT_EQ(s.value("points").toInt(), e.points) << e.name;
        EXPECT_EQ(s.value("values").toInt(), e.values) << e.name;
    }
    EXPECT_GT(charts.at(0).toObject().value("plotWidth").toInt(), 300);

    // The pen of 28 January (the fifth column) opens that day's notes.
    EXPECT_EQ(js(QStringLiteral("$('#pen5').css('visibility')")).toString(), "visible");
    EXPECT_EQ(js(QStringLiteral("$('#pen6').css('visibility')")).toString(), "hidden");
    const QVariantList pen = js(QStringLiteral("var r = document.getElementById('pen5').getBoundingClientRect();"
                                               "[Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]"))
                                 .toList();
    ASSERT_EQ(pen.size(), 2);
    QWidget* surface = WebViews::surface(window->ChartsViewer);
    ASSERT_TRUE(surface);
    const QPoint at(pen.at(0).toInt(), pen.at(1).toInt());
    QTest::mouseMove(surface, at);
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return js(QStringLiteral("$('#pdialog').is(':visible')")).toBool(); }, 5000));
    EXPECT_EQ(js(QStringLiteral("$('#pd_content').text()")).toString(),
              QStringLiteral("Notes for 1/28/21Said \"hi\" & <left>Caf\u00e9 na\u00efveback\\slashend"));

    // The page reads the files of its folder and nothing else, and cannot be led away from it.
    const QString outside = home() + "/outside.txt";
    QFile secret(outside);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    const QString read = QStringLiteral("var r = new XMLHttpRequest(); try { r.open('GET', '%1', false); r.send();"
                                        " r.responseText } catch (e) { 'blocked' }");
    EXPECT_NE(js(read.arg(QUrl::fromLocalFile(outside).toString())).toString(), "secret");
    EXPECT_TRUE(js(read.arg("popmaincharts.xml")).toString().startsWith("<anychart>"));
    const QUrl page = window->ChartsViewer->url();
    QSignalSpy refused(window->ChartsViewer, &ChartsWebView::navigationRefused);
    for (const QUrl& away : {QUrl::fromLocalFile(outside), QUrl(QStringLiteral("https://example.com/"))}) {
        const qsizetype before = refused.size();
        js(QStringLiteral("location.href = '%1'").arg(away.toString()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return refused.size() > before; }, 10000)) << away.toString().toStdString();
        EXPECT_EQ(refused.last().at(0).toUrl(), away);
        EXPECT_EQ(window->ChartsViewer->url(), page);
    }
}

TEST_F(WindowChartsTest, ViewsSetRangeTitleAndControls)
{
    fixtureDiary();
    // The first range of a new window already knows how many days the width will let it show.
    EXPECT_EQ(window->MostDaysShowed,
              ChartDateRules::WidthRule(QGuiApplication::primaryScreen()->geometry().width()).mostDays);
    window->MostDaysShowed = 31;
    const struct
    {
        int view;
        Date end;
        const char *range, *title;
    } cases[] = {
        {0, Date(2021, 2, 6), "2021-01-24..2021-02-06", "2 Week Charts"},
        {1, Date(2021, 1, 31), "2021-01-04..2021-01-31", "4 Week Charts"},
        {2, Date(2024, 2, 10), "2024-02-01..2024-02-29", "1 Calendar Month Charts"},
        {3, Date(2024, 1, 15), "2023-11-01..2024-01-31", "3 Calendar Months (Overview)"},
        {4, Date(2024, 5, 15), "2023-12-01..2024-05-31", "6 Calendar Months (Overview)"},
        {5, Date(2030, 1, 1), "2021-01-28..2021-02-06", "All Data (Overview)"},
        {6, Date(2021, 2, 6), "2021-01-28..2021-02-06", "Free Range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        dialogs.shown.clear();
        window->open(c.view, c.end);
        if (c.view == 2 || c.view == 3 || c.view == 4) { // no diary days there: the range moves to end today
            EXPECT_EQ(messages().value(0), "No data in the range you set can be found.");
            EXPECT_EQ(window->BbtEnd->text(), Date().LongDate());
        } else {
            EXPECT_EQ(window->range(), c.range);
        }
        EXPECT_EQ(window->BbnTitle->text(), c.title);
        EXPECT_EQ(window->BbtFirst->isVisibleTo(window), c.view != 6);
        EXPECT_EQ(window->ArrBackED->isVisibleTo(window), c.view == 6);
        EXPECT_EQ(window->SttStatus->isVisibleTo(window), c.view == 6);
        // The title menu marks the view shown, and only that one.
        const QList<QAction*> items = window->BbnTitle->menu()->actions();
        ASSERT_EQ(items.size(), 7);
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ(items.at(i)->isChecked(), i == c.view) << items.at(i)->text().toStdString();
    }
    // Resizing keeps the title centred and the controls at their edges.
    window->resize(1000, 600);
    EXPECT_EQ(window->BbnTitle->x(), (1000 - window->BbnTitle->width()) / 2);
    EXPECT_EQ(window->width() - window->BtnClose->geometry().right(), 850 - 715 - 120 + 1);
    EXPECT_EQ(window->height() - window->BtnClose->y(), 528 - 479);
    EXPECT_EQ(window->ChartsViewer->size(), QSize(818 + 150, 403 + 72));
    EXPECT_EQ(window->SttEndDate->x(), 631 + 150);

    // The free range moves its end onto the last recorded day and says how many days it shows.
    EXPECT_EQ(window->SttStatus->text(), "5 days (up to 31 days can be shown)");
    EXPECT_EQ(window->SttEndDate->text(), Date(2021, 2, 6).LongDate());

    // Picking a view from the title menu keeps the end of the range shown so far.
    window->open(2, Date(2021, 1, 15));
    EXPECT_EQ(window->range(), "2021-01-01..2021-01-31");
    QMenu* menu = window->BbnTitle->menu();
    ASSERT_TRUE(menu);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(ChartsShared::PopupChartsType, 1);
    EXPECT_EQ(window->range(), "2021-01-04..2021-01-31");
    EXPECT_EQ(window->BbnTitle->text(), "4 Week Charts");
    EXPECT_TRUE(menu->actions().at(1)->isChecked());
}

TEST_F(WindowChartsTest, NavigationBarMovesByPeriodsAndRefusesEmptyRanges)
{
    fixtureDiary();
    window->show();
    window->open(0, Date(2021, 2, 6));
    const auto click = [&](QToolButton* b) {
        dialogs.shown.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        return messages().value(0);
    };
    EXPECT_EQ(click(window->BbtFore), "Sorry, no data could be found in the range.");
    EXPECT_EQ(window->range(), "2021-01-24..2021-02-06");
    EXPECT_EQ(click(window->BbtBack), "Sorry, no data could be found in the range.");
    EXPECT_EQ(window->range(), "2021-01-24..2021-02-06");
    EXPECT_EQ(click(window->BbtFirst), "");
    EXPECT_EQ(window->range(), "2021-01-28..2021-02-10");
    EXPECT_EQ(window->BbtStart->text(), Date(2021, 1, 28).LongDate());
    EXPECT_EQ(window->BbtEnd->text(), Date(2021, 2, 10).LongDate());
    EXPECT_EQ(click(window->BbtFirst), "You are already viewing the first record.");
    EXPECT_EQ(click(window->BbtLast), "");
    EXPECT_EQ(window->range(), "2021-01-24..2021-02-06");
    EXPECT_EQ(click(window->BbtLast), "You are already viewing the last record.");

    // A period picked in the calendar; a pick in the month already shown changes nothing.
    window->open(2, Date(2021, 1, 10));
    EXPECT_EQ(window->range(), "2021-01-01..2021-01-31");
    dialogs.add(QVariant::fromValue(QDate(2021, 2, 17)));
    EXPECT_EQ(click(window->BbtStart), "");
    EXPECT_EQ(window->range(), "2021-02-01..2021-02-28");
    dialogs.add(QVariant::fromValue(QDate(2021, 2, 3)));
    EXPECT_EQ(click(window->BbtEnd), "");
    EXPECT_EQ(window->range(), "2021-02-01..2021-02-28");
    dialogs.add(QVariant::fromValue(QDate(2021, 5, 3)));
    EXPECT_EQ(click(window->BbtEnd),
              "You are already viewing the first record or no data could be found in the range.");
    EXPECT_EQ(window->range(), "2021-02-01..2021-02-28");
    EXPECT_EQ(click(window->BbtBack), "");
    EXPECT_EQ(window->range(), "2021-01-01..2021-01-31");

    // All data: every move towards an end already shown is refused.
    window->open(5, Date());
    for (QToolButton* b : {window->BbtFirst, window->BbtBack, window->BbtStart})
        EXPECT_EQ(click(b), "You are already viewing the first record.");
    for (QToolButton* b : {window->BbtLast, window->BbtFore, window->BbtEnd})
        EXPECT_EQ(click(b), "You are already viewing the last record.");
    EXPECT_EQ(window->range(), "2021-01-28..2021-02-06");
}

TEST_F(WindowChartsTest, FreeRangeControlsMoveBetweenRecordedDays)
{
    fixtureDiary();
    window->show();
    window->MostDaysShowed = 31;
    window->open(6, Date(2021, 2, 6));
    ASSERT_EQ(window->range(), "2021-01-28..2021-02-06");
    const auto press = [&](QWidget* control) {
        dialogs.shown.clear();
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
        return messages().value(0);
    };
    EXPECT_EQ(press(window->ArrBack), "You are already viewing the first record.");
    EXPECT_EQ(press(window->ArrForwardED), "You are already viewing the last record.");
    EXPECT_EQ(press(window->ArrForward), "");
    EXPECT_EQ(window->range(), "2021-01-30..2021-02-06");
    EXPECT_EQ(window->SttStartDate->text(), Date(2021, 1, 30).LongDate());
    EXPECT_EQ(press(window->ArrBackED), "");
    EXPECT_EQ(window->range(), "2021-01-30..2021-02-01");
    EXPECT_EQ(window->SttStatus->text(), "3 days (up to 31 days can be shown)");

    // Today lies after every recorded day: the end stays on the last one, with a notice; the
    // start has nothing to move to.
    EXPECT_EQ(press(window->PushTodayED), "Data for the date you selected is unavailable.");
    EXPECT_EQ(window->range(), "2021-01-30..2021-02-06");
    EXPECT_EQ(press(window->PbnToday), "There is no data to review for the date you selected.");
    EXPECT_EQ(window->range(), "2021-01-30..2021-02-06");

    // An end picked before the start collapses the range onto that day when it is recorded.
    dialogs.add(QVariant::fromValue(QDate(2021, 1, 28)));
    EXPECT_EQ(press(window->PushButtonED), "");
    EXPECT_EQ(window->range(), "2021-01-28..2021-01-28");
    EXPECT_EQ(press(window->ArrForward),
              "You have reached the last day in the date range you set. Please change the date on the right first.");
    EXPECT_EQ(press(window->ArrBackED), "You are already viewing the first record.");

    // A start picked far back: the end is pulled in to the days the window can show.
    window->MostDaysShowed = 3;
    dialogs.add(QVariant::fromValue(QDate(2021, 2, 6)));
    EXPECT_EQ(press(window->PushButtonED), "");
    EXPECT_EQ(window->range(), "2021-01-31..2021-02-06");
    dialogs.add(QVariant::fromValue(QDate(2021, 1, 1)));
    EXPECT_EQ(press(window->PbnCalendar), "Data for the date you selected is unavailable.");
    EXPECT_EQ(window->range(), "2021-01-28..2021-01-31");
    EXPECT_EQ(window->SttEndDate->text(), Date(2021, 1, 31).LongDate());
    EXPECT_EQ(window->SttStatus->text(), "3 days (up to 3 days can be shown)");
}

TEST_F(WindowChartsTest, ChartsFollowTheWindowHeight)
{
    fixtureDiary();
    window->setMinimumHeight(300); // lower than users can make it, to see the page scroll
    window->resize(1000, 600);
    window->show();
    window->open(0, Date(2021, 2, 6));
    ASSERT_TRUE(drawn());
    const auto number = [&](const char* script) { return js(QLatin1String(script)).toDouble(); };
    QList<double> charts;
    for (const int height : {600, 800, 300, 600}) {
        SCOPED_TRACE(height);
        window->resize(1000, height);
        // The renderer says for which window size it laid the page out last.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return js(QStringLiteral("merrowinCharts.size === innerWidth + 'x' + innerHeight && "
                                         "innerHeight === %1")
                              .arg(window->ChartsViewer->height()))
                    .toBool();
            },
            10000));
        charts << number("$('.merrowin-view').toArray().reduce(function (s, v) { return s + v.offsetHeight; }, 0)");
        const double view = window->ChartsViewer->height();
        js(QStringLiteral("window.scrollTo(0, 100000)"));
        const double bottom = number("document.getElementById('chart_wrapper').getBoundingClientRect().bottom");
        if (height >= 600) {
            // The page fills the window to its foot, without a blank band and without scrolling.
            EXPECT_EQ(number("pageYOffset"), 0);
            EXPECT_NEAR(bottom, view, 2);
        } else {
            // Too low for the charts: they keep a readable height and the page scrolls down to
            // the day table.
            EXPECT_GE(number("Math.min.apply(null, $('.merrowin-view').map(function () { return this.offsetHeight; })"
                             ".get())"),
                      80);
            EXPECT_GT(number("pageYOffset"), 0);
            EXPECT_NEAR(bottom, view, 2);
            EXPECT_LE(number("document.getElementById('tools').getBoundingClientRect().bottom"), view);
        }
    }
    // Taller by 200: the charts take all of it; back to the first height, they are as they were.
    EXPECT_EQ(charts.at(1) - charts.at(0), 200);
    EXPECT_EQ(charts.at(3), charts.at(0));
    EXPECT_EQ(number("pageYOffset"), 0);
}

TEST_F(WindowChartsTest, AllDataMonthRowStandsUnderItsDaysWithCaptionsThatFit)
{
    window->resize(1000, 600);
    window->show();
    const struct
    {
        QDate first, last;
        const char* mode;
        QStringList captions;
    } cases[] = {
        {{2021, 3, 15}, {2021, 5, 20}, "months", {"March 2021", "April 2021", "May 2021"}},
        // Two years: the months are too narrow for their captions; the fortnight of 2023 too
        // narrow for its year.
        {{2021, 1, 15}, {2023, 1, 14}, "years", {"2021", "2022"}},
        {{2001, 1, 15},
         {2021, 1, 14},
         "years",
         [] {
             QStringList years;
             for (int y = 2001; y <= 2020; ++y)
                 years << QString::number(y);
             return years;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toString(Qt::ISODate).toStdString());
        exec({QStringLiteral("DELETE FROM Merdate")});
        beginBatch();
        day(c.first.toString(Qt::ISODate));
        day(c.last.toString(Qt::ISODate));
        endBatch();
        js(QStringLiteral("window.merrowinCharts && (window.merrowinCharts.ready = false)"));
        window->open(5, Date());
        ASSERT_TRUE(drawn());
        const QJsonObject state =
            QJsonDocument::fromJson(js(QStringLiteral("JSON.stringify(window.merrowinCharts)")).toString().toUtf8())
                .object();
        const QJsonObject months = state.value("months").toObject();
        EXPECT_EQ(months.value("mode").toString(), c.mode);
        QStringList shown;
        for (const QJsonValue& v : months.value("captions").toArray()) {
            const QJsonObject caption = v.toObject();
            shown << caption.value("text").toString();
            EXPECT_LE(caption.value("need").toDouble(), caption.value("room").toDouble())
                << caption.value("text").toString().toStdString();
        }
        EXPECT_EQ(shown, c.captions);

        // Each month's cell begins where the plot draws its first day, and the plot's days fill
        // the month row.
        const QVariantList cells =
            js(QStringLiteral("$('#months td').map(function () {"
                              "  var r = this.getBoundingClientRect(); return [[r.left, r.width]];"
                              "}).get()"))
                .toList();
        const QJsonObject plot = state.value("charts").toArray().at(0).toObject();
        const double dayLeft = plot.value("dayLeft").toDouble();
        const double dayWidth = plot.value("dayWidth").toDouble();
        QDate month(c.first.year(), c.first.month(), 1);
        ASSERT_EQ(cells.size(), (c.last.year() - c.first.year()) * 12 + c.last.month() - c.first.month() + 1);
        const double rowWidth = js(QStringLiteral("$('#months')[0].getBoundingClientRect().width")).toDouble();
        EXPECT_NEAR(dayWidth * (c.first.daysTo(c.last) + 1), rowWidth, 1);
        for (const QVariant& cell : cells) {
            const double left = cell.toList().value(0).toDouble();
            const double width = cell.toList().value(1).toDouble();
            const qint64 d = std::max<qint64>(0, c.first.daysTo(month));
            EXPECT_NEAR(left, dayLeft + d * dayWidth, 1) << month.toString(Qt::ISODate).toStdString();
            EXPECT_GT(width, 0) << month.toString(Qt::ISODate).toStdString();
            month = month.addMonths(1);
        }
    }
}

TEST_F(WindowChartsTest, LongestDatesShowWholeInTheRangeControls)
{
    // Wednesdays in September and December give the longest dates.
    beginBatch();
    for (const char* d : {"2023-09-13", "2023-09-27", "2020-12-02", "2020-12-16"})
        day(QLatin1String(d));
    endBatch();
    window->show();
    window->MostDaysShowed = 31;
    const struct
    {
        int view;
        Date end;
        QList<QWidget*> controls;
    } cases[] = {
        {6, Date(2023, 9, 27), {window->SttStartDate, window->SttEndDate}},
        {6, Date(2020, 12, 16), {window->SttStartDate, window->SttEndDate}},
        {0, Date(2023, 9, 27), {window->BbtStart, window->BbtEnd}},
        {0, Date(2020, 12, 16), {window->BbtStart, window->BbtEnd}},
    };
    for (const auto& c : cases) {
        window->open(c.view, c.end);
        for (QWidget* w : c.controls) {
            const QString text = w->property("text").toString();
            SCOPED_TRACE(text.toStdString());
            ASSERT_TRUE(text.startsWith("Wednesday") || text.startsWith("Thursday"));
            EXPECT_LE(w->sizeHint().width(), w->width());
            EXPECT_LE(w->fontMetrics().horizontalAdvance(text), w->contentsRect().width());
        }
    }
    // The controls stay clear of their neighbours at the design width.
    window->resize(850, 528);
    const QList<QPair<QWidget*, QWidget*>> neighbours = {
        {window->ArrBack, window->SttStartDate}, {window->SttStartDate, window->ArrForward},
        {window->ArrBackED, window->SttEndDate}, {window->SttEndDate, window->ArrForwardED},
        {window->BbtBack, window->BbtStart},     {window->BbtStart, window->BbnTitle},
        {window->BbnTitle, window->BbtEnd},      {window->BbtEnd, window->BbtFore}};
    for (const auto& [left, right] : neighbours)
        EXPECT_LT(left->geometry().right(), right->geometry().left())
            << left->metaObject()->className() << " " << left->geometry().right() << " / " << right->geometry().left();
}

TEST_F(WindowChartsTest, AlertShowsOncePerRunAndCanBeTurnedOff)
{
    fixtureDiary();
    const QString marker = supportPath() + "/ShowChartsAlert";
    ChartsShared::FirstTimeShowCharts = true;
    window->open(0, Date(2021, 2, 6));
    window->show();
    window->TimerRefresh->start();
    ASSERT_TRUE(QTest::qWaitFor([] { return Window_alert::existing() != nullptr; }, 10000));
    EXPECT_FALSE(ChartsShared::FirstTimeShowCharts);
    Window_alert* alert = Window_alert::existing();
    EXPECT_EQ(alert->windowTitle(), "Merrowin Alert");
    EXPECT_TRUE(alert->Message->text().startsWith("If the Charts have not displayed then please close "));
    EXPECT_TRUE(alert->Message->text().contains("\n\nIf the Charts still do not display after you restart"));
    QTest::mouseClick(alert->Option, Qt::LeftButton, {}, QPoint(8, 10));
    ASSERT_TRUE(alert->Option->isChecked());
    QTest::mouseClick(alert->OKButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return Window_alert::existing() == nullptr; }, 10000));
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "true");

    // Never while the marker exists (a new run, so the alert would be due again): once the refresh
    // timer has run, no alert is on its way.
    delete window.data();
    window = new ProbeCharts;
    ChartsShared::FirstTimeShowCharts = true;
    window->show();
    window->TimerRefresh->start();
    ASSERT_TRUE(QTest::qWaitFor([] { return !ChartsShared::FirstTimeShowCharts; }, 10000));
    EXPECT_EQ(window->findChild<QTimer*>(QStringLiteral("AlertDelay")), nullptr);
    EXPECT_EQ(Window_alert::existing(), nullptr);
}

// Over a diary with rows whose stored day is no day, the range controls land on good days as if
// the bad rows were not there: "garbage" sorts after every day, " 2026-11-30", "" and NULL before
// them, and none of them is told or read as a day.
TEST_F(WindowChartsTest, RangeControlsPassOverStoredDaysThatAreNotDays)
{
    ASSERT_TRUE(MalformedDayDiary::write(dbFile()));
    KestrinAssert::setQuitHandler([](int) {});
    window->show();
    window->MostDaysShowed = 31;
    const auto click = [&](QWidget* control) {
        dialogs.shown.clear();
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
        return messages();
    };
    const QStringList none;

    // All data runs from the first good day to the last.
    dialogs.shown.clear();
    window->open(5, Date());
    EXPECT_EQ(messages(), none);
    EXPECT_EQ(window->range(), "2024-02-29..2026-11-30");
    EXPECT_EQ(click(window->BbtFirst), QStringList{"You are already viewing the first record."});
    EXPECT_EQ(click(window->BbtLast), QStringList{"You are already viewing the last record."});

    // A month: First and Last go to the months of the first and the last good day.
    window->open(2, Date(2026, 1, 10));
    EXPECT_EQ(click(window->BbtFirst), none);
    EXPECT_EQ(window->range(), "2024-02-01..2024-02-29");
    EXPECT_EQ(click(window->BbtLast), none);
    EXPECT_EQ(window->range(), "2026-11-01..2026-11-30");

    // The free range starts on the first good day and moves between good days only.
    dialogs.shown.clear();
    window->open(6, Date(2026, 11, 30));
    EXPECT_EQ(messages(), none);
    EXPECT_EQ(window->range(), "2024-02-29..2026-11-30");
    EXPECT_EQ(window->SttStatus->text(), "5 days (up to 31 days can be shown)");
    const QString first = "You are already viewing the first record.";
    const QString last = "You are already viewing the last record.";
    const struct
    {
        QWidget* control;
        QDate picked; // the calendar's answer, when the control opens it
        const char* range;
        QString message;
    } walk[] = {
        {window->ArrBack, {}, "2024-02-29..2026-11-30", first},
        {window->ArrForwardED, {}, "2024-02-29..2026-11-30", last},
        {window->ArrForward, {}, "2024-03-01..2026-11-30", ""},
        {window->ArrForward, {}, "2026-01-05..2026-11-30", ""},
        {window->ArrBack, {}, "2024-03-01..2026-11-30", ""},
        {window->ArrBack, {}, "2024-02-29..2026-11-30", ""},
        {window->ArrBackED, {}, "2024-02-29..2026-11-03", ""},
        {window->ArrForwardED, {}, "2024-02-29..2026-11-30", ""},
        {window->PbnCalendar, QDate(2024, 2, 1), "2024-02-29..2026-11-30",
         "Data for the date you selected is unavailable."},
        {window->PbnToday, {}, "2024-02-29..2026-11-30", "There is no data to review for the date you selected."},
    };
    int n = 0;
    for (const auto& step : walk) {
        SCOPED_TRACE("step " + std::to_string(++n) + " to " + step.range);
        if (step.picked.isValid())
            dialogs.add(QVariant::fromValue(step.picked));
        EXPECT_EQ(click(step.control), step.message.isEmpty() ? none : QStringList{step.message});
        EXPECT_EQ(window->range(), step.range);
    }
    KestrinAssert::setQuitHandler(nullptr);
}

TEST_F(WindowChartsTest, PrintAndExportGiveTheChartsDocumentOfTheShownRange)
{
    fixtureDiary();
    const auto previousOpen = App::OpenUrl;
    QStringList opened;
    App::OpenUrl = [&opened](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    };
    window->show();
    window->open(0, Date(2021, 2, 6));
    ASSERT_EQ(window->range(), "2021-01-24..2021-02-06");

    // Export: the save dialog, then the written file opens; the progress sheet has gone.
    const QString pdf = QDir(home()).filePath(QStringLiteral("MerrowinCharts.pdf"));
    dialogs.shown.clear();
    dialogs.add(pdf);
    QTest::mouseClick(window->BtnExport, Qt::LeftButton);
    EXPECT_EQ(kinds(), QStringList{"save-file"});
    EXPECT_EQ(dialogs.shown.at(0).title, "Export");
    EXPECT_EQ(opened, QStringList{pdf});
    EXPECT_FALSE(Window_progress::IsShowing());
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(PdfTools::info(pdf).value("Pages"), "4");
    EXPECT_TRUE(PdfTools::text(pdf, 1).contains("Diary Records from 1/28/21 to 2/6/21"));

    // A name typed without ".pdf" gets it; a file of that fuller name, about which the save
    // dialog asked nothing, is replaced only when the user says so.
    const struct
    {
        const char *typed, *written;
        QVariant replace; // the answer to the question; none when none is asked
    } names[] = {{"typed", "typed.pdf", {}},
                 {"Charts.PDF", "Charts.PDF", {}},
                 {"charts.v2", "charts.v2.pdf", {}},
                 {"typed", "typed.pdf", QStringLiteral("Don't Replace")},
                 {"typed", "typed.pdf", QStringLiteral("Replace")}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.typed);
        const QString written = QDir(home()).filePath(QLatin1String(n.written));
        if (n.replace.isValid()) {
            ASSERT_TRUE(QFile::resize(written, 100)); // what the user may keep
        }
        opened.clear();
        dialogs.shown.clear();
        dialogs.add(QDir(home()).filePath(QLatin1String(n.typed)));
        if (n.replace.isValid())
            dialogs.add(n.replace);
        QTest::mouseClick(window->BtnExport, Qt::LeftButton);
        const bool kept = n.replace == QStringLiteral("Don't Replace");
        EXPECT_EQ(kinds(), n.replace.isValid() ? QStringList({"save-file", "message"}) : QStringList{"save-file"});
        if (n.replace.isValid()) {
            EXPECT_EQ(dialogs.shown.at(1).message, "\"typed.pdf\" already exists. Do you want to replace it?");
            EXPECT_EQ(dialogs.shown.at(1).buttons, (QStringList{"Replace", "Don't Replace"}));
        }
        EXPECT_EQ(opened, kept ? QStringList() : QStringList{written});
        EXPECT_EQ(QFileInfo(written).size() == 100, kept);
        if (!kept) {
            EXPECT_EQ(PdfTools::info(written).value("Pages"), "4");
        }
        if (QLatin1String(n.typed) != QLatin1String(n.written)) {
            EXPECT_FALSE(QFileInfo::exists(QDir(home()).filePath(QLatin1String(n.typed))));
        }
    }

    // Print, two copies to a PDF file: two whole documents, one after the other.
    const QString printed = QDir(home()).filePath(QStringLiteral("printed.pdf"));
    dialogs.shown.clear();
    dialogs.add(true);
    dialogs.add(QVariantMap{{"file", printed}, {"copies", 2}});
    QTest::mouseClick(window->BtnPrint, Qt::LeftButton);
    EXPECT_EQ(kinds(), (QStringList{"page-setup", "print"}));
    EXPECT_EQ(PdfTools::info(printed).value("Pages"), "8");
    for (int page : {1, 5}) {
        const QString text = PdfTools::text(printed, page);
        EXPECT_TRUE(text.contains("Printed: ")) << page;
        EXPECT_TRUE(text.contains("Page 1")) << page;
        EXPECT_TRUE(text.contains("N.B. Data was not recorded on 1/29/21 or from 2/2/21 to 2/5/21.")) << page;
    }
    EXPECT_TRUE(PdfTools::text(printed, 8).contains("Page 4"));
    App::OpenUrl = previousOpen;
}

// A print or an export whose days or items' lists cannot be read is told once and makes nothing:
// never a document without its days or without its tables' rows.
TEST_F(WindowChartsTest, APrintWhoseDiaryCannotBeReadIsToldAndPrintsNothing)
{
    fixtureDiary();
    window->show();
    window->open(0, Date(2021, 2, 6));
    const QString printed = QDir(home()).filePath(QStringLiteral("printed.pdf"));
    const struct
    {
        const char* table;
        const char* column;
    } reads[] = {{"Merdate", "intFelt"}, {"RecordItemDefine", "Caption"}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.table);
        dialogs.shown.clear();
        dialogs.add(true);
        dialogs.add(QVariantMap{{"file", printed}, {"copies", 2}});
        {
            const ReadFault refused(QLatin1String(r.table), QLatin1String(r.column));
            QTest::mouseClick(window->BtnPrint, Qt::LeftButton);
            EXPECT_TRUE(refused.happened());
        }
        EXPECT_EQ(messages(), QStringList{"The charts were not printed."});
        EXPECT_EQ(kinds(), QStringList{"message"});
        EXPECT_FALSE(QFileInfo::exists(printed));
        dialogs.answers.clear();

        // The export the same: no file.
        const QString exported = QDir(home()).filePath(QStringLiteral("exported.pdf"));
        dialogs.shown.clear();
        dialogs.add(exported);
        {
            const ReadFault refused(QLatin1String(r.table), QLatin1String(r.column));
            QTest::mouseClick(window->BtnExport, Qt::LeftButton);
            EXPECT_TRUE(refused.happened());
        }
        EXPECT_EQ(messages(), QStringList{"The charts were not exported."});
        EXPECT_FALSE(QFileInfo::exists(exported));
        EXPECT_FALSE(Window_progress::IsShowing());
        dialogs.answers.clear();
    }
    // Read whole, the same print is made.
    dialogs.shown.clear();
    dialogs.add(true);
    dialogs.add(QVariantMap{{"file", printed}, {"copies", 1}});
    QTest::mouseClick(window->BtnPrint, Qt::LeftButton);
    EXPECT_EQ(kinds(), (QStringList{"page-setup", "print"}));
    EXPECT_EQ(PdfTools::info(printed).value("Pages"), "4");
    EXPECT_TRUE(PdfTools::text(printed, 1).contains("Printed: "));
}

// View Report draws the report's first day on the sub-toolbar, not only stores it: the bar on
// screen comes to show what the bar draws now.
TEST_F(WindowChartsTest, TheReportPagesBarDrawsTheFirstReportedDay)
{
    const auto moduleSwitch = qScopeGuard([on = GlobalFunctions::TurnOnModule] { GlobalFunctions::TurnOnModule = on; });
    GlobalFunctions::TurnOnModule = false; // as the program runs
    fixtureDiary();
    ProbeCharts* charts = nullptr;
    const std::unique_ptr<Window_main> main = mainShowingCharts(Date(2021, 1, 31), charts);
    ASSERT_TRUE(charts);
    ASSERT_EQ(charts->range(), "2021-01-01..2021-01-31");

    QTest::mouseClick(charts->BtnReport, Qt::LeftButton);
    ASSERT_EQ(main->MerPanel->currentIndex(), 2);
    ASSERT_EQ(main->SubBar->FromDateText(), Date(2021, 1, 28).LongDate());
    const auto* onScreen = dynamic_cast<const QImage*>(main->backingStore()->paintDevice());
    ASSERT_TRUE(onScreen);
    const QRect bar(main->SubBar->mapTo(main.get(), QPoint(0, 0)), main->SubBar->size());
    const auto drawnNow = [&] { return main->SubBar->grab().toImage().convertToFormat(onScreen->format()); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen->copy(bar) == drawnNow(); }, 5000));
    delete charts;
}

// View Report over a diary that has lost every day since the charts were drawn: the user is told,
// the page stays, and the charts' range still gets its report, with no day in it.
TEST_F(WindowChartsTest, ViewReportOverADiaryWithoutDaysStillMakesTheRangesReport)
{
    const auto moduleSwitch = qScopeGuard([on = GlobalFunctions::TurnOnModule] { GlobalFunctions::TurnOnModule = on; });
    GlobalFunctions::TurnOnModule = false; // as the program runs
    fixtureDiary();
    ProbeCharts* charts = nullptr;
    const std::unique_ptr<Window_main> main = mainShowingCharts(Date(2021, 1, 31), charts);
    ASSERT_TRUE(charts);
    ASSERT_EQ(charts->range(), "2021-01-01..2021-01-31");
    const int page = main->MerPanel->currentIndex();
    spoilDiary(Diary::Empty);
    dialogs.shown.clear();

    QTest::mouseClick(charts->BtnReport, Qt::LeftButton);
    EXPECT_EQ(told(), QStringList({"Please enter at least one record to view the report."}));
    EXPECT_EQ(main->MerPanel->currentIndex(), page);
    ASSERT_EQ(main->SubBar->FromDateText(), Date(2021, 1, 1).LongDate());
    ASSERT_EQ(main->SubBar->ToDateText(), Date(2021, 1, 31).LongDate());
    EXPECT_EQ(main->d.SQLDate(), "2021-01-31");
    const QString heading = Date(2021, 1, 1).LongDate() + " to " + Date(2021, 1, 31).LongDate();
    // The viewer is made and given the range's page (its drawing, seconds later, is the web
    // engine's).
    const QString file = QDir(App::PrivateTempFolder()).filePath("MerrowinReport.html");
    EXPECT_TRUE(main->MerReportPanel->viewerIfCreated());
    QFile shown(file);
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(shown.readAll());
    EXPECT_TRUE(html.contains(heading)) << html.toStdString();
    EXPECT_TRUE(main->merD.isEmpty());
    delete charts;
}

TEST_F(WindowChartsTest, MainWindowOpensTheChartsAndTakesTheRangeToItsReport)
{
    fixtureDiary();
    delete window.data();
    auto* main = new Window_main;
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    main->d = Date(2021, 2, 3);
    main->VCharts(nullptr);
    auto* charts = static_cast<ProbeCharts*>(Window_charts::existing());
    ASSERT_TRUE(charts);
    EXPECT_EQ(main->d.SQLDate(), "2021-02-01"); // the latest recorded day on or before the shown day
    EXPECT_EQ(charts->range(), "2021-02-01..2021-02-28");
    EXPECT_EQ(charts->BbnTitle->text(), "1 Calendar Month Charts");
    EXPECT_TRUE(App::PopupChartsOpened);

    QTest::mouseClick(charts->BtnReport, Qt::LeftButton);
    EXPECT_EQ(main->MerPanel->currentIndex(), 2);
    // The report of the month leaves the shown day on its newest recorded day.
    EXPECT_EQ(main->d.SQLDate(), "2021-02-06");
    EXPECT_TRUE(charts->isVisible());

    // Print: a page narrower than 700 points asks, and "No" opens the page setup again.
    PrinterSetup small;
    small.printer().setPageLayout(
        QPageLayout(QPageSize(QSizeF(400, 600), QPageSize::Point), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
    ASSERT_TRUE(small.setSetupString(small.SetupString()));
    EXPECT_LT(small.AvailableWidth(), 700);
    main->PageSetup = small.SetupString();
    dialogs.shown.clear();
    dialogs.add(true);
    dialogs.add(QStringLiteral("No"));
    dialogs.add(false);
    QTest::mouseClick(charts->BtnPrint, Qt::LeftButton);
    EXPECT_EQ(kinds(), QStringList({"page-setup", "message", "page-setup"}));
    EXPECT_TRUE(dialogs.shown.at(1).message.startsWith("The page that you set was not wide enough"));
    EXPECT_EQ(dialogs.shown.at(1).title, "Merrowin");
    PrinterSetup stored;
    ASSERT_TRUE(stored.setSetupString(main->PageSetup));
    EXPECT_TRUE(stored.Landscape()); // the setup confirmed in the dialog, turned to landscape

    // "Yes" to both questions goes on to the printer dialog; no copies, nothing printed.
    dialogs.shown.clear();
    dialogs.add(true);
    dialogs.add(QStringLiteral("Yes"));
    dialogs.add(QStringLiteral("Yes"));
    dialogs.add(0);
    QTest::mouseClick(charts->BtnPrint, Qt::LeftButton);
    EXPECT_EQ(kinds(), QStringList({"page-setup", "message", "message", "print"}));
    EXPECT_TRUE(dialogs.shown.at(2).message.startsWith("The page you set was not high enough"));

    QTest::mouseClick(charts->BtnClose, Qt::LeftButton);
    EXPECT_FALSE(App::PopupChartsOpened);
    EXPECT_EQ(App::FrontWindow, 0);
    delete main;
}

// A diary that cannot be opened is told once for each thing the user does, naming where, by the
// view's own message where it has one; an empty diary keeps the messages of its own. The charts
// window is open on a diary with days when the diary is emptied or cannot be opened, and then the
// user picks a view from its title menu, clicks Refresh, or opens the report page in the main
// window. A change that could not read the diary is refused whole: the charts on show keep their
// view, their range with its texts and their page, and the report page is not shown.
TEST_F(WindowChartsTest, ADiaryThatCannotBeOpenedIsToldOnce)
{
    const auto moduleSwitch = qScopeGuard([on = GlobalFunctions::TurnOnModule] { GlobalFunctions::TurnOnModule = on; });
    GlobalFunctions::TurnOnModule = false; // as the program runs
    fixtureDiary();
    ProbeCharts* charts = nullptr;
    const auto main = mainShowingCharts(Date(2021, 2, 6), charts);
    ASSERT_TRUE(charts);
    charts->MostDaysShowed = 31;
    keepDiary();
    enum class Action { View5, View6, Refresh, ReportPage };
    const QString unopened = "unable to open database file";
    const struct
    {
        const char* name;
        int from; // the view shown before, the diary whole, to 6 February 2021
        Action action;
        Diary diary;
        QStringList told;
    } rows[] = {
        {"All Data, an empty diary",
         2,
         Action::View5,
         Diary::Empty,
         {"No data found.", "No data found.", "No data in the range you set can be found.", "No data found."}},
        {"All Data, a diary that cannot be opened",
         2,
         Action::View5,
         Diary::Unopened,
         {unopened + " (Window_charts.InitEndDate)"}},
        {"Free Range, an empty diary", 2, Action::View6, Diary::Empty, {"No data in the range you set can be found."}},
        {"Free Range, a diary that cannot be opened",
         2,
         Action::View6,
         Diary::Unopened,
         {"The charts could not be shown because your diary is no longer where Merrowin keeps it: it was moved or "
          "removed."}},
        {"Refresh in All Data, a diary that cannot be opened",
         5,
         Action::Refresh,
         Diary::Unopened,
         {unopened + " (ChartsShared.GetDataForCharts)"}},
        {"Refresh in Free Range, a diary that cannot be opened",
         6,
         Action::Refresh,
         Diary::Unopened,
         {unopened + " (Window_charts.ResetStartDate)"}},
        {"the report page, an empty diary",
         2,
         Action::ReportPage,
         Diary::Empty,
         {"Please enter at least one record to view the report."}},
        {"the report page, a diary that cannot be opened",
         2,
         Action::ReportPage,
         Diary::Unopened,
         {"The report could not be shown because your diary is no longer where Merrowin keeps it: it was moved or "
          "removed."}},
    };
    const auto shown = [&] { return shownBy(charts); };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        restoreDiary();
        MenuBar_main::instance()->item("ViewRecord")->trigger();
        charts->open(r.from, Date(2021, 2, 6));
        const QStringList before = shown();
        spoilDiary(r.diary);
        dialogs.shown.clear();
        if (r.action == Action::ReportPage)
            MenuBar_main::instance()->item("ViewReport")->trigger();
        else if (r.action == Action::Refresh)
            QTest::mouseClick(charts->BbnRefresh, Qt::LeftButton);
        else
            charts->BbnTitle->menu()->actions().at(r.action == Action::View5 ? 5 : 6)->trigger();
        EXPECT_EQ(told(), r.told);
        if (r.action == Action::ReportPage) {
            EXPECT_EQ(main->MerPanel->currentIndex(), 0);
        }
        if (r.diary == Diary::Unopened) {
            EXPECT_EQ(shown(), before);
        }
    }
    restoreDiary();
    delete charts;
}

// A diary that another program holds while the user changes the charts: each read waits for it
// behind the busy window, never on the event loop's thread, and when the wait gives up the user is
// told once and the charts keep their view, their range with its texts and their page.
TEST_F(WindowChartsTest, ADiaryHeldByAnotherProgramLeavesTheChartsAsTheyWere)
{
    ProbeCharts* charts = nullptr;
    const auto main = mainShowingTheDiarysCharts(charts);
    ASSERT_TRUE(charts);
    charts->MostDaysShowed = 31;
    // Told in plain words; the database's, with the place, are the detail.
    const QString unread = "Your diary could not be read because another program is using your diary.";
    const QString unopened = "Your diary could not be opened because another program is using your diary.";
    const auto click = [](QWidget* control) { return [control] { QTest::mouseClick(control, Qt::LeftButton); }; };
    const struct
    {
        const char* name;
        int from; // the view shown before, to 6 February 2021
        std::function<void()> act;
        QStringList told;
    } rows[] = {
        {"All Data", 2, [&] { charts->BbnTitle->menu()->actions().at(5)->trigger(); }, {unread}},
        {"Free Range",
         2,
         [&] { charts->BbnTitle->menu()->actions().at(6)->trigger(); },
         {"The charts could not be shown because another program is using your diary."}},
        {"Refresh", 2, click(charts->BbnRefresh), {unopened}},
        {"Refresh in Free Range", 6, click(charts->BbnRefresh), {unread}},
        {"back", 2, click(charts->BbtBack), {unread}},
        {"the start's back arrow",
         6,
         [&] { QTest::mouseClick(charts->ArrBack, Qt::LeftButton, {}, QPoint(5, 5)); },
         {unread}},
        {"Print",
         2,
         [&] {
             dialogs.add(true);
             dialogs.add(QVariantMap{{"file", QDir(home()).filePath(QStringLiteral("printed.pdf"))}, {"copies", 1}});
             QTest::mouseClick(charts->BtnPrint, Qt::LeftButton);
         },
         {"The charts were not printed because another program is using your diary."}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        charts->open(r.from, Date(2021, 2, 6));
        const QStringList before = shownBy(charts);
        HeldDiary other(dbFile());
        ASSERT_TRUE(other.held());
        const LockWaits waits;
        dialogs.shown.clear();
        r.act();
        EXPECT_GT(waits.count(), 0);
        EXPECT_FALSE(waits.waitedOnTheEventLoop());
        EXPECT_EQ(told(), r.told);
        EXPECT_EQ(shownBy(charts), before);
    }
}

// Every other action on the charts, on the report page's range and on the record page that reads
// the diary: on a diary that cannot be opened the user is told once, naming the action, and is
// told nothing that holds only for a diary without days; an empty diary keeps the messages of its
// own. Each action runs as the user runs it, on a diary with days that is emptied or that cannot
// be opened just before.
TEST_F(WindowChartsTest, EachActionOnADiaryThatCannotBeOpenedIsToldOnce)
{
    ProbeCharts* charts = nullptr;
    const auto main = mainShowingTheDiarysCharts(charts);
    ASSERT_TRUE(charts);
    keepDiary();
    const QString noData = "There is no data stored in the date range that you set.";
    const QString first = "You are already viewing the first record.";
    const QString last = "You are already viewing the last record.";
    const QString noPeriod = "Sorry, no data could be found in the range.";
    const QString noPick = "You are already viewing the first record or no data could be found in the range.";
    const QString noReview = "There is no data to review for the date you selected.";
    const QString noReviewIf = "There is no data to review if you set the date to %1.";
    const QDate picked(2021, 1, 20); // the day every calendar answers
    const QString pickedDay = Date(2021, 1, 20).ShortDate();
    const QString today = Date().ShortDate();

    // Where each action starts from, set while the diary is whole.
    const auto chartsOn = [&](int view, const Date& end) {
        return [&, view, end] {
            charts->MostDaysShowed = 31;
            charts->open(view, end);
        };
    };
    const auto twoWeeks = chartsOn(0, Date(2021, 2, 6));
    const auto freeRange = chartsOn(6, Date(2021, 2, 1));
    const auto reportRange = [&] {
        MenuBar_main::instance()->item("ViewReport")->trigger();
        main->reportDateStart = Date(2021, 1, 30);
        main->reportDateEnd = Date(2021, 2, 1);
    };
    // The user's own clicks.
    const auto click = [](QWidget* control) { return [control] { QTest::mouseClick(control, Qt::LeftButton); }; };
    const auto press = [](QWidget* arrow) {
        return [arrow] { QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(5, 5)); };
    };
    const auto menu = [](const char* item) { return [item] { MenuBar_main::instance()->item(item)->trigger(); }; };
    const auto bar = [&](const char* item, int segment) {
        return [&, item, segment] {
            const auto group = main->SubBar->FindItem(item);
            ASSERT_TRUE(group) << item;
            const auto& seg = *group->SegmentView.at(segment);
            QTest::mouseClick(main->SubBar, Qt::LeftButton, {},
                              QPoint(group->Left + seg.Left + seg.Width / 2, group->Top + group->Height / 2));
        };
    };
    // The record page on today, after every recorded day.
    const auto recordPage = [&] {
        menu("ViewRecord")();
        bar("FromToday", 1)();
    };
    const QVariantMap printToFile{{"file", home() + "/printed.pdf"}};
    const QVariantList calendar{QVariant::fromValue(picked)};

    expectToldOnce({
        {"View > Charts",
         [&] { main->d = Date(2021, 2, 6); },
         menu("ViewCharts"),
         {},
         {},
         {"Please enter at least one record for viewing the charts."},
         "Window_main.VCharts"},
        {"the toolbar's Charts",
         [&] { main->d = Date(2021, 2, 6); },
         [&] { QTest::mouseClick(main->TlbAgent->Bar->widgetForAction(main->TlbAgent->itmCharts), Qt::LeftButton); },
         {},
         {},
         {"Please enter at least one record for viewing the charts."},
         "Window_main.VCharts"},
        {"first", twoWeeks, click(charts->BbtFirst), {}, {}, {first}, "Window_charts.BbtFirst.Action"},
        {"back", twoWeeks, click(charts->BbtBack), {}, {}, {noPeriod}, "Window_charts.BbtBack.Action"},
        {"start",
         twoWeeks,
         click(charts->BbtStart),
         calendar,
         {"[calendar]"},
         {noPick},
         "Window_charts.BbtStart.Action"},
        {"end", twoWeeks, click(charts->BbtEnd), calendar, {"[calendar]"}, {noPick}, "Window_charts.BbtEnd.Action"},
        {"forward", twoWeeks, click(charts->BbtFore), {}, {}, {noPeriod}, "Window_charts.BbtFore.Action"},
        {"last", twoWeeks, click(charts->BbtLast), {}, {}, {last}, "Window_charts.BbtLast.Action"},
        {"All Data, back",
         chartsOn(5, Date()),
         click(charts->BbtBack),
         {},
         {},
         {first},
         "Window_charts.BbtBack.Action"},
        {"the start's back arrow",
         freeRange,
         press(charts->ArrBack),
         {},
         {},
         {first},
         "Window_charts.ArrBack.MouseDown"},
        {"the start's forward arrow",
         freeRange,
         press(charts->ArrForward),
         {},
         {},
         {last},
         "Window_charts.ArrForward.MouseDown"},
        {"the end's back arrow",
         freeRange,
         press(charts->ArrBackED),
         {},
         {},
         {first},
         "Window_charts.ArrBackED.MouseDown"},
        {"the end's forward arrow",
         freeRange,
         press(charts->ArrForwardED),
         {},
         {},
         {last},
         "Window_charts.ArrForwardED.MouseDown"},
        {"the start's Calendar",
         freeRange,
         click(charts->PbnCalendar),
         calendar,
         {"[calendar]"},
         {noReview},
         "Window_charts.PbnCalendar.Action"},
        {"the start's Today", freeRange, click(charts->PbnToday), {}, {}, {noReview}, "Window_charts.PbnToday.Action"},
        {"the end's Calendar",
         freeRange,
         click(charts->PushButtonED),
         calendar,
         {"[calendar]"},
         {noReview},
         "Window_charts.PushButtonED.Action"},
        {"the end's Today",
         freeRange,
         click(charts->PushTodayED),
         {},
         {},
         {noReview},
         "Window_charts.PushTodayED.Action"},
        {"Free Range, Refresh",
         freeRange,
         click(charts->BbnRefresh),
         {},
         {},
         {"No data in the range you set can be found."},
         "Window_charts.ResetStartDate"},
        {"the charts' Print",
         twoWeeks,
         click(charts->BtnPrint),
         {true, printToFile},
         {},
         {noData},
         "ChartsShared.GetDataForCharts"},
        {"the charts' Export",
         twoWeeks,
         click(charts->BtnExport),
         {home() + "/charts.pdf"},
         {"[save-file]"},
         {noData},
         "ChartsShared.GetDataForCharts"},
        {"the report's first day back",
         reportRange,
         bar("FromItemsGroup", 0),
         {},
         {},
         {first},
         "Window_main.SubBar.FromGoBack"},
        {"the report's first day forward",
         reportRange,
         bar("FromItemsGroup", 2),
         {},
         {},
         {last},
         "Window_main.SubBar.FromGoNext"},
        {"the report's first day picked",
         reportRange,
         bar("FromToday", 0),
         calendar,
         {"[calendar]"},
         {noReviewIf.arg(pickedDay)},
         "Window_main.SubBar.FromSelectDate"},
        {"the report's first day today",
         reportRange,
         bar("FromToday", 1),
         {},
         {},
         {noReviewIf.arg(today)},
         "Window_main.SubBar.FromGoToday"},
        {"the report's last day back",
         reportRange,
         bar("ToItemsGroup", 0),
         {},
         {},
         {first},
         "Window_main.SubBar.ToGoBack"},
        {"the report's last day forward",
         reportRange,
         bar("ToItemsGroup", 2),
         {},
         {},
         {last},
         "Window_main.SubBar.ToGoNext"},
        {"the report's last day picked",
         reportRange,
         bar("ToToday", 1),
         calendar,
         {"[calendar]"},
         {noReviewIf.arg(pickedDay)},
         "Window_main.SubBar.ToSelectDate"},
        {"the report's last day today",
         reportRange,
         bar("ToToday", 0),
         {},
         {},
         {noReviewIf.arg(today)},
         "Window_main.SubBar.ToGoToday"},
        {"File > Fill Data with Previous Record",
         recordPage,
         menu("FileFillDatawithPreviousRecord"),
         {},
         {},
         {"No data has been filled to any day before currently date."},
         "Window_main.FillPreviousRecord"},
        {"File > Clear Date Range",
         recordPage,
         menu("FileClearaRangeofRecords"),
         {true, QString("Yes")},
         {},
         {"[date-range]", "Do you want to remove the data in the range you set?", noData},
         "MerDatabase.SqlIsExisted"},
    });

    // A diary lost while the range to clear is chosen is told once, by the count of its days.
    recordPage();
    dialogs.shown.clear();
    dialogs.add(QVariant::fromValue(Window_DateRange::Driver([this](Window_DateRange* range) {
        spoilDiary(Diary::Unopened);
        QTest::mouseClick(range->OKCancelButtons->rightButton(), Qt::LeftButton);
    })));
    dialogs.add(QString("Yes"));
    MenuBar_main::instance()->item("FileClearaRangeofRecords")->trigger();
    EXPECT_EQ(told(), QStringList({"[date-range]", "Do you want to remove the data in the range you set?",
                                   "unable to open database file (Window_main.RemoveData)"}));
    restoreDiary();
}

// With the module switch on, the charts' View Report and the report page's Export PDF and Print
// read the diary first: on a diary that cannot be opened they tell it once, too.
TEST_F(WindowChartsTest, WithTheModulesOnADiaryThatCannotBeOpenedIsToldOnce)
{
    ProbeCharts* charts = nullptr;
    const auto main = mainShowingTheDiarysCharts(charts, true);
    ASSERT_TRUE(charts);
    keepDiary();
    const auto twoWeeks = [&] { charts->open(0, Date(2021, 2, 6)); };
    const auto reportPage = [&] { MenuBar_main::instance()->item("ViewReport")->trigger(); };
    const auto menu = [](const char* item) { return [item] { MenuBar_main::instance()->item(item)->trigger(); }; };
    const QString fillFirst = "Please fill some data first.";
    expectToldOnce({
        {"the charts' View Report",
         twoWeeks,
         [&] { QTest::mouseClick(charts->BtnReport, Qt::LeftButton); },
         {},
         {},
         {"There is no data stored in the date range that you set."},
         "Window_main.ShowReport"},
        {"File > Export PDF on the report page",
         reportPage,
         menu("FileExport"),
         {},
         {},
         {fillFirst},
         "Window_main.BeginDrawReport"},
        {"File > Print on the report page",
         reportPage,
         menu("FilePrint"),
         {},
         {},
         {fillFirst},
         "Window_main.BeginDrawReport"},
    });
}

} // namespace

namespace {

struct SmallScreen
{
    QSize pixels;
    double scale;
    std::optional<QMargins> frame; // a window manager's, in device pixels; none: the platform's
};

void PrintTo(const SmallScreen& s, std::ostream* os)
{
    *os << s.pixels.width() << "x" << s.pixels.height() << " at " << s.scale << (s.frame ? " framed" : "");
}

class WindowChartsOnAScreen : public WindowChartsTest, public ::testing::WithParamInterface<SmallScreen>
{
protected:
    void TearDown() override
    {
        WindowFit::assumeFrame(std::nullopt);
        WindowChartsTest::TearDown();
    }
    // On the screen of its own, with the frame of the window manager when the case gives one.
    void onItsScreen()
    {
        WindowFit::install();
        WindowFit::assumeFrame(GetParam().frame);
    }
    static QSize frameSize(const QWidget* w) { return w->size().grownBy(WindowFit::frameMargins(w)); }
    static ::testing::AssertionResult frameWithin(const QWidget* charts)
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = charts->geometry().marginsAdded(WindowFit::frameMargins(charts));
        return ::testing::AssertionResult(area.contains(frame))
               << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " in "
               << area.width() << "x" << area.height();
    }
};

// On a small screen (800 × 600) or a scaled one (1366 × 768 at 1.5, 910 × 512 to the program), the
// charts window opened from the main window lies within the screen's free area, frame and
// buttons (the frame the platform draws, or a window manager's of 1, 1, 20 and 5 device
// pixels), and can be made smaller than there; its chart page is no wider than its viewer, the
// day table's texts each within its column, as it opens, after Refresh and in another view.
TEST_P(WindowChartsOnAScreen, TheWindowAndItsChartsFitTheScreen)
{
    if (!ScreenRun::onOwnScreen())
        return ScreenRun::runOnScreen(home(), GetParam().pixels, GetParam().scale, !GetParam().frame);
    onItsScreen();

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    fixtureDiary();
    ProbeCharts* charts = nullptr;
    const std::unique_ptr<Window_main> main = mainShowingCharts(Date(2021, 1, 31), charts);
    ASSERT_TRUE(charts);
    window = charts;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(charts));
    ASSERT_EQ(charts->range(), "2021-01-01..2021-01-31"); // the widest day table: 31 days
    ASSERT_TRUE(QTest::qWaitFor([&] { return !charts->TimerRefresh->isActive(); }, 20000)); // the first refresh

    EXPECT_TRUE(frameWithin(charts));
    for (QWidget* button : std::initializer_list<QWidget*>{charts->BtnPrint, charts->BtnExport, charts->BtnReport,
                                                           charts->BbnRefresh, charts->BtnClose}) {
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(area.contains(onScreen))
            << button->property("text").toString().toStdString() << " at " << onScreen.y();
    }
    const QSize frame = frameSize(charts) - charts->size();
    EXPECT_LE(charts->minimumHeight() + frame.height(), area.height());
    EXPECT_LE(charts->minimumWidth() + frame.width(), area.width());
    EXPECT_EQ(charts->MostDaysShowed, ChartDateRules::MostDays(charts->width()));
    // The range's start and end stay clear of the view's title between them, and all three show
    // their texts whole.
    for (QWidget* control : std::initializer_list<QWidget*>{charts->BbnTitle, charts->BbtStart, charts->BbtEnd})
        EXPECT_LE(control->sizeHint().width(), control->width()) << control->property("text").toString().toStdString();
    for (QWidget* range :
         std::initializer_list<QWidget*>{charts->SttStart, charts->BbtStart, charts->SttEnd, charts->BbtEnd}) {
        EXPECT_FALSE(range->geometry().intersects(charts->BbnTitle->geometry()))
            << "a range control at " << range->x() << " under the title at " << charts->BbnTitle->x();
        EXPECT_TRUE(charts->rect().contains(range->geometry())) << "a range control at " << range->x();
    }

    // The page drawn last, for the viewer's size now.
    const auto settled = [&] {
        return QTest::qWaitFor(
            [&] {
                return js(QStringLiteral("!!(window.merrowinCharts && merrowinCharts.ready && "
                                         "merrowinCharts.size === '%1x%2' && innerWidth === %1)")
                              .arg(charts->ChartsViewer->width())
                              .arg(charts->ChartsViewer->height()))
                    .toBool();
            },
            30000);
    };
    const auto pageFits = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(settled());
        EXPECT_LE(js(QStringLiteral("document.documentElement.scrollWidth")).toInt(), charts->ChartsViewer->width());
        // Nothing of the page, the charts' scales and the legend included, lies right of the view.
        EXPECT_LE(js(QStringLiteral("Math.max.apply(null, $('#mybody *:visible').map(function () {"
                                    "  return this.getBoundingClientRect().right; }).get())"))
                      .toDouble(),
                  charts->ChartsViewer->width());
        const QVariantList overflowing =
            js(QStringLiteral("$('#tools td').filter(function () {"
                              "  var range = document.createRange(); range.selectNodeContents(this);"
                              "  var text = range.getBoundingClientRect(), cell = this.getBoundingClientRect();"
                              "  return text.width > 0 && (text.left < cell.left - 0.5 || text.right > cell.right + "
                              "0.5); }).map(function () { return $.trim(this.textContent); }).get()"))
                .toList();
        EXPECT_TRUE(overflowing.isEmpty()) << overflowing.size() << " texts wider than their columns";
    };
    pageFits("as it opens");
    js(QStringLiteral("merrowinCharts.ready = false"));
    QTest::mouseClick(charts->BbnRefresh, Qt::LeftButton);
    pageFits("after Refresh");
    js(QStringLiteral("merrowinCharts.ready = false"));
    charts->BbnTitle->menu()->actions().at(5)->trigger(); // "All Data (Overview)": charts only
    pageFits("all data");
    EXPECT_TRUE(frameWithin(charts));
}

// A first read of the diary that outlasts the window's refresh timer shows the window only after
// the timer fired: the window still takes its width and place for the frame it has on screen.
TEST_P(WindowChartsOnAScreen, TheWindowFitsWhenItsFirstReadOutlastsItsRefreshTimer)
{
    if (!ScreenRun::onOwnScreen())
        return ScreenRun::runOnScreen(home(), GetParam().pixels, GetParam().scale, !GetParam().frame);
    onItsScreen();

    fixtureDiary();
    delete window.data();
    auto* charts = new ProbeCharts; // its refresh timer runs from here on
    window = charts;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !charts->TimerRefresh->isActive(); }, 20000));
    ASSERT_FALSE(charts->isVisible());
    charts->open(0, Date(2021, 1, 31));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(charts));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !charts->TimerRefresh->isActive(); }, 20000));
    EXPECT_TRUE(frameWithin(charts));
    const QSize frame = frameSize(charts) - charts->size();
    EXPECT_LE(charts->minimumWidth() + frame.width(), QGuiApplication::primaryScreen()->availableGeometry().width());
    EXPECT_EQ(charts->MostDaysShowed, ChartDateRules::MostDays(charts->width()));
}

INSTANTIATE_TEST_SUITE_P(SmallScreens, WindowChartsOnAScreen,
                         ::testing::Values(SmallScreen{{800, 600}, 1, std::nullopt},
                                           SmallScreen{{1366, 768}, 1.5, std::nullopt},
                                           SmallScreen{{800, 600}, 1, QMargins(1, 20, 1, 5)},
                                           SmallScreen{{1366, 768}, 1.5, QMargins(1, 20, 1, 5)}));

} // namespace

// Tab walks the controls of the shown view in the order of the layout: from the chart to the view
// menu, the range controls and the command buttons, and round to the chart; Shift+Tab walks back.
// The arrows of the free range take Space as a click.
TEST_F(WindowChartsTest, TabWalksEveryControlOfTheViewInOrder)
{
    fixtureDiary();
    window->show();
    window->MostDaysShowed = 31;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QList<TabWalk::Control> head{{"chart", window->ChartsViewer}, {"view menu", window->BbnTitle}};
    const QList<TabWalk::Control> buttons{{"Print", window->BtnPrint},
                                          {"Export", window->BtnExport},
                                          {"View Report", window->BtnReport},
                                          {"Refresh", window->BbnRefresh},
                                          {"Close", window->BtnClose}};
    const struct
    {
        int view;
        QList<TabWalk::Control> range;
    } views[] = {
        {0,
         {{"first", window->BbtFirst},
          {"back", window->BbtBack},
          {"start", window->BbtStart},
          {"end", window->BbtEnd},
          {"fore", window->BbtFore},
          {"last", window->BbtLast}}},
        {6,
         {{"start back", window->ArrBack},
          {"start forward", window->ArrForward},
          {"start calendar", window->PbnCalendar},
          {"start today", window->PbnToday},
          {"end back", window->ArrBackED},
          {"end forward", window->ArrForwardED},
          {"end calendar", window->PushButtonED},
          {"end today", window->PushTodayED}}},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        window->open(v.view, Date(2021, 2, 6));
        ASSERT_TRUE(drawn());
        const QList<TabWalk::Control> order = head + v.range + buttons;
        EXPECT_EQ(TabWalk::walk(order, window->ChartsViewer, order.size()), TabWalk::round(order));
        QList<TabWalk::Control> back(order.crbegin(), order.crend());
        back.move(back.size() - 1, 0);
        EXPECT_EQ(TabWalk::walk(order, window->ChartsViewer, order.size(), false), TabWalk::round(back));
    }

    ASSERT_EQ(window->range(), "2021-01-28..2021-02-06");
    window->ArrForward->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(window->ArrForward->hasFocus());
    QTest::keyClick(window->windowHandle(), Qt::Key_Space);
    EXPECT_EQ(window->range(), "2021-01-30..2021-02-06");
}
