// The wizard's pages and page flow, the login with its remembered password, the progress
// display, the proxy dialog and the dated copies kept after a download.
#include <QTimer>
#include "OnlineFixture.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "online/SyncBackupFolder.h"
#include "online/SyncDone.h"
#include "online/SyncExecution.h"
#include "online/SyncLogin.h"
#include "online/SyncOption.h"
#include "online/SyncShared.h"
#include "online/SyncWelcome.h"
#include "online/Window_proxy.h"
#include "online/Window_sync.h"
#include "platform/NetworkAvailability.h"
#include "platform/SqlDatabase.h"
#include "support/KestrinShared.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class WizardPagesTest : public OnlineTest
{
protected:
    // Goes through GlobalFunctions::db at every call, so a test does not hold on to a settings
    // object across a login or a sync run.
    MerSettings& settings() { return *GlobalFunctions::db->Setting; }
    // Gives the message texts in the order shown and drops the other details of a dialog. The
    // record keeps growing, so a test that wants just the latest messages clears dialogs.shown
    // first.
    QStringList messages() const
    {
        QStringList all;
        for (const Dialogs::Shown& s : dialogs.shown)
            all << s.message;
        return all;
    }
    // Waits until the posted event handlers ran (a focus or click on the password field).
    static void settle() { QTest::qWait(0); }
};

// Follows one password through two wizard windows: stored at the first login, offered as a mask at
// the second, and then replaced by typed text that the service refuses.
TEST_F(WizardPagesTest, ARememberedPasswordComesBackMaskedAndIsSentAsItsDigest)
{
    Window_sync* wizard = openWizard();
    ASSERT_TRUE(login(wizard, kUser, kPassword, true));
    ASSERT_EQ(wizard->WizStep, 2);
    delete wizard;
    // Read after the wizard is gone, so these values do not depend on the window that stored them.
    EXPECT_TRUE(settings().SavePassword);
    EXPECT_EQ(settings().WebUserName, kUser);
    const QString digest = StandInService::Digest(kPassword);
    // WebPassword holds an enciphered form; deciphering it has to give back exactly the digest the
    // service compares.
    EXPECT_EQ(SyncShared::DecipherDigest(settings().WebPassword), digest);
    // The digest is nowhere else: not in the diary file in the clear, not in the system log.
    EXPECT_FALSE(bytes(diary()).contains(digest.toLatin1()));
    // Joining the lines lets one search cover the whole log.
    EXPECT_FALSE(log.join('\n').contains(digest));

    wizard = openWizard();
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    ASSERT_EQ(wizard->WizStep, 1);
    EXPECT_EQ(wizard->SL->EdfName->text(), kUser);
    EXPECT_TRUE(wizard->SL->ChkPass->isChecked());
    // Just the digest was kept, so the field cannot show the password itself and holds a fixed
    // mask instead.
    EXPECT_EQ(wizard->SL->EdfPass->text(), SyncLogin::PasswordMask);
    // A click in the field selects the whole mask, so that typing replaces it.
    QTest::mouseClick(wizard->SL->EdfPass, Qt::LeftButton);
    // The selection is made by a handler posted to the event loop; without this turn of the loop
    // selectedText() would be read too early.
    settle();
    EXPECT_EQ(wizard->SL->EdfPass->selectedText(), SyncLogin::PasswordMask);
    // Emptied here so that first() below is this login and not a call of the earlier one.
    service->ClearCalls();
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([wizard] { return wizard->WizStep == 2; }, 20000));
    // An unchanged mask has to send the remembered digest, not a digest made from the mask's
    // characters.
    EXPECT_EQ(service->Calls().first().fields.value("pwd"), digest);
    // The whole map is compared, so an extra or a missing field fails too, not just a wrong value.
    EXPECT_EQ(service->Calls().first().fields, (QMap<QString, QString>{{"function", "login"},
                                                                       {"version", MerDatabase::VersionText()},
                                                                       {"client", "desktop"},
                                                                       {"user", kUser},
                                                                       {"pwd", digest}}));

    // Back at the login page the field is as it was; typing another password sends its digest.
    QTest::mouseClick(wizard->BtnBack, Qt::LeftButton);
    ASSERT_EQ(wizard->WizStep, 1);
    // Resembles a mask but ends in a space, so it has to count as typed text: a click selects
    // nothing, and the digest sent is that of this exact text, space included.
    wizard->SL->EdfPass->setText("*********** ");
    QTest::mouseClick(wizard->SL->EdfPass, Qt::LeftButton);
    settle();
    EXPECT_TRUE(wizard->SL->EdfPass->selectedText().isEmpty());
    service->ClearCalls();
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    // A refusal leaves WizStep at 1, so the wait watches the error label instead of the step.
    ASSERT_TRUE(QTest::qWaitFor([wizard] { return wizard->SL->SttErrorMac->isVisible(); }, 20000));
    EXPECT_EQ(service->Calls().first().fields.value("pwd"), StandInService::Digest("*********** "));
    EXPECT_EQ(wizard->SL->SttErrorMac->text(), "Username and password are not matched.");
    // After a refusal the page has to be usable again: both buttons enabled, the wheel hidden, the
    // step unchanged.
    EXPECT_TRUE(wizard->BtnNext->isEnabled());
    EXPECT_TRUE(wizard->SL->PtnProxy->isEnabled());
    EXPECT_FALSE(wizard->SL->ProWheel->isVisible());
    EXPECT_EQ(wizard->WizStep, 1);
    // A refused login changes nothing that was remembered.
    EXPECT_EQ(SyncShared::DecipherDigest(settings().WebPassword), digest);
    delete wizard;
}

