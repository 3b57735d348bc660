// The "Research" window against the stand-in: its states, the badge, deleting, and the viewer
// that runs no script of a message and lets only a clicked web link out.
#include "OnlineFixture.h"

#include "RealBoxes.h"
#include "WaitFor.h"
#include "WebViews.h"
#include "app/App.h"
#include "app/MenuBar_main.h"
#include "app/ToolbarDelegate.h"
#include "app/Window_main.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "online/AdsShared.h"
#include "online/Window_Ads.h"
#include "platform/ConfinedWebView.h"
#include "platform/HttpLimits.h"
#include "platform/NetworkAvailability.h"
#include "platform/SqlDatabase.h"
#include "support/KestrinShared.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

namespace {

class Window_AdsTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        AdsShared::ForgetMemoryCache();
    }
    void TearDown() override
    {
        delete Window_Ads::existing();
        AdsShared::ForgetMemoryCache();
        OnlineTest::TearDown();
    }

    // Opens the window by the toolbar's button and waits until the list has been asked for.
    Window_Ads* open()
    {
        main->TlbAgent->itmResearch->trigger();
        Window_Ads* w = Window_Ads::existing();
        EXPECT_TRUE(w);
        EXPECT_TRUE(WaitFor::state([w] { return w->ResearchPanel->currentIndex() != 0; }));
        return w;
    }
    void close(Window_Ads* w)
    {
        QPointer<Window_Ads> guarded(w);
        QTest::mouseClick(w->BtnCancel, Qt::LeftButton);
        EXPECT_TRUE(WaitFor::state([guarded] { return guarded.isNull(); }));
    }
    // page, Previous, Next, Delete shown, the text of page 2, the badge
    static QString look(Window_Ads* w, Window_main* main)
    {
        return QStringLiteral("%1 %2%3%4 %5 [%6]")
            .arg(w->ResearchPanel->currentIndex())
            .arg(w->BtnBack->isEnabled() ? "P" : "-")
            .arg(w->BtnNext->isEnabled() ? "N" : "-")
            .arg(w->BtnDelete->isVisibleTo(w) ? "D" : "-")
            .arg(w->ResearchPanel->currentIndex() == 2 ? w->StaticText3->text() : w->CurrAdID)
            .arg(main->TlbAgent->AdsNumber());
    }
    QString storedCount() { return rows(diary(), "SELECT AdsCount FROM MerSettings").value(0); }
};

