/*
 * Drives the report panel with a real web view: its creation on demand, load progress and errors,
 * links, and the Edit menu. Tests that need a report write a small page, load it and wait, because
 * scripts, loads and clicks finish later through the event loop. The function that opens web
 * addresses is replaced by one that lists them, so an address that would leave the program is only
 * noted.
 */
#include <QTest>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSignalSpy>
#include <QWebEnginePage>

#include "MerTest.h"
#include "WebViews.h"
#include "app/App.h"
#include "app/MenuBar_main.h"
#include "report/ReportPanel.h"

namespace {

// Runs a script in the page and waits for its result.
QVariant evaluate(ConfinedWebView* view, const QString& script)
{
    // The script answers through a callback, so the event loop runs until it comes or 10 seconds
    // pass; on a timeout the caller gets an invalid QVariant.
    QVariant result;
    bool done = false;
    WebViews::page(view)->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QVariant();
    return result;
}

// Shows the file, its folder the one the viewer may read.
bool load(ConfinedWebView* view, const QString& file)
{
    // The spy has to exist before the load starts, or an early end would be missed and the wait
    // would run its full 20 seconds.
    QSignalSpy finished(view, &ConfinedWebView::loadFinished);
    view->loadConfined(file);
    // False both when no end is reported in time and when the load ends in failure.
    return finished.wait(20000) && finished.first().first().toBool();
}

// Clicks the element with a real mouse press and release on the view.
void click(ConfinedWebView* view, const QString& id)
{
    // Gives the element's centre relative to the visible part of the page, so the element must be
    // in view. If the script yields no pair of numbers, the size check stops before the click.
    const QVariantList r =
        evaluate(view, QString("(function(){var r=document.getElementById('%1')"
                               ".getBoundingClientRect();return [r.left+r.width/2, r.top+r.height/2];})()")
                           .arg(id))
            .toList();
    ASSERT_EQ(r.size(), 2);
    QTest::mouseClick(WebViews::surface(view), Qt::LeftButton, {}, QPoint(r[0].toInt(), r[1].toInt()));
}

} // namespace

class ReportPanelTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        // Kept so that TearDown can put it back; the replacement captures this fixture and must
        // not outlive it.
        openUrl = App::OpenUrl;
        App::OpenUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        window.resize(950, 560);
        // The window owns the panel as its Qt child, so the fixture does not delete it.
        panel = new ReportPanel(&window);
        panel->setGeometry(0, 31, 950, 515);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        App::OpenUrl = openUrl;
        MerTest::TearDown();
    }
    // The report page in a folder of its own, as the program writes it.
    QString writeReport(const QString& body)
    {
        // One level below home, so that files in home itself lie outside the report's folder.
        QDir().mkpath(QDir(home()).filePath("report"));
        const QString file = QDir(home()).filePath("report/MerrowinReport.html");
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(("<html><body style='margin:0'>" + body + "</body></html>").toUtf8());
        // The file is closed as f goes out of scope, so the page is on disk before a caller loads
        // it.
        return file;
    }

    std::function<bool(const QUrl&)> openUrl;
    QList<QUrl> opened;
    QWidget window;
    ReportPanel* panel = nullptr;
};

TEST_F(ReportPanelTest, ViewerIsCreatedWhenFirstNeededAndFillsThePanel)
{
    // Asking this way must not create the viewer; ReportViewer() does, and returns the same one
    // afterwards.
    EXPECT_EQ(panel->viewerIfCreated(), nullptr);
    ConfinedWebView* view = panel->ReportViewer();
    EXPECT_EQ(panel->ReportViewer(), view);
    EXPECT_EQ(panel->viewerIfCreated(), view);
    EXPECT_EQ(view->objectName(), "ReportViewer");
    EXPECT_EQ(view->geometry(), QRect(0, 0, 950, 515));
    panel->resize(800, 400);
    EXPECT_EQ(view->size(), QSize(800, 400));
}