TEST_F(WizardPagesTest, WithoutRememberPasswordOnlyTheAccountNameStays)
{
    Window_sync* wizard = openWizard();
    ASSERT_TRUE(login(wizard, kUser, kPassword, false));
    ASSERT_EQ(wizard->WizStep, 2);
    // The first login turns the advice switch on and clears FirstLogin; the second login below has
    // to leave the switch alone.
    EXPECT_TRUE(settings().OnlineSync);
    EXPECT_FALSE(settings().FirstLogin);
    delete wizard;
    // Without the tick both the flag and the stored digest have to be empty, while the account
    // name still comes back in the next wizard.
    EXPECT_FALSE(settings().SavePassword);
    EXPECT_TRUE(settings().WebPassword.isEmpty());

    // A later login leaves the advice switch as the user set it.
    settings().OnlineSync = false;
    wizard = openWizard();
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    EXPECT_EQ(wizard->SL->EdfName->text(), kUser);
    EXPECT_TRUE(wizard->SL->EdfPass->text().isEmpty());
    ASSERT_TRUE(login(wizard, kUser, kPassword, false));
    EXPECT_FALSE(settings().OnlineSync);
    delete wizard;

    // A remembered value that does not decipher into a digest is not offered.
    settings().SavePassword = true;
    settings().WebPassword = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    wizard = openWizard();
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    EXPECT_TRUE(wizard->SL->EdfPass->text().isEmpty());
    // Checked besides the field: a digest held behind an empty field could otherwise still be
    // sent.
    EXPECT_TRUE(wizard->Password.isEmpty());
    delete wizard;
}

