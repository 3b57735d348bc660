// The research-message client against the stand-in service: the viewer identity, the list and
// the unread count, the page caches and what a refused, garbled or hostile reply may change.
#include "OnlineFixture.h"

#include "app/ToolbarDelegate.h"
#include "app/Window_main.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "online/AdsShared.h"
#include "platform/NetworkAvailability.h"
#include "support/KestrinShared.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

namespace {

using Fault = StandInService::Fault;

class AdsSharedTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        AdsShared::ForgetMemoryCache();
    }
    void TearDown() override
    {
        AdsShared::ForgetMemoryCache();
        OnlineTest::TearDown();
    }

    // Two unread messages and a read one.
    void threeMessages()
    {
        service->AddResearchMessage("m1", "<b>First</b>", "<p>one</p>", "<i>end</i>");
        service->AddResearchMessage("m2", "Second", "two", "");
        service->AddResearchMessage("m3", "Third", "three", "", true);
    }
    QString pageFile(const QString& id) const { return supportPath() + "/Research/" + id; }
    QString storedCount() { return rows(diary(), "SELECT AdsCount FROM MerSettings").value(0); }
    // A list and a count that the service did not answer leave the unviewed messages ("kept")
    // and the stored count (7) as they were.
    void expectListAndCountKept()
    {
        QStringList unviewed{"kept"};
        AdsShared::Outcome outcome = AdsShared::Outcome::Success;
        EXPECT_TRUE(AdsShared::GetAdsIDList(unviewed, &outcome).isEmpty());
        EXPECT_NE(outcome, AdsShared::Outcome::Success);
        EXPECT_EQ(unviewed, QStringList("kept"));
        EXPECT_EQ(AdsShared::GetUnviewedAdsCount(), 7);
        EXPECT_EQ(storedCount(), "AdsCount=7");
    }
    QStringList shownMessages() const
    {
        QStringList out;
        for (const Dialogs::Shown& s : dialogs.shown)
            out << s.message;
        return out;
    }
};

TEST_F(AdsSharedTest, TheViewerIdentityIsMadeOnceAndKeptOnceTheServiceHasSeenIt)
{
    // The main window's opening made it; neither the settings nor the diary hold it yet.
    const QString id = AdsShared::GetViewersID();
    EXPECT_EQ(GlobalFunctions::db->Setting->AdsViewersID, "");
    EXPECT_TRUE(
        QRegularExpression("^@[0-9]{6,36}[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-4[0-9a-fA-F]{3}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$")
            .match(id)
            .hasMatch())
        << id.toStdString();
    EXPECT_GE(id.size(), 43);
    EXPECT_LE(id.size(), 73);
    EXPECT_EQ(AdsShared::GetViewersID(), id);
    EXPECT_EQ(rows(diary(), "SELECT AdsViewersID FROM MerSettings"), QStringList("AdsViewersID="));

    // A call the service refused leaves it unsaved; one it answered stores it.
    service->SetFault("get_ads_list", {Fault::Refuse, 1});
    QStringList unviewed;
    AdsShared::GetAdsIDList(unviewed);
    EXPECT_EQ(rows(diary(), "SELECT AdsViewersID FROM MerSettings"), QStringList("AdsViewersID="));
    AdsShared::GetAdsIDList(unviewed);
    EXPECT_EQ(rows(diary(), "SELECT AdsViewersID FROM MerSettings"), QStringList("AdsViewersID=" + id));
    closeDiary();
    openDiary();
    EXPECT_EQ(AdsShared::GetViewersID(), id);

    // A stored identity of another form is kept as it is.
    GlobalFunctions::db->Setting->AdsViewersID = "viewer-1";
    EXPECT_EQ(AdsShared::GetViewersID(), "viewer-1");
}