// A load that goes on shows how far it has come over the top of the viewer, until it ends; a
// quick one shows no bar.
TEST_F(ReportPanelTest, ALongLoadShowsItsProgress)
{
    ConfinedWebView* view = panel->ReportViewer();
    auto* bar = panel->findChild<QProgressBar*>("ReportProgress");
    ASSERT_TRUE(bar);
    ASSERT_TRUE(load(panel->ReportViewer(), writeReport("<p>quick</p>")));
    EXPECT_FALSE(bar->isVisible());

    // A load that has not ended after a while: its page's own signals, as a long report gives them.
    QWebEnginePage* page = WebViews::page(view);
    // Emitted by hand, so the load stays unfinished for as long as the test needs and the bar has
    // time to appear.
    Q_EMIT page->loadStarted();
    Q_EMIT page->loadProgress(40);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 10000);
    EXPECT_EQ(bar->value(), 40);
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_EQ(bar->width(), panel->width());
    Q_EMIT page->loadProgress(90);
    EXPECT_EQ(bar->value(), 90);
    Q_EMIT page->loadFinished(true);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ReportPanelTest, LoadErrorsAreShown)
{
    ConfinedWebView* view = panel->ReportViewer();
    // The result is ignored, since the message to the user is what counts here.
    load(view, QDir(home()).filePath("missing.html"));
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.shown.size(), 1, 10000);
    EXPECT_FALSE(dialogs.shown[0].message.isEmpty());
}

TEST_F(ReportPanelTest, FollowsTheReportsOwnLinksAndNothingElse)
{
    EXPECT_FALSE(panel->ReportViewer_CancelLoad("https://example.invalid/"));
    // The tall block pushes the notes paragraph below the 515 pixels the panel shows.
    const QString file = writeReport("<p><a id='web' href='https://example.invalid/help'>help</a></p>"
                                     "<p><a id='inpage' href='#notes'>notes</a></p><div style='height:2000px'></div>"
                                     "<p id='notes'>Notes</p>");
    ConfinedWebView* view = panel->ReportViewer();
    ASSERT_TRUE(load(view, file));

    // A page that sends itself elsewhere, while the user does nothing, goes nowhere and opens
    // nothing.
    QSignalSpy refused(view, &ConfinedWebView::navigationRefused);
    evaluate(view, "window.location.href = 'https://example.invalid/elsewhere'; 1");
    ASSERT_TRUE(QTest::qWaitFor([&refused] { return refused.size() == 1; }, 10000));
    EXPECT_EQ(refused.first().first().toUrl(), QUrl("https://example.invalid/elsewhere"));
    EXPECT_EQ(view->url(), QUrl::fromLocalFile(file));
    EXPECT_TRUE(opened.isEmpty());

    // The report's own folder is allowed and its parent is not: other.html beside the report
    // belongs in the viewer, Merrowin.rsd in home does not.
    const QString folder = QFileInfo(file).absolutePath();
    const struct
    {
        QString url;
        bool inViewer;
    } cases[] = {
        {QUrl::fromLocalFile(file).toString(), true},
        {QUrl::fromLocalFile(file).toString() + "#notes", true},
        {QUrl::fromLocalFile(folder + "/other.html").toString(), true},
        {QUrl::fromLocalFile(home() + "/Merrowin.rsd").toString(), false},
        {"file:///etc/passwd", false},
        {"data:text/html,<p>x</p>", true},
        {"about:blank", true},
        {"https://example.invalid/", false},
        {"http://example.invalid/page", false},
        {"mailto:someone@example.invalid", false},
        {"ftp://example.invalid/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panel->ShowsInViewer(QUrl(c.url)), c.inViewer) << c.url.toStdString();

    // A web address the user clicks opens in the desktop's browser; the report stays.
    click(view, "web");
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000);
    EXPECT_EQ(opened[0], QUrl("https://example.invalid/help"));
    // The script's attempt was the first refusal and this click is the second. The view refuses
    // both, but only the click is passed on to be opened outside.
    EXPECT_EQ(refused.size(), 2);
    EXPECT_EQ(view->url(), QUrl::fromLocalFile(file));

    // A place within the report is followed.
    click(view, "inpage");
    QTRY_COMPARE_WITH_TIMEOUT(view->url().fragment(), QString("notes"), 10000);
    EXPECT_EQ(view->url().adjusted(QUrl::RemoveFragment), QUrl::fromLocalFile(file));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ReportPanelTest, EditMenuActsOnTheFocusedViewer)
{
    const QString file = writeReport("<p>Report text to copy</p>");
    ConfinedWebView* view = panel->ReportViewer();
    ASSERT_TRUE(load(view, file));
    QApplication::setActiveWindow(&window);
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    // Emptied first, so that text left from before cannot satisfy the last check.
    QApplication::clipboard()->clear();
    MenuBar_main::instance()->item("EditSelectAll")->trigger();
    // Copy has to wait until the selection exists, as the page may carry out Select All later; the
    // script runs again on each try.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(view, "window.getSelection().toString()").toString().trimmed(),
                              QString("Report text to copy"), 10000);
    MenuBar_main::instance()->item("EditCopy")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text().trimmed(), QString("Report text to copy"), 10000);
}