// Settings that a restore could not read (NotRead) still hold those of the diary it replaced: the
// login page shows the stored account, and the login stores the account over the stored settings.
TEST_F(WizardPagesTest, SettingsARestoreCouldNotReadAreReadAgainBeforeTheLoginStoresTheAccount)
{
    {
        // Writes straight to the diary file, past the settings object in memory. The block ends
        // this connection before the wizard uses the same diary.
        SqlDatabase conn(diary());
        ASSERT_TRUE(conn.Connect());
        ASSERT_TRUE(conn.SQLExecute("UPDATE MerSettings SET WebUserName = 'stored', StayTitle = 'restored'"));
        ASSERT_TRUE(conn.Commit());
    }
    // Memory and file now differ in both columns, so each check below shows which of the two was
    // used.
    settings().WebUserName = "replaced";
    settings().StayTitle = "replaced";
    // Marks the values in memory as out of date; opening the login page then has to fetch the name
    // from the file.
    settings().NotRead = true;
    Window_sync* wizard = openWizard();
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    ASSERT_EQ(wizard->WizStep, 1);
    EXPECT_EQ(wizard->SL->EdfName->text(), "stored");
    settings().NotRead = true; // and once more, as after a restore in the wizard's run
    ASSERT_TRUE(login(wizard, kUser, kPassword, false));
    ASSERT_EQ(wizard->WizStep, 2);
    delete wizard;
    // The text after << is evaluated only when the check fails, so last() is not called on an
    // empty list.
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.last().message.toStdString();
    // WebUserName is the account just logged in, while StayTitle is still the file's value:
    // storing the account did not carry the old "replaced" into the diary.
    EXPECT_EQ(rows(diary(), "SELECT WebUserName, StayTitle FROM MerSettings"),
              QStringList("WebUserName=" + QString(kUser) + "|StayTitle=restored"));
}

// At a later login the remembered name has the focus and is selected, so that the name typed
// over it replaces it; a name the user has typed into stays as it is when the focus comes back.
TEST_F(WizardPagesTest, TheRememberedNameIsReplacedByTheNameTyped)
{
    Window_sync* wizard = openWizard();
    ASSERT_TRUE(login(wizard, kUser, kPassword, false));
    delete wizard;

    wizard = openWizard();
    // Keyboard focus goes to a widget of the active window, so the focus checks below depend on
    // this.
    wizard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard));
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    ASSERT_EQ(wizard->WizStep, 1);
    QLineEdit* name = wizard->SL->EdfName;
    ASSERT_EQ(name->text(), kUser);
    ASSERT_TRUE(QTest::qWaitFor([name] { return QApplication::focusWidget() == name; }));
    // The keys go to whichever widget has the focus, as a user's would. Had the name not been
    // selected, the field would now hold it twice.
    QTest::keyClicks(QApplication::focusWidget(), kUser);
    EXPECT_EQ(name->text(), kUser);
    // Makes the text differ from the remembered name, so it counts as typed when the page is left
    // and entered again.
    QTest::keyClicks(QApplication::focusWidget(), "2");
    QTest::mouseClick(wizard->BtnBack, Qt::LeftButton);
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([name] { return QApplication::focusWidget() == name; }));
    QTest::keyClicks(QApplication::focusWidget(), "3");
    // Had the name been selected again on return, the "3" would have replaced it all and left just
    // "3".
    EXPECT_EQ(name->text(), kUser + QStringLiteral("23"));
    delete wizard;
}

// The checks run in a fixed order, name, password, then network, and each failed one stops the
// login before anything is sent.
TEST_F(WizardPagesTest, TheLoginChecksItsFieldsAndTheNetworkBeforeSending)
{
    Window_sync* wizard = openWizard();
    // The first click leaves the introduction; the second is the login attempt with an empty name.
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    wizard->SL->EdfName->setText(kUser);
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    wizard->SL->EdfPass->setText(kPassword);
    // Both fields are filled by now, so the network check is the one that refuses.
    NetworkAvailability::setOverride([] { return false; });
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    EXPECT_EQ(messages(),
              (QStringList{"Please enter your username or email address and try again.",
                           "Please enter your password and try again.",
                           "Failed to login. Please make sure you are already connected to the internet."}));
    EXPECT_TRUE(service->Calls().isEmpty());

    // A login that fails on its way is not sent again; the page is usable again.
    NetworkAvailability::setOverride([] { return true; });
    // The service now answers the login with status 502, the number that ends the message expected
    // below.
    service->SetFault("login", {StandInService::Fault::Status, 1, 502});
    dialogs.shown.clear();
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs.shown.isEmpty(); }, 20000));
    EXPECT_EQ(messages(), QStringList("The connection to the server is not currently active. Please wait a short while "
                                      "and try again. (Error 502)"));
    // No earlier attempt reached the service, so a count of one proves that the failed login was
    // not repeated.
    EXPECT_EQ(service->Calls().size(), 1);
    EXPECT_TRUE(wizard->BtnNext->isEnabled());
    EXPECT_TRUE(wizard->SL->PtnProxy->isEnabled());
    EXPECT_FALSE(wizard->SL->ProWheel->isVisible());
    EXPECT_EQ(wizard->WizStep, 1);
    delete wizard;
}