TEST_F(AdsSharedTest, TheListAndTheCountCarryTheViewerAloneAndTheCountIsStored)
{
    threeMessages();
    QStringList unviewed{"old"};
    AdsShared::Outcome outcome = AdsShared::Outcome::NoReply;
    EXPECT_EQ(AdsShared::GetAdsIDList(unviewed, &outcome), (QStringList{"m1", "m2", "m3"}));
    EXPECT_EQ(outcome, AdsShared::Outcome::Success);
    EXPECT_EQ(unviewed, (QStringList{"m1", "m2"}));
    EXPECT_EQ(AdsShared::GetUnviewedAdsCount(), 2);
    EXPECT_EQ(storedCount(), "AdsCount=2");

    ASSERT_EQ(service->Calls().size(), 2);
    for (const StandInService::Call& call : service->Calls()) {
        EXPECT_EQ(call.fields.value("user"), AdsShared::GetViewersID());
        EXPECT_FALSE(call.fields.contains("pwd"));
        EXPECT_NE(call.fields.value("user"), kUser);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(AdsSharedTest, ARefusedGarbledOrMissingReplyChangesNothing)
{
    threeMessages();
    AdsShared::SaveAdsCount(7);
    // The list's and the count's callers tell a failed reply in words of their own: neither call
    // shows a message.
    const struct
    {
        Fault fault;
        QString message; // the failed-reply message, when one is shown
        bool logged;     // an entry names the call without the reply
    } cases[] = {
        {Fault::Refuse, QString(), false},
        {Fault::WrongFunction, QString(), false},
        {Fault::NoType, QString(), false},
        {Fault::Garble, QString(), true},
        {Fault::Drop, QString(), false},
        {Fault::Status, QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fault));
        dialogs.shown.clear();
        log.clear();
        service->ClearFaults();
        service->SetFault("*", {c.fault, -1});
        expectListAndCountKept();
        // Neither shows a message: the count belongs to the check thread, the list to its window.
        EXPECT_EQ(shownMessages(), c.message.isEmpty() ? QStringList() : QStringList(c.message));
        EXPECT_EQ(log.size(), c.logged ? 2 : 0);
        for (const QString& entry : log) {
            EXPECT_TRUE(entry.contains("Location: AdsShared.")) << entry.toStdString();
            EXPECT_FALSE(entry.contains("<function>")) << entry.toStdString();
        }
    }
    service->ClearFaults();

    // Without a connection nothing is sent.
    NetworkAvailability::setOverride([] { return false; });
    service->ClearCalls();
    QStringList unviewed{"kept"};
    EXPECT_TRUE(AdsShared::GetAdsIDList(unviewed).isEmpty());
    EXPECT_EQ(unviewed, QStringList("kept"));
    EXPECT_EQ(AdsShared::GetUnviewedAdsCount(), 7);
    EXPECT_TRUE(service->Calls().isEmpty());
}

TEST_F(AdsSharedTest, EveryCallIsSentOnceAndAReplyTooDeepOrWithoutEndChangesNothing)
{
    threeMessages();
    AdsShared::SaveAdsCount(7);
    // A connection dropped after the request: the service may have acted on it, so nothing is
    // sent again.
    service->SetFault("*", {Fault::Drop, -1});
    AdsShared::OneAdClicked("m1");
    AdsShared::DeleteAd("m1");
    QStringList unviewed{"kept"};
    EXPECT_TRUE(AdsShared::GetAdsIDList(unviewed).isEmpty());
    EXPECT_EQ(AdsShared::GetUnviewedAdsCount(), 7);
    EXPECT_EQ(service->CallFunctions(),
              (QStringList{"one_ad_clicked", "delete_one_ad", "get_ads_list", "count_unviewed_ads"}));

    StandInService::FaultSpec deep{Fault::Raw, -1};
    deep.body = "<response><function>count_unviewed_ads</function><type>S</type><data>" +
                QByteArray("<a>").repeated(400000) + QByteArray("</a>").repeated(400000) + "</data></response>";
    const struct
    {
        const char* name;
        StandInService::FaultSpec spec;
        const char* logged;
    } cases[] = {{"nested 400,000 deep", deep, "could not be read"},
                 {"without end", {Fault::Endless, -1}, "passed 4194304 bytes and was not read"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service->ClearFaults();
        service->ClearCalls();
        service->SetFault("*", c.spec);
        log.clear();
        expectListAndCountKept();
        EXPECT_EQ(service->CallFunctions(), (QStringList{"get_ads_list", "count_unviewed_ads"}));
        ASSERT_EQ(log.size(), 2);
        for (const QString& entry : log)
            EXPECT_TRUE(entry.contains(QLatin1String(c.logged))) << entry.toStdString();
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(AdsSharedTest, TheCheckThreadCountsTheBadgeAndShowsNothing)
{
    threeMessages();
    main->TimerStartThread_Action();
    ASSERT_TRUE(QTest::qWaitFor([this] { return main->ThreadCheck->isFinished(); }, 30000));
    EXPECT_EQ(main->TlbAgent->AdsNumber(), 2);
    EXPECT_EQ(storedCount(), "AdsCount=2");

    // A refused count on that thread shows no message and keeps the count.
    service->SetFault("count_unviewed_ads", {Fault::Refuse, 1});
    int count = -1;
    QThread* thread = QThread::create([&count] { count = AdsShared::GetUnviewedAdsCount(); });
    thread->start();
    ASSERT_TRUE(QTest::qWaitFor([thread] { return thread->isFinished(); }, 30000));
    delete thread;
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// What the check thread stores (the viewer id the service has now seen, the count) is changed in
// the settings on the window's thread, as everything else that shows or stores them is.
TEST_F(AdsSharedTest, TheCheckThreadChangesTheSettingsOnlyOnTheWindowsThread)
{
    threeMessages();
    ASSERT_TRUE(rows(diary(), "SELECT AdsViewersID FROM MerSettings").value(0) == "AdsViewersID=" ||
                rows(diary(), "SELECT AdsViewersID FROM MerSettings").value(0) == "AdsViewersID=NULL");
    QList<QThread*> changedOn;
    MerDatabase::SetOnObjectChanged([&changedOn](const Persistentable* object) {
        if (object == GlobalFunctions::db->Setting.get())
            changedOn << QThread::currentThread();
    });
    main->TimerStartThread_Action();
    const bool finished = QTest::qWaitFor([this] { return main->ThreadCheck->isFinished(); }, 30000);
    MerDatabase::SetOnObjectChanged(nullptr);
    ASSERT_TRUE(finished);
    EXPECT_EQ(storedCount(), "AdsCount=2");
    EXPECT_TRUE(rows(diary(), "SELECT AdsViewersID FROM MerSettings").value(0).startsWith("AdsViewersID=@"));
    ASSERT_EQ(changedOn.size(), 2); // the viewer id, then the count
    for (QThread* thread : std::as_const(changedOn))
        EXPECT_EQ(thread, qApp->thread());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(AdsSharedTest, PagesComeFromMemoryThenTheirFileThenTheService)
{
    threeMessages();
    const QString page = AdsShared::ShowAd("m1");
    EXPECT_EQ(page, AdsShared::PageText("<b>First</b>", "<p>one</p>", "<i>end</i>"));
    EXPECT_TRUE(page.startsWith("<html><style type=\"text/css\"> \rp {font-family: arial, verdana, sans-serif; "
                                "font-size:13}\r</style> <body><p><b>First</b><p/><p>one</p><i>end</i><html/>"));
    EXPECT_EQ(AdsShared::PageText("", "", "").size(), 118);
    EXPECT_EQ(KestrinShared::ReadAllText(pageFile("m1")), page);
    EXPECT_EQ(mode(pageFile("m1")), 0600);
    EXPECT_EQ(service->CallFunctions(), QStringList("show_ad_for_one_user"));
    const StandInService::Call call = service->Calls().value(0);
    EXPECT_EQ(call.fields.value("ad"), "m1");
    EXPECT_EQ(call.fields.value("client"), "desktop");

    // Memory first: the file is not read again, nothing is sent, also offline.
    NetworkAvailability::setOverride([] { return false; });
    ASSERT_TRUE(KestrinShared::WriteAllText(pageFile("m1"), "changed on disk"));
    EXPECT_EQ(AdsShared::ShowAd("m1"), page);
    // A new run: the file answers without the service.
    AdsShared::ForgetMemoryCache();
    EXPECT_EQ(AdsShared::ShowAd("m1"), "changed on disk");
    EXPECT_EQ(service->Calls().size(), 1);

    // An empty file is no page: without a connection nothing, with one the service again.
    AdsShared::ForgetMemoryCache();
    ASSERT_TRUE(KestrinShared::WriteAllText(pageFile("m1"), ""));
    EXPECT_EQ(AdsShared::ShowAd("m1"), "");
    NetworkAvailability::setOverride([] { return true; });
    EXPECT_EQ(AdsShared::ShowAd("m1"), page);
    EXPECT_EQ(KestrinShared::ReadAllText(pageFile("m1")), page);
    EXPECT_EQ(service->Calls().size(), 2);
}

TEST_F(AdsSharedTest, ARefusedOrGarbledPageIsNotCachedAndAskedForAgain)
{
    threeMessages();
    for (const Fault fault : {Fault::Garble, Fault::WrongFunction, Fault::NoType, Fault::Refuse}) {
        SCOPED_TRACE(int(fault));
        service->SetFault("show_ad_for_one_user", {fault, 1});
        EXPECT_EQ(AdsShared::ShowAd("m2"), "");
        EXPECT_FALSE(QFile::exists(pageFile("m2")));
    }
    EXPECT_EQ(AdsShared::ShowAd("m2"), AdsShared::PageText("Second", "two", ""));
    EXPECT_TRUE(QFile::exists(pageFile("m2")));
    EXPECT_EQ(service->Calls().size(), 5);
}

TEST_F(AdsSharedTest, AnIdThatCouldLeaveTheCacheFolderIsRefused)
{
    QDir().mkpath(supportPath() + "/Research/sub");
    const QString hostile[] = {"",
                               ".",
                               "..",
                               "../Merrowin.rsd",
                               "sub/../../x",
                               "a\\b",
                               "/etc/hostname",
                               QStringLiteral("a") + QChar(0) + QStringLiteral("b")};
    for (const QString& id : hostile) {
        SCOPED_TRACE(id.toStdString());
        service->AddResearchMessage(id, "header", "body", "");
        EXPECT_FALSE(AdsShared::IsUsableID(id));
        EXPECT_EQ(AdsShared::ShowAd(id), "");
        AdsShared::OneAdClicked(id);
        AdsShared::DeleteAd(id);
    }
    EXPECT_TRUE(service->Calls().isEmpty());
    EXPECT_EQ(QDir(supportPath() + "/Research").entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList("sub"));
    EXPECT_FALSE(QFile::exists(supportPath() + "/x"));
    for (const char* id : {"a..b", "..a", "message 7", "ünïcode"})
        EXPECT_TRUE(AdsShared::IsUsableID(QString::fromUtf8(id))) << id;
}

TEST_F(AdsSharedTest, AFileNamedLikeTheCacheFolderMakesWayAndADeletedPageGoes)
{
    threeMessages();
    ASSERT_TRUE(KestrinShared::WriteAllText(supportPath() + "/Research", "a file"));
    EXPECT_FALSE(AdsShared::ShowAd("m1").isEmpty());
    EXPECT_TRUE(QFileInfo(supportPath() + "/Research").isDir());
    EXPECT_EQ(mode(supportPath() + "/Research"), 0700);

    // Offline nothing is sent and the page stays; a confirmed deletion removes it.
    NetworkAvailability::setOverride([] { return false; });
    AdsShared::DeleteAd("m1");
    EXPECT_TRUE(QFile::exists(pageFile("m1")));
    NetworkAvailability::setOverride([] { return true; });
    service->SetFault("delete_one_ad", {Fault::Refuse, 1});
    AdsShared::DeleteAd("m1");
    EXPECT_TRUE(QFile::exists(pageFile("m1")));
    AdsShared::DeleteAd("m1");
    EXPECT_FALSE(QFile::exists(pageFile("m1")));
    EXPECT_EQ(service->CallFunctions(), (QStringList{"show_ad_for_one_user", "delete_one_ad", "delete_one_ad"}));
    const StandInService::Call call = service->Calls().value(2);
    EXPECT_FALSE(call.fields.contains("client"));
    QStringList unviewed;
    EXPECT_EQ(AdsShared::GetAdsIDList(unviewed), (QStringList{"m2", "m3"}));
}

} // namespace
