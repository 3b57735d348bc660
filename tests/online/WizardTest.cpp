// The sync wizard against the stand-in service, driven as a user drives it.
#include "OnlineFixture.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "online/SyncBackupFolder.h"
#include "online/SyncDone.h"
#include "online/SyncExecution.h"
#include "online/SyncLogin.h"
#include "online/SyncOption.h"
#include "online/Window_sync.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class WizardTest : public OnlineTest
{
protected:
    // The diary's seven upload documents, as the upload would make them now.
    static QStringList documents()
    {
        MerDatabase* db = GlobalFunctions::db.get();
        return {db->ExportTableAsXML("data", "Merdate"),
                db->ExportTableAsXML("define", "RecordItemDefine"),
                db->ExportTableAsXML("goals", "goals"),
                db->ExportTableAsXML("item", "RecordItem"),
                db->ExportTableAsXML("plan", "MerPlanData"),
                db->ExportSettingsAsXML(),
                db->ExportTemplatesAsXML()};
    }

    // A second computer: a fresh diary in place of this one.
    void freshDiary()
    {
        closeDiary();
        for (const QString& name : QDir(supportPath()).entryList(QDir::Files))
            if (name != QLatin1String("OnlineServiceAddress"))
                QFile::remove(QDir(supportPath()).filePath(name));
        openDiary();
    }

    // Uploads the open diary to the stand-in's account.
    void upload()
    {
        Window_sync* wizard = openWizard();
        ASSERT_TRUE(login(wizard, kUser, kPassword));
        choose(wizard, 2);
        ASSERT_TRUE(waitForEnd(wizard));
        ASSERT_EQ(wizard->WizStep, 9) << dialogs.last().message.toStdString();
        delete wizard;
    }

    // The key pressed on the wizard as the active window, as the user presses it; true when the
    // wizard closed.
    static bool closedByKey(Window_sync* wizard, Qt::Key key)
    {
        wizard->activateWindow();
        if (!QTest::qWaitFor([wizard] { return QApplication::focusWindow() == wizard->windowHandle(); }, 10000))
            return false;
        QTest::keyClick(QApplication::focusWindow(), key);
        return QTest::qWaitFor([wizard] { return !wizard->isVisible(); }, 10000);
    }
};

TEST_F(WizardTest, AnUploadAndADownloadIntoAFreshDiaryBringEverythingBack)
{
    fillDiary(120);
    const QString uploaded = content(diary());
    const QStringList uploadedDocuments = documents();

    Window_sync* wizard = openWizard();
    ASSERT_TRUE(login(wizard, kUser, kPassword));
    ASSERT_EQ(wizard->WizStep, 2);
    // A new account has nothing: the diary holds the most recent data.
    EXPECT_TRUE(wizard->SO->RbnCoverServer->isChecked());
    choose(wizard, 2);
    ASSERT_TRUE(waitForEnd(wizard));
    ASSERT_EQ(wizard->WizStep, 9) << dialogs.last().message.toStdString();
    EXPECT_EQ(wizard->SE->ProgressExec->value(), 2200);
    EXPECT_EQ(wizard->SD->SttText->text(), "Your data has been uploaded successfully.");
    EXPECT_EQ(wizard->BtnCancel->text(), "Close");
    EXPECT_TRUE(wizard->BtnResearch->isVisible());
    QStringList order;
    for (const StandInService::Call& call : service->Calls())
        order << call.function + (call.fields.contains("type") ? " " + call.fields.value("type") : QString());
    EXPECT_EQ(order, (QStringList{"login", "get_data_info", "upload_synch_data 4", "upload_synch_data 5",
                                  "upload_synch_data 2", "upload_synch_data 6", "upload_synch_data 1",
                                  "upload_synch_data 3", "upload_synch_data 0", "start_updating",
                                  // the first sync's research profile
                                  "get_research_desktop"}));
    // Escape on the Finished page closes the wizard, as its Close button does.
    EXPECT_TRUE(closedByKey(wizard, Qt::Key_Escape));
    delete wizard;

    // On a second computer with a fresh diary whose own settings must stay.
    freshDiary();
    MerSettings* own = GlobalFunctions::db->Setting.get();
    own->ProxyAddress = "proxy.example";
    own->ProxyPort = 3128;
    own->PwQuestion = "First pet?";
    own->AdsViewersID = "viewer-1";
    ASSERT_TRUE(GlobalFunctions::db->SaveSettingsOnOwnConnection());
    service->ClearCalls();

    wizard = openWizard();
    ASSERT_TRUE(login(wizard, kUser, kPassword, true));
    ASSERT_EQ(wizard->WizStep, 2);
    const QByteArray beforeDownload = bytes(diary());
    EXPECT_TRUE(wizard->SO->RbnCoverLocal->isChecked());
    choose(wizard, 1);
    ASSERT_TRUE(waitForEnd(wizard));
    ASSERT_EQ(wizard->WizStep, 9) << dialogs.last().message.toStdString();
    EXPECT_EQ(service->CallFunctions(), (QStringList{"login", "get_data_info", "download_plan", "download_setting",
                                                     "download_goals", "download_template", "download_define",
                                                     "download_item", "download_data", "get_research_desktop"}));
    EXPECT_EQ(wizard->SE->ProgressExec->value(), 2200);
    // Return on the Finished page closes the wizard, as its Close button does.
    EXPECT_TRUE(closedByKey(wizard, Qt::Key_Return));
    delete wizard;

    EXPECT_EQ(content(diary()), uploaded);
    EXPECT_EQ(documents(), uploadedDocuments);
    // This computer's own settings stayed, and the account is remembered.
    const MerSettings* now = GlobalFunctions::db->Setting.get();
    EXPECT_EQ(now->ProxyAddress, "proxy.example");
    EXPECT_EQ(now->ProxyPort, 3128);
    EXPECT_EQ(now->PwQuestion, "First pet?");
    EXPECT_EQ(now->AdsViewersID, "viewer-1");
    EXPECT_EQ(now->WebUserName, kUser);
    EXPECT_TRUE(now->SavePassword);
    EXPECT_FALSE(now->WebPassword.isEmpty());

    // The diary as it was just before the download is kept, privately; the working copy is gone.
    const QStringList kept = QDir(SyncBackupFolder::Path()).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(bytes(QDir(SyncBackupFolder::Path()).filePath(kept.first())) == beforeDownload);
    EXPECT_EQ(mode(SyncBackupFolder::Path()), 0700);
    EXPECT_EQ(mode(QDir(SyncBackupFolder::Path()).filePath(kept.first())), 0600);
    EXPECT_EQ(mode(diary()), 0600);
    EXPECT_FALSE(QFileInfo::exists(GlobalFunctions::db->GetSyncDBFile()));
    // That dated copy is the only one: no second copy is left beside the backup.
    EXPECT_FALSE(QFileInfo::exists(
        QDir(GlobalFunctions::BackupFolder(GlobalFunctions::DBBackFilePath)).filePath("Merrowin.before-restore")));
}

} // namespace