TEST_F(WizardPagesTest, TheIntroductionCanBeSkippedFromNowOn)
{
    // The choice is kept as a file: while it exists, the wizard opens at the login page.
    const QString marker = SyncWelcome::SkipIntroFile();
    Window_sync* wizard = openWizard();
    EXPECT_EQ(wizard->WizStep, 0);
    EXPECT_EQ(wizard->SttTitle->text(), "Introduction");
    EXPECT_FALSE(wizard->BtnBack->isVisible());
    // The other computer runs this program as this one does.
    EXPECT_TRUE(wizard->SW->StaticText1->text().startsWith(
        "By using the online sync function you can synchronize your data with other applications: the Merrowin "
        "Online web application, the Merrowin app for your phone, and this software (Linux) running on another "
        "computer.\n\nTo use the sync functionality"))
        << wizard->SW->StaticText1->text().toStdString();
    // The click writes the file at once, without waiting for Next or for the window to close.
    QTest::mouseClick(wizard->SW->ChkSkip, Qt::LeftButton);
    EXPECT_EQ(bytes(marker), "true");
    // The links open the service's registration page and the maker's privacy page.
    QTest::mouseClick(wizard->SW->StaticText2, Qt::LeftButton);
    QTest::mouseClick(wizard->SW->StaticText3, Qt::LeftButton);
    EXPECT_EQ(opened, (QList<QUrl>{service->BaseAddress().resolved(QUrl("/register.php")),
                                   QUrl("https://www.merrowin.example/privacy-policy.html")}));
    // Cancel outside a run closes at once.
    QTest::mouseClick(wizard->BtnCancel, Qt::LeftButton);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    delete wizard;

    wizard = openWizard();
    // The marker file makes this second window start at step 1 instead of 0.
    EXPECT_EQ(wizard->WizStep, 1);
    EXPECT_EQ(wizard->SttTitle->text(), "Login");
    EXPECT_EQ(wizard->BtnNext->text(), "Login");
    QTest::mouseClick(wizard->SL->PtnPass, Qt::LeftButton);
    EXPECT_EQ(opened.last(), service->BaseAddress().resolved(QUrl("/reset_password.php")));
    // A skipped introduction can still be reached with Back, which is where the user can take the
    // choice back.
    QTest::mouseClick(wizard->BtnBack, Qt::LeftButton);
    EXPECT_EQ(wizard->WizStep, 0);
    EXPECT_TRUE(wizard->SW->ChkSkip->isChecked());
    QTest::mouseClick(wizard->SW->ChkSkip, Qt::LeftButton);
    // Clearing the tick removes the file rather than writing another value into it.
    EXPECT_FALSE(QFileInfo::exists(marker));
    delete wizard;
}

TEST_F(WizardPagesTest, TheOptionsPageWantsAChoice)
{
    Window_sync* wizard = openWizard();
    ASSERT_TRUE(login(wizard, kUser, kPassword));
    ASSERT_EQ(wizard->WizStep, 2);
    // Leaves no option chosen, so that Next has something to refuse.
    wizard->SO->Select(0);
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList("Please select an option first."));
    EXPECT_EQ(wizard->WizStep, 2);
    // A click on a chosen option keeps it, the other one clears it.
    QTest::mouseClick(wizard->SO->RbnCoverLocal, Qt::LeftButton);
    QTest::mouseClick(wizard->SO->RbnCoverLocal, Qt::LeftButton);
    EXPECT_TRUE(wizard->SO->RbnCoverLocal->isChecked());
    QTest::mouseClick(wizard->SO->RbnCoverServer, Qt::LeftButton);
    EXPECT_FALSE(wizard->SO->RbnCoverLocal->isChecked());
    QTest::mouseClick(wizard->BtnBack, Qt::LeftButton);
    EXPECT_EQ(wizard->WizStep, 1);
    delete wizard;
}

