// After a restore that could not read the restored diary's settings, what asks the online service
// for something of the settings (the close's upload advice, the research messages) reads them
// again first: it asks for the restored diary, never for the one it replaced, and while they
// cannot be read it asks nothing and one box says so.
#include "LockWaits.h"
#include "OldDiaryFiles.h"
#include "OnlineFixture.h"
#include "ReadFault.h"

#include "app/ToolbarDelegate.h"
#include "app/Window_main.h"
#include "database/DiaryFileFixtures.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "online/AdsShared.h"
#include "online/Window_Ads.h"
#include "support/GlobalFunctions.h"

#include <QAction>
#include <QFile>
#include <QStackedWidget>
#include <QTest>

#include "WaitFor.h"

namespace {

class RestoredSettingsTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        AdsShared::ForgetMemoryCache();
        fillDiary(20);
        // The diary about to be replaced syncs with the account and has its own viewer id; the
        // diary restored over it never asked for online sync.
        closeDiary();
        ASSERT_TRUE(OldDiaryFiles::run(diary(), {"UPDATE MerSettings SET OnlineSync = 1, WebUserName = 'robin', "
                                                 "AdsViewersID = '@replaced'"}));
        ASSERT_TRUE(QFile::copy(diary(), source()));
        ASSERT_TRUE(OldDiaryFiles::run(source(), {"UPDATE MerSettings SET OnlineSync = 0, WebUserName = '', "
                                                  "AdsViewersID = '@restored'"}));
        diaryBytes = DiaryFileFixtures::bytesOf(diary());
        sourceBytes = DiaryFileFixtures::bytesOf(source());
        openDiary();
    }
    void TearDown() override
    {
        delete Window_Ads::existing();
        AdsShared::ForgetMemoryCache();
        OnlineTest::TearDown();
    }
    QString source() const { return home() + "/restored.db"; }
    // Both files as they were, and the diary opened as a start opens it.
    bool reset()
    {
        dialogs.shown.clear();
        GlobalFunctions::db.reset();
        if (!DiaryFileFixtures::writeBytes(diary(), diaryBytes) ||
            !DiaryFileFixtures::writeBytes(source(), sourceBytes))
            return false;
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        return GlobalFunctions::db->Opened() && GlobalFunctions::db->Setting->AdsViewersID == "@replaced";
    }
    // Restores the source over the diary with the restore's own read of the new settings (the
    // last of its reads of them) refused; the replaced diary's settings stay in memory, unread.
    void restoreWithSettingsUnread()
    {
        int reads = 0;
        for (bool more = true; more && reads < 20;) {
            ASSERT_TRUE(reset());
            const ReadFault count(QStringLiteral("MerSettings"), QStringLiteral("StayTitle"), reads, [] {});
            ASSERT_TRUE(main->RestoreBackDBFile(source()));
            more = count.happened();
            reads += more ? 1 : 0;
        }
        ASSERT_GT(reads, 0);
        ASSERT_TRUE(reset());
        {
            const ReadFault fault(QStringLiteral("MerSettings"), QStringLiteral("StayTitle"), reads - 1);
            ASSERT_TRUE(main->RestoreBackDBFile(source()));
            ASSERT_TRUE(fault.happened());
        }
        ASSERT_TRUE(GlobalFunctions::db->Setting->NotRead);
        ASSERT_EQ(GlobalFunctions::db->Setting->AdsViewersID, "@replaced");
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown.first().message, "Your diary was restored, but its settings could not be read.");
        dialogs.shown.clear();
        service->ClearCalls();
    }
    QStringList messages() const
    {
        QStringList all;
        for (const Dialogs::Shown& s : dialogs.shown)
            all << s.message;
        return all;
    }
    QByteArray diaryBytes;
    QByteArray sourceBytes;
};

} // namespace

// The restored diary does not sync: its close asks the service nothing and offers no upload. While
// another program holds it, its settings cannot be read: nothing is asked, and one box says so.
TEST_F(RestoredSettingsTest, TheClosesUploadAdviceIsOnlyTheRestoredDiarys)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "readable");
        restoreWithSettingsUnread();
        {
            const LockWaits waits;
            std::unique_ptr<HeldDiary> other;
            if (held)
                other = std::make_unique<HeldDiary>(diary());
            main->close();
        }
        EXPECT_FALSE(main->isVisible());
        EXPECT_EQ(service->CallFunctions(), QStringList());
        if (held)
            EXPECT_EQ(messages(), QStringList("Merrowin could not compare your data with the online database because "
                                              "another program is using your diary."));
        else
            EXPECT_EQ(messages(), QStringList());
        main->show();
        dialogs.shown.clear();
    }
    EXPECT_EQ(rows(diary(), "SELECT OnlineSync, WebUserName FROM MerSettings"),
              QStringList("OnlineSync=0|WebUserName="));
}

// The research list is asked for under the restored diary's viewer id; while the settings cannot be
// read it is not asked for, and one box says so.
TEST_F(RestoredSettingsTest, ResearchAsksUnderTheRestoredDiarysViewerID)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "readable");
        restoreWithSettingsUnread();
        {
            const LockWaits waits;
            std::unique_ptr<HeldDiary> other;
            if (held)
                other = std::make_unique<HeldDiary>(diary());
            main->TlbAgent->itmResearch->trigger();
            Window_Ads* w = Window_Ads::existing();
            ASSERT_TRUE(w);
            ASSERT_TRUE(WaitFor::state([w] { return w->ResearchPanel->currentIndex() != 0; }));
        }
        QStringList users;
        for (const StandInService::Call& call : service->Calls())
            users << call.function + " " + call.fields.value("user");
        if (held) {
            EXPECT_EQ(users, QStringList());
            EXPECT_EQ(messages(), QStringList("The research messages could not be loaded because another program is "
                                              "using your diary."));
        } else {
            ASSERT_FALSE(users.isEmpty());
            EXPECT_EQ(users.first(), "get_ads_list @restored");
            EXPECT_FALSE(users.join(' ').contains("@replaced")) << users.join(", ").toStdString();
            EXPECT_EQ(messages(), QStringList());
        }
        delete Window_Ads::existing();
    }
}