TEST_F(Window_AdsTest, OfflineOrWithoutMessagesTheWindowSaysSoAndAnUnknownCountIsKept)
{
    AdsShared::SaveAdsCount(5);
    main->TlbAgent->setAdsNumber(5);
    NetworkAvailability::setOverride([] { return false; });
    Window_Ads* w = open();
    EXPECT_EQ(look(w, main), "2 --- An online connection is needed to read research messages. [5]");
    EXPECT_TRUE(service->Calls().isEmpty());
    close(w);
    EXPECT_EQ(storedCount(), "AdsCount=5");

    // Online, but no list came: the window says why, not that there is nothing.
    NetworkAvailability::setOverride([] { return true; });
    // (The speed rule's minute made two seconds, for the answer that comes too slowly.)
    const int window = HttpLimits::SpeedWindowMs;
    const auto restore = qScopeGuard([window] { HttpLimits::SpeedWindowMs = window; });
    HttpLimits::SpeedWindowMs = 2000;
    // (A port that takes the connection and never says a word: the TLS handshake never completes.)
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString mute = "https://127.0.0.1:" + QString::number(silent.serverPort());
    // (A port where nothing listens.)
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString nowhere = "https://127.0.0.1:" + QString::number(closed.serverPort());
    closed.close();
    const QString addressFile = supportPath() + "/OnlineServiceAddress";
    const QString address = service->BaseAddress().toString();
    const struct
    {
        StandInService::Fault fault;
        QString text;
        int messages;         // the boxes of the call itself
        bool nowhere = false; // the service's address names a port where nothing listens
        bool mute = false;    // or one that never completes the TLS handshake
        int status = 500;     // the error status of Fault::Status
    } failures[] = {{StandInService::Fault::Refuse, Window_Ads::UnreachableText, 0, true},
                    {StandInService::Fault::Refuse, Window_Ads::UnreachableText, 0, false, true},
                    // A server that took the call was reached, whatever came of it: it broke the
                    // connection off, before its answer or in it,
                    {StandInService::Fault::Drop, Window_Ads::BrokenOffText, 0},
                    {StandInService::Fault::CutOff, Window_Ads::BrokenOffText, 0},
                    // it answered with an error status (a fault of its own, not a refusal), refused,
                    {StandInService::Fault::Status,
                     "The online service failed to answer (a fault on its side), so the research messages could not "
                     "be loaded. Please try again later.",
                     0},
                    {StandInService::Fault::Status, Window_Ads::ErrorStatusText, 0, false, false, 503},
                    {StandInService::Fault::Garble, Window_Ads::UnreadableText, 0},
                    // its answer began and then barely moved, or it never began to answer.
                    {StandInService::Fault::Trickle, Window_Ads::LateText, 0},
                    {StandInService::Fault::Hold, Window_Ads::LateText, 0},
                    // The page's own words are all that is shown of a refusal, or of a reply
                    // that does not say how the call went.
                    {StandInService::Fault::WrongFunction, Window_Ads::UnreadableText, 0},
                    {StandInService::Fault::NoType, Window_Ads::UnreadableText, 0},
                    {StandInService::Fault::Refuse,
                     "The online service refused to send the research messages, so they could not be loaded. Please "
                     "try again later.\n\nThe service said: The service refused this call.",
                     0}};
    for (const auto& f : failures) {
        SCOPED_TRACE(int(f.fault));
        dialogs.shown.clear();
        service->SetFault("*", {f.fault, -1, f.status});
        ASSERT_TRUE(KestrinShared::WriteAllText(addressFile, f.nowhere ? nowhere : f.mute ? mute : address));
        w = open();
        EXPECT_EQ(look(w, main), "2 --- " + f.text + " [5]");
        close(w);
        EXPECT_EQ(storedCount(), "AdsCount=5");
        EXPECT_EQ(dialogs.shown.size(), f.messages);
        service->ClearFaults();
        service->Release();
    }
    ASSERT_TRUE(KestrinShared::WriteAllText(addressFile, address));

    dialogs.shown.clear();
    w = open();
    EXPECT_EQ(look(w, main), "2 --- There are no new messages. [0]");
    close(w);
    EXPECT_EQ(storedCount(), "AdsCount=0");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Settings that a restore could not read (NotRead) hold those of the diary it replaced: the
// count at the close goes over the stored settings, which are read again first.
TEST_F(Window_AdsTest, TheCountIsStoredOverSettingsARestoreCouldNotRead)
{
    service->AddResearchMessage("m1", "First", "", "");
    service->AddResearchMessage("m2", "Second", "", "");
    Window_Ads* w = open();
    EXPECT_EQ(look(w, main), "1 -ND m1 [1]");
    {
        SqlDatabase conn(diary());
        ASSERT_TRUE(conn.Connect());
        ASSERT_TRUE(conn.SQLExecute("UPDATE MerSettings SET AdsCount = 0, StayTitle = 'restored'"));
        ASSERT_TRUE(conn.Commit());
    }
    GlobalFunctions::db->Setting->AdsCount = 7;
    GlobalFunctions::db->Setting->StayTitle = "replaced";
    GlobalFunctions::db->Setting->NotRead = true;
    close(w);
    EXPECT_EQ(rows(diary(), "SELECT AdsCount, StayTitle FROM MerSettings"),
              QStringList("AdsCount=1|StayTitle=restored"));
}

// The viewer id made for a diary without one is stored once the service has seen it, over the
// stored settings: when a restore could not read them while the call was on its way, they are read
// again first, so the id goes over the restored settings, never over the replaced diary's, and is
// never left out.
TEST_F(Window_AdsTest, TheViewerIdIsStoredOverSettingsARestoreCouldNotRead)
{
    service->AddResearchMessage("m1", "First", "", "");
    const QString unset = rows(diary(), "SELECT AdsViewersID FROM MerSettings").value(0);
    ASSERT_TRUE(unset == "AdsViewersID=" || unset == "AdsViewersID=NULL") << unset.toStdString();
    bool restored = false;
    const QMetaObject::Connection during =
        QObject::connect(service.get(), &StandInService::CallReceived, service.get(), [&](const QString& function) {
            if (function != "get_ads_list" || restored)
                return;
            restored = true;
            SqlDatabase conn(diary());
            ASSERT_TRUE(conn.Connect());
            ASSERT_TRUE(conn.SQLExecute("UPDATE MerSettings SET StayTitle = 'restored'"));
            ASSERT_TRUE(conn.Commit());
            GlobalFunctions::db->Setting->StayTitle = "replaced";
            GlobalFunctions::db->Setting->NotRead = true;
        });
    Window_Ads* w = open();
    QObject::disconnect(during);
    ASSERT_TRUE(restored);
    QString id;
    for (const StandInService::Call& call : service->Calls())
        if (call.function == "get_ads_list")
            id = call.fields.value("user");
    ASSERT_TRUE(id.startsWith('@')) << id.toStdString();
    EXPECT_EQ(rows(diary(), "SELECT AdsViewersID, StayTitle FROM MerSettings"),
              QStringList("AdsViewersID=" + id + "|StayTitle=restored"));
    EXPECT_FALSE(GlobalFunctions::db->Setting->NotRead);
    EXPECT_EQ(GlobalFunctions::db->Setting->StayTitle, "restored");
    close(w);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.last().message.toStdString();
}

TEST_F(Window_AdsTest, AHugeRefusalShowsTheServicesWordsCutAndTheWindowStaysLive)
{
    // Nearly all that the list call may bring: a refusal whose words run to 3.9 MB, in lines.
    const QByteArray words = "Closed for the night.\nBack at six. " + QByteArray(3900000, 'z');
    service->SetFault("get_ads_list", {StandInService::Fault::Refuse, -1, 500, 0, words});
    const QString shown = "Closed for the night. Back at six. " + QString(265, u'z') + "...";
    RealBoxes boxes;
    Window_Ads* w = open();
    const qint64 stall = boxes.longestStallMs();
    // (A failure shows the start of what was shown, not megabytes of it.)
    const QString box = boxes.texts.join("\n--\n");
    EXPECT_TRUE(box.isEmpty()) << box.left(600).toStdString(); // the page says it

    const QString page = look(w, main);
    EXPECT_TRUE(page == "2 --- The online service refused to send the research messages, so they could not be "
                        "loaded. Please try again later.\n\nThe service said: " +
                            shown + " [0]")
        << page.left(600).toStdString();
    // Far below the half minute that a box holding the whole text takes to lay out.
    EXPECT_LT(stall, 3000);
    // The log tells how long the words were, and holds no more of them than the box.
    const QString logged = log.join('\n');
    EXPECT_TRUE(logged.contains(QString::number(words.size()) + " characters")) << logged.left(2000).toStdString();
    EXPECT_FALSE(logged.contains(QString(400, u'z')));
}

TEST_F(Window_AdsTest, ThreeMessagesArePagedDeletedAndCounted)
{
    service->AddResearchMessage("m1", "First", "", "");
    service->AddResearchMessage("m2", "Second", "", "");
    service->AddResearchMessage("m3", "Third", "", "", true);
    Window_Ads* w = open();
    // The list's two unread, then the first of them shown.
    EXPECT_EQ(look(w, main), "1 -ND m1 [1]");
    QTest::mouseClick(w->BtnNext, Qt::LeftButton);
    EXPECT_EQ(look(w, main), "1 PND m2 [0]");
    QTest::mouseClick(w->BtnNext, Qt::LeftButton);
    EXPECT_EQ(look(w, main), "1 P-D m3 [0]");

    // The menu command brings the open window forward without fetching again.
    const int calls = int(service->Calls().size());
    MenuBar_main::instance()->item("FileResearch")->trigger();
    EXPECT_EQ(Window_Ads::existing(), w);
    EXPECT_EQ(service->Calls().size(), calls);

    // Deleting the last shows the one before it; deleting the first shows the next.
    QTest::mouseClick(w->BtnDelete, Qt::LeftButton);
    EXPECT_EQ(look(w, main), "1 P-D m2 [0]");
    QTest::mouseClick(w->BtnBack, Qt::LeftButton);
    QTest::mouseClick(w->BtnDelete, Qt::LeftButton);
    EXPECT_EQ(look(w, main), "1 --D m2 [0]");
    EXPECT_TRUE(w->BtnDelete->isEnabled());
    QTest::mouseClick(w->BtnDelete, Qt::LeftButton);
    EXPECT_EQ(look(w, main), "2 --- There are no new messages. [0]");
    EXPECT_EQ(service->CallFunctions().filter("delete_one_ad").size(), 3);
    close(w);
    EXPECT_EQ(storedCount(), "AdsCount=0");

    // Opened again: the service holds none for this viewer.
    w = open();
    EXPECT_EQ(look(w, main), "2 --- There are no new messages. [0]");
}

TEST_F(Window_AdsTest, ALostConnectionEndsReadingAndTheMessageStillCounts)
{
    service->AddResearchMessage("m1", "First", "", "");
    service->AddResearchMessage("m2", "Second", "", "");
    Window_Ads* w = open();
    EXPECT_EQ(look(w, main), "1 -ND m1 [1]");
    NetworkAvailability::setOverride([] { return false; });
    QTest::mouseClick(w->BtnNext, Qt::LeftButton);
    EXPECT_EQ(look(w, main), "2 --- An online connection is needed to read research messages. [0]");
    close(w);
    EXPECT_EQ(storedCount(), "AdsCount=0");
}

// A message that the service does not give is not shown blank: its page says why, in the words
// of the list, and the message stays unread until it is shown.
TEST_F(Window_AdsTest, AMessageTheServiceDoesNotGiveSaysWhyAndStaysUnread)
{
    service->AddResearchMessage("m1", "First", "", "");
    service->AddResearchMessage("m2", "Second", "", "");
    // (The speed rule's minute made two seconds, for the server that never answers.)
    const int window = HttpLimits::SpeedWindowMs;
    const auto restore = qScopeGuard([window] { HttpLimits::SpeedWindowMs = window; });
    HttpLimits::SpeedWindowMs = 2000;
    const auto failure = [](Window_Ads* w) {
        return w->SttPageFailure->isVisibleTo(w) ? w->SttPageFailure->text() : QString();
    };
    const struct
    {
        StandInService::Fault fault;
        QString text;
        int messages; // the boxes of the call itself
        int status = 500; // the error status of Fault::Status
    } failures[] = {
        {StandInService::Fault::Mute,
         "The online service's answer did not come in time, so this message could not be shown. Please try again "
         "later.",
         0},
        {StandInService::Fault::Drop,
         "The connection to the online service was broken off before its answer came, so this message could not be "
         "shown. Please try again later.",
         0},
        {StandInService::Fault::Status,
         "The online service failed to answer (a fault on its side), so this message could not be shown. Please try "
         "again later.",
         0},
        {StandInService::Fault::Status,
         "The online service failed to answer (a fault on its side), so this message could not be shown. Please try "
         "again later.",
         0, 503},
        {StandInService::Fault::Garble,
         "The online service's answer could not be read, so this message could not be shown. Please try again later.",
         0},
        {StandInService::Fault::Refuse,
         "The online service refused to send this message, so it could not be shown. Please try again later.\n\nThe "
         "service said: The service refused this call.",
         0}};
    for (const auto& f : failures) {
        SCOPED_TRACE(int(f.fault));
        dialogs.shown.clear();
        service->SetFault("show_ad_for_one_user", {f.fault, 1, f.status});
        Window_Ads* w = open();
        EXPECT_EQ(look(w, main), "1 -ND m1 [2]");
        EXPECT_EQ(failure(w), f.text);
        EXPECT_EQ(dialogs.shown.size(), f.messages);
        // Never shown, so never read: Delete takes nothing away unseen, and the count stays.
        EXPECT_FALSE(w->BtnDelete->isEnabled());
        QTest::mouseClick(w->BtnDelete, Qt::LeftButton);
        EXPECT_EQ(look(w, main), "1 -ND m1 [2]");
        close(w);
        EXPECT_EQ(storedCount(), "AdsCount=2");
        service->ClearFaults();
    }
    EXPECT_EQ(service->CallFunctions().filter("delete_one_ad"), QStringList());

    // The next message comes, and the one that failed comes when it is asked for again.
    service->SetFault("show_ad_for_one_user", {StandInService::Fault::Mute, 1});
    Window_Ads* w = open();
    EXPECT_EQ(look(w, main), "1 -ND m1 [2]");
    QTest::mouseClick(w->BtnNext, Qt::LeftButton);
    EXPECT_EQ(look(w, main), "1 P-D m2 [1]");
    EXPECT_EQ(failure(w), "");
    ASSERT_TRUE(w->AdsViewer());
    EXPECT_TRUE(w->AdsViewer()->isVisibleTo(w));
    QTest::mouseClick(w->BtnBack, Qt::LeftButton);
    EXPECT_EQ(look(w, main), "1 -ND m1 [0]");
    EXPECT_EQ(failure(w), "");
    close(w);
    EXPECT_EQ(storedCount(), "AdsCount=0");
}

TEST_F(Window_AdsTest, ClosingWhileTheListIsAwaitedLeavesTheWindowAlone)
{
    service->AddResearchMessage("m1", "First", "", "");
    AdsShared::SaveAdsCount(3);
    service->SetFault("get_ads_list", {StandInService::Fault::Hold, 1});
    // The user closes the window while the list call waits (its wait runs the events).
    bool busyLook = false;
    QObject::connect(service.get(), &StandInService::CallReceived, service.get(), [&](const QString&) {
        QTimer::singleShot(0, service.get(), [&] {
            Window_Ads* w = Window_Ads::existing();
            busyLook = !w->BtnNext->isEnabled() && w->ProgressWheel1->isVisibleTo(w) && w->BtnCancel->isEnabled();
            QTest::mouseClick(w->BtnCancel, Qt::LeftButton);
            EXPECT_FALSE(w->isVisible());
            service->Release();
        });
    });
    main->TlbAgent->itmResearch->trigger();
    QPointer<Window_Ads> w = Window_Ads::existing();
    ASSERT_TRUE(WaitFor::state([w] { return w.isNull(); }));
    EXPECT_TRUE(busyLook);
    EXPECT_EQ(service->CallFunctions(), QStringList("get_ads_list"));
    // The list never reached the window: the stored count stays.
    EXPECT_EQ(storedCount(), "AdsCount=3");
}

TEST_F(Window_AdsTest, OnlyAWebAddressLeavesAndOnlyByItsScheme)
{
    Window_Ads w;
    const struct
    {
        const char* url;
        bool taken;
    } cases[] = {
        {"https://www.example.org/study", true},
        {"HTTP://www.example.org/", true},
        {"file:///etc/passwd", false},
        {"file:///tmp/x?go=https://www.example.org", false},
        {"javascript:alert('http://x')", false},
        {"data:text/html,https://x", false},
        {"ftp://www.example.org/", false},
        {"mailto:someone@example.org", false},
        {"Research/m1", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_EQ(w.AdsViewer_CancelLoad(QUrl(QString::fromLatin1(c.url))), c.taken) << c.url;
        EXPECT_EQ(opened.size(), c.taken ? 1 : 0) << c.url;
    }
}

TEST_F(Window_AdsTest, AMessageRunsNoScriptAndItsLinksOpenOnlyWhenClicked)
{
    // Three bands of links: a local file, a web page, a web page in a window of its own. The
    // script and the refresh would leave on their own.
    service->AddResearchMessage(
        "m1", "<title>quiet</title><meta http-equiv=\"refresh\" content=\"0;url=https://www.example.org/refresh\">",
        "<a href=\"file:///etc/hostname\" style=\"display:block;height:60px;width:480px\">file</a>"
        "<a href=\"https://www.example.org/study\" style=\"display:block;height:60px;width:480px\">study</a>"
        "<a href=\"https://www.example.org/new\" target=\"_blank\" "
        "style=\"display:block;height:60px;width:480px\">new</a>"
        "<script>document.title = 'ran'; location.href = 'https://www.example.org/script';</script>"
        "<img src=\"../Merrowin.rsd\"><img src=\"file:///etc/hostname\">",
        "");
    Window_Ads* w = open();
    ASSERT_EQ(look(w, main), "1 --D m1 [0]");
    ConfinedWebView* view = w->AdsViewer();
    ASSERT_TRUE(view);
    ASSERT_TRUE(WaitFor::state([view] {
        const QString title = WebViews::page(view)->title();
        return title == "quiet" || title == "ran";
    }));
    EXPECT_EQ(WebViews::page(view)->title(), "quiet");
    EXPECT_EQ(WebViews::page(view)->url().scheme(), "data");
    // Nothing but the page may load: no file of the support folder or its cache, no address.
    for (const QUrl& url :
         {QUrl::fromLocalFile(supportPath() + "/Merrowin.rsd"), QUrl::fromLocalFile(supportPath() + "/Research/m1"),
          QUrl("https://www.example.org/i.png"), QUrl("data:text/html,other")})
        EXPECT_FALSE(view->allows(url)) << url.toString().toStdString();

    QWidget* surface = WebViews::surface(view);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(60, 40));
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(60, 100));
    ASSERT_TRUE(WaitFor::state([this] { return service->CallFunctions().count("one_ad_clicked") == 1; }));
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(60, 160));
    ASSERT_TRUE(WaitFor::state([this] { return service->CallFunctions().count("one_ad_clicked") == 2; }));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://www.example.org/study"), QUrl("https://www.example.org/new")}));
    EXPECT_EQ(service->Calls().last().fields.value("ad"), "m1");
    EXPECT_EQ(service->Calls().last().fields.value("client"), "desktop");
    EXPECT_EQ(WebViews::page(view)->url().scheme(), "data");
}

TEST_F(Window_AdsTest, TheEditMenuSelectsAndCopiesTheMessageText)
{
    service->AddResearchMessage("m1", "<title>shown</title>", "<p>Words of the study</p>", "");
    Window_Ads* w = open();
    ConfinedWebView* view = w->AdsViewer();
    ASSERT_TRUE(view);
    ASSERT_TRUE(WaitFor::state([view] { return WebViews::page(view)->title() == "shown"; }));
    QApplication::setActiveWindow(w);
    view->setFocus();
    ASSERT_TRUE(WaitFor::state([view] { return view->hasFocus(); }));
    QApplication::clipboard()->clear();
    MenuBar_main::instance()->item("EditSelectAll")->trigger();
    MenuBar_main::instance()->item("EditCopy")->trigger();
    EXPECT_TRUE(WaitFor::state([] {
        return QApplication::clipboard()->text().trimmed() == QStringLiteral("Words of the study");
    })) << QApplication::clipboard()->text().toStdString();
}

} // namespace