TEST_F(WizardPagesTest, AnAdvisedDownloadGoesFromTheLoginStraightToTheRun)
{
    fillDiary(5);
    // Set before the window is made: opening the wizard takes the value over and puts the shared
    // one back to 0, so it works for one opening.
    SyncShared::AutoSelectMode = 1;
    Window_sync* wizard = openWizard();
    EXPECT_EQ(SyncShared::AutoSelectMode, 0);
    ASSERT_TRUE(login(wizard, kUser, kPassword));
    ASSERT_TRUE(waitForEnd(wizard));
    // The options page was not even created, so the run went straight on from the login.
    EXPECT_EQ(wizard->SO, nullptr);
    EXPECT_EQ(wizard->Mode, 0);
    EXPECT_EQ(wizard->WizStep, 9);
    EXPECT_EQ(wizard->SD->SttText->text(),
              "Your data has been downloaded successfully. Please click the close button to exit this window.");
    // The first completed sync opens the research profile, once.
    EXPECT_EQ(dialogs.shown.last().kind, "Window_research");
    EXPECT_FALSE(settings().FirstSync);
    // Once the run has ended, the same button closes the window without asking.
    QTest::mouseClick(wizard->BtnCancel, Qt::LeftButton);
    EXPECT_FALSE(wizard->isVisible());
    delete wizard;
    // The next opening is not automatic.
    wizard = openWizard();
    EXPECT_EQ(wizard->AutoSelect, 0);
    delete wizard;
}

// The bar's place depends on the current call and on how much of it is done, not on where the bar
// stood before. The calls are set by hand, so no transfer runs.
TEST_F(WizardPagesTest, TheBarFollowsTheTransferAndTheStoredRecords)
{
    auto* wizard = new Window_sync;
    // The progress page is made by hand because this wizard does not go through the pages that
    // lead to it.
    wizard->SE = new SyncExecution(wizard);
    auto value = [wizard] { return wizard->SE->ProgressExec->value(); };
    auto status = [wizard] { return wizard->SE->SttTips->text(); };
    // Puts function and type into PostParams, the one thing that tells the progress methods which
    // call is under way.
    auto call = [wizard](const QString& function, const QString& type = QString()) {
        wizard->PostParams = APIRequest(function);
        if (!type.isEmpty())
            wizard->PostParams.Set("type", type);
    };
    call("download_define");
    wizard->SetProcessDownload(50, 100, false);
    EXPECT_EQ(value(), 525);
    EXPECT_EQ(status(), "Downloading main entries and notes...");
    // The last argument tells storing from transferring: half of the transfer stood at 525, half
    // of the storing stands at 825, so storing lies further along.
    wizard->SetProcessDownload(1, 2, true);
    EXPECT_EQ(value(), 825);
    call("download_item");
    // A total of 0 must not lead to a division by zero; the bar still gets a definite place.
    wizard->SetProcessDownload(3, 0, true);
    EXPECT_EQ(value(), 1250);
    EXPECT_EQ(status(), "Downloading main entries and notes...");
    call("download_template");
    wizard->SetProcessDownload(1, 1, true);
    // The bar moves back from 1250 to 350 here, because the saved searches have an earlier place
    // of their own.
    EXPECT_EQ(value(), 350);
    EXPECT_EQ(status(), "Downloading saved searches...");
    call("upload_synch_data", "3");
    wizard->SetProcessUpload(1, 4);
    EXPECT_EQ(value(), 1150);
    EXPECT_EQ(status(), "Uploading main entries and notes...");
    call("upload_synch_data", "9");
    wizard->SetProcessUpload(1, 1);
    // Type 9 has no place on the bar, so the value stays as type 3 left it.
    EXPECT_EQ(value(), 1150);
    call("start_updating");
    wizard->SetProcessUpload(1, 1);
    // The server's own work changes the status text but not the bar.
    EXPECT_EQ(value(), 1150);
    EXPECT_EQ(status(), "Waiting for the server to update your records...");
    call("login");
    wizard->SetProcessUpload(1, 1);
    wizard->SetProcessDownload(1, 1, false);
    // The login is not part of the progress display, so neither direction moves the bar.
    EXPECT_EQ(value(), 1150);
    delete wizard;
}

