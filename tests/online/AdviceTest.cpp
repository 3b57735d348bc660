// The advice to download at start-up and to upload at quit, from the main window, against the
// stand-in service.
#include "OnlineFixture.h"

#include "app/Window_main.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "online/SyncShared.h"

#include <QTest>
#include <QThread>

namespace {

// Drives the main window's comparison of the diary's last change with the online copy's, and
// checks what the user is offered. The set-up turns online sync on for a filled diary. A test may
// then place the service's modification time before, at or after the diary's, and queues the
// answer to any question it expects before it starts the check or closes the window. The results
// are read from the recorded dialogs, SyncShared::AutoSelectMode and, at start-up, the calls the
// service received.
class AdviceTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        fillDiary(20);
        MerSettings& s = *GlobalFunctions::db->Setting;
        s.WebUserName = kUser;
        s.OnlineSync = true;
        ASSERT_TRUE(GlobalFunctions::db->SaveSettingsOnOwnConnection());
    }
    // The kinds and messages of what was shown.
    QStringList shown() const
    {
        QStringList all;
        // Buttons are added only when there are some, so a window recorded without text or buttons
        // reads "Window_sync: ".
        for (const Dialogs::Shown& s : dialogs.shown)
            all << s.kind + ": " + s.message + (s.buttons.isEmpty() ? QString() : " [" + s.buttons.join('|') + "]");
        return all;
    }
    void serviceChangedLater(qint64 seconds)
    {
        // LastModification counts seconds from 1904 and the service from 1970, hence the
        // subtraction; 3600 makes the online copy one hour newer, -3600 one hour older.
        service->SetModificationTime(kUser, qint64(GlobalFunctions::db->Setting->LastModification) -
                                                SyncShared::SecondsFrom1904To1970 + seconds);
    }
};

TEST_F(AdviceTest, AtStartTheCheckThreadAdvisesADownloadOfNewerOnlineData)
{
    serviceChangedLater(3600);
    dialogs.add(QStringLiteral("Download"));
    main->TimerStartThread_Action();
    // qWaitFor keeps processing events, so work the thread leaves to the main thread can still
    // run.
    ASSERT_TRUE(QTest::qWaitFor([this] { return main->ThreadCheck->isFinished(); }, 30000));
    EXPECT_EQ(shown(), (QStringList{"message: Your latest data is in the online database. Do you want to download it "
                                    "now? [Download|Don't Download]",
                                    "Window_sync: "}));
    EXPECT_EQ(SyncShared::AutoSelectMode, 1);
    // Accepting only opens the wizard with download preselected; no data is fetched yet.
    EXPECT_EQ(service->CallFunctions(), QStringList("get_data_info"));
}

TEST_F(AdviceTest, AtStartNothingIsAdvisedWhenTheDiaryIsAsNew)
{
    // Equal times are the boundary: they must not count as newer.
    serviceChangedLater(0);
    main->TimerStartThread_Action();
    ASSERT_TRUE(QTest::qWaitFor([this] { return main->ThreadCheck->isFinished(); }, 30000));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(service->CallFunctions(), QStringList("get_data_info"));
}

TEST_F(AdviceTest, AtQuitNewerLocalDataAreAdvisedForUpload)
{
    serviceChangedLater(-3600);
    dialogs.add(QStringLiteral("Upload"));
    main->close();
    EXPECT_EQ(shown(), (QStringList{"message: Your latest data is in this application. Do you want to upload it to "
                                    "the online database now? [Upload|Don't Upload]",
                                    "Window_sync: "}));
    EXPECT_EQ(SyncShared::AutoSelectMode, 2);
}

TEST_F(AdviceTest, AtQuitDeclinedAdviceOpensNothing)
{
    // An account that holds nothing yet: the diary's changes are worth an upload.
    dialogs.add(QStringLiteral("Don't Upload"));
    main->close();
    EXPECT_EQ(shown(), QStringList("message: Your latest data is in this application. Do you want to upload it to the "
                                   "online database now? [Upload|Don't Upload]"));
    EXPECT_EQ(SyncShared::AutoSelectMode, 0);
}

} // namespace