TEST_F(WizardPagesTest, TheTimerCreepsOnAfterAConnectingStatus)
{
    SyncExecution page;
    // The page's own timer is stopped so that the ticks made by hand are the only ones counted.
    page.TimerAdjust->stop();
    page.SttTips->setText("Connecting server to upload data...");
    page.NextState = "Uploading main entries and notes...";
    page.ProgressExec->setValue(400);
    // Fifteen ticks leave the bar at 400. The sixteenth puts NextState in place of the connecting
    // status and moves the bar to 410.
    for (int tick = 1; tick <= 15; ++tick)
        page.TimerAdjust_Action();
    EXPECT_EQ(page.ProgressExec->value(), 400);
    page.TimerAdjust_Action();
    EXPECT_EQ(page.SttTips->text(), "Uploading main entries and notes...");
    EXPECT_EQ(page.ProgressExec->value(), 410);
    // 600 further ticks take the bar from 410 to 960, slower than one unit a tick.
    for (int tick = 0; tick < 10 * 60; ++tick)
        page.TimerAdjust_Action();
    EXPECT_EQ(page.ProgressExec->value(), 410 + 550);

    // Without a next status, the connecting status empties after 16 ticks and nothing creeps.
    SyncExecution other;
    other.TimerAdjust->stop();
    other.SttTips->setText("Connect");
    for (int tick = 0; tick < 16; ++tick)
        other.TimerAdjust_Action();
    EXPECT_EQ(other.SttTips->text(), "");
    // Emptying the status still moves the bar by one step of 10; after that an empty status keeps
    // it there.
    EXPECT_EQ(other.ProgressExec->value(), 10);
    for (int tick = 0; tick < 100; ++tick)
        other.TimerAdjust_Action();
    EXPECT_EQ(other.ProgressExec->value(), 10);
    // A count that went on past 15 gives way at the very next tick; "Conn" is no connecting status.
    other.SttTips->setText("Conn");
    other.TimerAdjust_Action();
    // A status counts as connecting when it begins with "Connect". The tick count was not started
    // afresh for this new text, so it is emptied at once instead of after 16 ticks.
    other.SttTips->setText("Connect again");
    other.TimerAdjust_Action();
    EXPECT_EQ(other.SttTips->text(), "");
}

TEST_F(WizardPagesTest, TheProxyDialogStoresAPortFrom1To65535)
{
    // Set before the dialog is made, since its fields are filled from the settings at that point.
    settings().ProxyUsed = true;
    settings().ProxyAddress = "old.example";
    settings().ProxyPort = 8080;
    Window_proxy dialog;
    EXPECT_TRUE(dialog.ChkProxyUsed->isChecked());
    EXPECT_EQ(dialog.EdfAddress->text(), "old.example");
    EXPECT_EQ(dialog.EdfPort->text(), "8080");
    // The platform's order: Cancel on the left, the default Save on the right.
    EXPECT_EQ(dialog.OKButton->text(), "Cancel");
    // The button names do not follow their labels: clicks on CancelButton below save, and the
    // click on OKButton cancels.
    EXPECT_EQ(dialog.CancelButton->text(), "Save");
    EXPECT_TRUE(dialog.CancelButton->isDefault());

    // With the proxy in use, an empty address, an empty port or a port of zero such as "00000"
    // counts as missing, while 70000 fits the field but is over 65535. With the proxy off,
    // anything is stored, even a blank address and no port. 65535 is the highest port accepted.
    const struct
    {
        bool used;
        const char* address;
        const char* port;
        const char* message; // nullptr: stored
    } cases[] = {{true, "proxy.example", "", "Please enter both the server address and the port."},
                 {true, "proxy.example", "00000", "Please enter both the server address and the port."},
                 {true, "", "3128", "Please enter both the server address and the port."},
                 {true, "proxy.example", "70000", "Please enter a port from 1 to 65535."},
                 {false, " ", "", nullptr},
                 {true, "proxy.example", "65535", nullptr}};
    for (const auto& c : cases) {
        dialogs.shown.clear();
        // A successful save hides the dialog, so it is shown again for each case.
        dialog.show();
        dialog.ChkProxyUsed->setChecked(c.used);
        dialog.EdfAddress->setText(c.address);
        dialog.EdfPort->setText(c.port);
        QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
        if (c.message) {
            EXPECT_EQ(messages(), QStringList(c.message)) << c.address << ":" << c.port;
            // A refused entry keeps the dialog open, so the user can correct it.
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_TRUE(dialogs.shown.isEmpty());
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(settings().ProxyUsed, c.used);
            EXPECT_EQ(settings().ProxyAddress, c.address);
            // An empty port is stored as 0, which is also what toInt() gives for an empty text.
            EXPECT_EQ(settings().ProxyPort, QString(c.port).toInt());
        }
    }
    // The digits field takes five digits at most.
    dialog.EdfPort->clear();
    // The sixth and seventh digit and the letter are dropped while typing.
    QTest::keyClicks(dialog.EdfPort, "1234567a");
    EXPECT_EQ(dialog.EdfPort->text(), "12345");
    // Cancelling stores nothing.
    dialog.show();
    dialog.EdfAddress->setText("never.example");
    QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    // This is the address of the last case that was stored.
    EXPECT_EQ(settings().ProxyAddress, "proxy.example");
}

TEST_F(WizardPagesTest, CopiesOlderThan90DaysArePrunedWhenADownloadIsKept)
{
    const QString folder = SyncBackupFolder::Path();
    // A plain file in the folder's place gives way to the folder.
    ASSERT_TRUE(KestrinShared::WriteAllText(folder, "in the way"));
    // A fixed time at midnight makes the 90-day limit fall on an exact second.
    const QDateTime now(QDate(2010, 8, 8), QTime(0, 0));
    // The local name hides the fixture's diary(), so this test copies a small text file of its
    // own.
    const QString diary = home() + "/diary";
    ASSERT_TRUE(KestrinShared::WriteAllText(diary, "the diary before"));
    // Replaces the plain file with a folder and puts a copy in it, named after the given time.
    SyncBackupFolder::Keep(diary, now);
    ASSERT_TRUE(QFileInfo(folder).isDir());
    // One name just inside the limit, one just outside it, and two that are not valid dates, as
    // February has no 30th.
    for (const char* name : {"2010-05-10 10-00-00", "2010-05-09 23-59-59", "not a date", "2010-02-30 00-00-00"})
        ASSERT_TRUE(KestrinShared::WriteAllText(QDir(folder).filePath(name), "old"));
    QDir(folder).mkdir("2000-01-01 folder");

    // The time is now 2010-08-07 23:59:59. A copy of May 9 has its limit at August 7, 00:00, and
    // goes; one of May 10 has it at August 8, 00:00, and stays. The time of day in the name does
    // not count. Names that are no date stay, and so does the subfolder, though its name begins
    // with an old date.
    SyncBackupFolder::Keep(diary, now.addSecs(-1));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"2000-01-01 folder", "2010-02-30 00-00-00", "2010-05-10 10-00-00", "2010-08-07 23-59-59",
                           "2010-08-08 00-00-00", "not a date"}));
    EXPECT_EQ(bytes(QDir(folder).filePath("2010-08-07 23-59-59")), "the diary before");
    // Exactly 90 days after its day began it stays; one second later it goes.
    EXPECT_FALSE(SyncBackupFolder::Expired("2010-05-10 10-00-00", now));
    EXPECT_TRUE(SyncBackupFolder::Expired("2010-05-10 10-00-00", now.addSecs(1)));
    // Two seconds past midnight the copy of May 10 is over its limit, so keeping a new copy
    // removes it.
    SyncBackupFolder::Keep(diary, now.addSecs(2));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("2010-05-10 10-00-00")));
    // Copies hold the whole diary, so the folder and the files are open to their owner alone.
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_EQ(mode(QDir(folder).filePath("2010-08-08 00-00-02")), 0600);
}

} // namespace
