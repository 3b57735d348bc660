#include "OldDiaryFiles.h"
#include "SecurityFixture.h"
#include "TabWalk.h"

#include "app/MenuBar_main.h"
#include "app/ShowMainWindow.h"
#include "platform/SqlDatabase.h"

#include <QAction>

namespace {

const QColor kGrey(0x4C, 0x4C, 0x4C);

class Window_setpassTest : public SecurityTest
{
protected:
    void SetUp() override
    {
        SecurityTest::SetUp();
        main = new Window_main;
        main->setAttribute(Qt::WA_DeleteOnClose, false);
        main->show();
        App::MainWindowLoaded = true;
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }

    // The File > Password... command, with the windows it opens played by the drivers given.
    void passwordCommand(const QVariantList& answers)
    {
        for (const QVariant& a : answers)
            dialogs.add(a);
        MenuBar_main::instance()->enableMenuItems();
        QAction* item = MenuBar_main::instance()->item(QStringLiteral("FilePassword"));
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }
    // Opens the dialog on a diary without a password and runs `drive` on it.
    void setPassword(const std::function<void(Window_setpass*)>& drive) { passwordCommand({setpass(drive)}); }

    static QColor textColour(const QLineEdit* field) { return field->palette().color(QPalette::Text); }
    // The question and the answer as the diary file holds them.
    static QString storedInFile()
    {
        SqlDatabase conn(GlobalFunctions::DatabaseFilePath());
        if (!conn.Connect())
            return "<no connection>";
        auto rs = conn.SQLSelect("SELECT PwQuestion, PwAnswer FROM MerSettings");
        return rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() + "|" + rs->IdxField(2).StringValue() : "<no row>";
    }

    Window_main* main = nullptr;
};

TEST_F(Window_setpassTest, TheChecksComeInOrderAndStoreNothingUntilAllPass)
{
    setPassword([this](Window_setpass* w) {
        EXPECT_EQ(w->windowTitle(), "Set Password");
        EXPECT_EQ(w->size(), QSize(376, 284));
        EXPECT_EQ(w->windowModality(), Qt::WindowModal);
        EXPECT_EQ(w->OKButton->geometry(), QRect(255, 244, 80, 20));
        EXPECT_EQ(w->CancelButton->geometry(), QRect(165, 244, 80, 20));
        EXPECT_FALSE(w->PbnRemove->isEnabled());
        EXPECT_EQ(w->TxtQuestion->text(), "(question)");
        EXPECT_EQ(textColour(w->TxtQuestion), kGrey);
        EXPECT_EQ(w->TxtAnswer->text(), "");
        EXPECT_EQ(w->TxtAnswer->placeholderText(), "(answer)");
        EXPECT_EQ(w->TxtAnswer->echoMode(), QLineEdit::Password);

        const struct
        {
            const char* password;
            const char* confirm;
            const char* answer;
            const char* question; // nullptr: left at its placeholder
            const char* message;
            QLineEdit* focus;
        } steps[] = {
            {"", "", "", nullptr, "Please enter your password.", w->EdfPassword},
            // The confirmation is compared exactly.
            {"Secret", "secret", "", nullptr, "The passwords you entered do not match.", w->EdfConfirm},
            {"Secret", "Secret", "Rex", nullptr, "Please enter a question for the answer.", w->TxtQuestion},
            {"Secret", "Secret", "", "First pet?", "Please enter an answer for the question.", w->TxtAnswer},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.message);
            type(w->EdfPassword, step.password);
            type(w->EdfConfirm, step.confirm);
            if (step.question)
                type(w->TxtQuestion, step.question);
            type(w->TxtAnswer, step.answer);
            click(w->OKButton);
            EXPECT_EQ(messages().last(), step.message);
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(waitFor([&] { return step.focus->hasFocus(); }));
            EXPECT_FALSE(PasswordShared::HasPassword());
            EXPECT_EQ(settings()->PwQuestion, "");
        }
        // The question field lost its placeholder when it got the focus.
        EXPECT_EQ(w->TxtQuestion->text(), "First pet?");
        EXPECT_EQ(textColour(w->TxtQuestion), Qt::black);

        type(w->TxtAnswer, "Rex the Dog");
        click(w->OKButton);
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(messages().size(), 4);
    EXPECT_TRUE(PasswordShared::ValidatePassword("Secret"));
    EXPECT_EQ(settings()->PwQuestion, "First pet?");
    EXPECT_TRUE(settings()->PwAnswer.startsWith("$argon2id$"));
    EXPECT_TRUE(PasswordShared::AnswerMatches("rex the dog", settings()->PwAnswer));
    EXPECT_EQ(storedInFile(), "First pet?|" + settings()->PwAnswer);
}

TEST_F(Window_setpassTest, ThePlaceholdersCountAsEmptyInAnyLetterCase)
{
    storeRecovery("First pet?", PasswordShared::HashAnswer("Rex"));
    setPassword([](Window_setpass* w) {
        fillIn(w, "pw", "(QUESTION)", "(Answer)");
        // Leaving the field puts the grey placeholder back.
        EXPECT_TRUE(waitFor([&] { return w->TxtAnswer->hasFocus(); }));
        EXPECT_EQ(textColour(w->TxtQuestion), kGrey);
        EXPECT_EQ(w->TxtQuestion->text(), "(question)");
        click(w->OKButton);
    });
    // Neither question nor answer: the recovery is removed.
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(PasswordShared::ValidatePassword("pw"));
    EXPECT_EQ(storedInFile(), "|");
}

// The stored answer is never shown; an empty answer field keeps it, and an answer of an older
// diary is stored anew as a hash.
TEST_F(Window_setpassTest, TheStoredAnswerStaysHiddenAndIsKept)
{
    storeRecovery("First pet?", oldAnswerForm("Rex"));
    setPassword([](Window_setpass* w) {
        EXPECT_EQ(w->TxtQuestion->text(), "First pet?");
        EXPECT_EQ(textColour(w->TxtQuestion), Qt::black);
        EXPECT_EQ(w->TxtAnswer->text(), "");
        EXPECT_EQ(w->TxtAnswer->placeholderText(), "(leave empty to keep the stored answer)");
        type(w->EdfPassword, "pw");
        type(w->EdfConfirm, "pw");
        // Only the letter case of the question changes: not a change.
        type(w->TxtQuestion, "FIRST PET?");
        click(w->OKButton);
    });
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(settings()->PwQuestion, "First pet?");
    EXPECT_TRUE(settings()->PwAnswer.startsWith("$argon2id$"));
    EXPECT_TRUE(PasswordShared::AnswerMatches("REX", settings()->PwAnswer));
    EXPECT_EQ(storedInFile(), "First pet?|" + settings()->PwAnswer);

    // Only an answer stored: the question keeps its placeholder, in black.
    storeRecovery("", settings()->PwAnswer);
    const QString answer = settings()->PwAnswer;
    passwordCommand({QVariant::fromValue(Window_password::Driver([](Window_password* w) {
                         w->EdfPassword->setText("pw");
                         QTest::mouseClick(w->OKButton, Qt::LeftButton);
                     })),
                     setpass([](Window_setpass* w) {
                         EXPECT_TRUE(w->PbnRemove->isEnabled());
                         EXPECT_EQ(w->TxtQuestion->text(), "(question)");
                         EXPECT_EQ(textColour(w->TxtQuestion), Qt::black);
                         click(w->CancelButton);
                     })});
    EXPECT_EQ(settings()->PwAnswer, answer);
}

TEST_F(Window_setpassTest, RemoveAsksFirstAndKeepsTheQuestion)
{
    ASSERT_TRUE(PasswordShared::SavePassword("pw"));
    const QString answer = PasswordShared::HashAnswer("Rex");
    storeRecovery("First pet?", answer);
    const QVariant rightPassword = QVariant::fromValue(Window_password::Driver([](Window_password* w) {
        w->EdfPassword->setText("pw");
        QTest::mouseClick(w->OKButton, Qt::LeftButton);
    }));
    passwordCommand({rightPassword, setpass([this](Window_setpass* w) {
                         EXPECT_TRUE(w->PbnRemove->isEnabled());
                         type(w->EdfPassword, "typed");
                         dialogs.add(QStringLiteral("No"));
                         click(w->PbnRemove);
                         const Dialogs::Shown asked = dialogs.last();
                         EXPECT_EQ(asked.title, "Remove Password");
                         EXPECT_EQ(asked.message, "Do you want to remove your password?");
                         EXPECT_EQ(asked.buttons, QStringList({"Yes", "No"}));
                         EXPECT_EQ(asked.icon, Dialogs::Icon::Question);
                         EXPECT_TRUE(w->isVisible());
                         EXPECT_EQ(w->EdfPassword->text(), "typed");
                         dialogs.add(QStringLiteral("Yes"));
                         click(w->PbnRemove);
                         EXPECT_FALSE(w->isVisible());
                     })});
    EXPECT_FALSE(PasswordShared::HasPassword());
    EXPECT_EQ(storedInFile(), "First pet?|" + answer);

    // No password now: the dialog opens at once, with Remove disabled.
    setPassword([](Window_setpass* w) {
        EXPECT_FALSE(w->PbnRemove->isEnabled());
        EXPECT_EQ(w->TxtQuestion->text(), "First pet?");
        click(w->CancelButton);
    });
}

TEST_F(Window_setpassTest, AFailedSaveIsToldAndTheDialogStaysOpen)
{
    ASSERT_TRUE(QDir().mkpath(passwordFile())); // a folder where the file belongs
    passwordCommand({QVariant::fromValue(Window_password::Driver([](Window_password* w) {
        // No password opens a file that cannot be read; the answer would.
        w->EdfPassword->setText("anything");
        QTest::mouseClick(w->OKButton, Qt::LeftButton);
        QTest::mouseClick(w->CancelButton, Qt::LeftButton);
    }))});
    EXPECT_FALSE(kinds().contains("Window_setpass"));

    dialogs.add(setpass([this](Window_setpass* w) {
        fillIn(w, "pw", "First pet?", "Rex");
        click(w->OKButton);
        EXPECT_EQ(messages().last(), "Your password could not be saved.");
        EXPECT_TRUE(dialogs.last().explanation.contains(passwordFile()));
        EXPECT_TRUE(w->isVisible());
        dialogs.add(QStringLiteral("Yes"));
        click(w->PbnRemove);
        EXPECT_EQ(messages().last(), "Your password could not be removed.");
        EXPECT_TRUE(w->isVisible());
        click(w->CancelButton);
    }));
    Window_setpass::ShowModalWithin(main);
    EXPECT_EQ(settings()->PwQuestion, "");
    EXPECT_EQ(storedInFile(), "|");
}

// The password and its security question are stored together or not at all: when the backup copy
// before the question's write cannot be made, neither is stored and the dialog stays open; an OK
// once the backup works stores both.
TEST_F(Window_setpassTest, APasswordIsNeverStoredWithoutItsQuestion)
{
    const QString diary = GlobalFunctions::DatabaseFilePath();
    // The settings, which hold the question, cannot be written.
    ASSERT_TRUE(OldDiaryFiles::run(
        diary, {"CREATE TRIGGER refuse BEFORE UPDATE ON MerSettings BEGIN SELECT RAISE(ABORT, 'read-only'); END"}));
    setPassword([&](Window_setpass* w) {
        fillIn(w, "pw", "First pet?", "Rex");
        click(w->OKButton);
        EXPECT_EQ(messages().last(), "Your password could not be saved.");
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(PasswordShared::HasPassword());
        EXPECT_EQ(settings()->PwQuestion, "");
        EXPECT_EQ(storedInFile(), "|");

        ASSERT_TRUE(OldDiaryFiles::run(diary, {"DROP TRIGGER refuse"}));
        click(w->OKButton);
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(PasswordShared::ValidatePassword("pw"));
    EXPECT_TRUE(storedInFile().startsWith("First pet?|$argon2id$")) << storedInFile().toStdString();
}

// The command asks for the current password first, and the sheet records the main window as
// the active one.
TEST_F(Window_setpassTest, ThePasswordCommandAsksForTheCurrentPasswordFirst)
{
    setPassword([this](Window_setpass* w) {
        EXPECT_EQ(App::ActivedNoSheetWindow.data(), main);
        EXPECT_TRUE(App::ActiveChangeException);
        type(w->EdfPassword, "pw");
        type(w->EdfConfirm, "pw");
        QTest::keyClick(w->EdfConfirm, Qt::Key_Return);
    });
    EXPECT_EQ(kinds(), QStringList{"Window_setpass"});
    EXPECT_TRUE(PasswordShared::ValidatePassword("pw"));
    EXPECT_FALSE(App::ActiveChangeException);

    dialogs.shown.clear();
    passwordCommand({QVariant::fromValue(
        Window_password::Driver([](Window_password* w) { QTest::mouseClick(w->CancelButton, Qt::LeftButton); }))});
    EXPECT_EQ(kinds(), QStringList{"Window_password"});

    dialogs.shown.clear();
    passwordCommand({QVariant::fromValue(Window_password::Driver([](Window_password* w) {
                         w->EdfPassword->setText("pw");
                         QTest::mouseClick(w->OKButton, Qt::LeftButton);
                     })),
                     setpass([](Window_setpass* w) {
                         type(w->EdfPassword, "new");
                         type(w->EdfConfirm, "new");
                         click(w->OKButton);
                     })});
    EXPECT_EQ(kinds(), QStringList({"Window_password", "Window_setpass"}));
    EXPECT_TRUE(PasswordShared::ValidatePassword("new"));
}

// Tab walks the fields from the password down to the question and the answer, then the buttons,
// as they stand; Remove is passed over while it is disabled. A key typed after Tab from the
// confirmation goes into the question and never presses OK: the whole dialog can be filled in and
// confirmed by the keyboard.
TEST_F(Window_setpassTest, TabReachesTheQuestionAndTheAnswerBeforeTheButtons)
{
    const auto walkAll = [](Window_setpass* w, bool withRemove) {
        QList<TabWalk::Control> order{{"Password", w->EdfPassword}, {"Confirm Password", w->EdfConfirm},
                                      {"question", w->TxtQuestion}, {"answer", w->TxtAnswer},
                                      {"OK", w->OKButton},          {"Cancel", w->CancelButton}};
        if (withRemove)
            order.append({"Remove", w->PbnRemove});
        EXPECT_EQ(TabWalk::walk(order, w->EdfPassword, order.size()), TabWalk::round(order));
        return order;
    };
    setPassword([&](Window_setpass* w) {
        const QList<TabWalk::Control> order = walkAll(w, false);
        type(w->EdfPassword, "pw");
        type(w->EdfConfirm, "pw");
        EXPECT_EQ(TabWalk::walk(order, w->EdfConfirm, 1), QStringList{"question"});
        QTest::keyClick(w->windowHandle(), Qt::Key_Space);
        EXPECT_EQ(w->TxtQuestion->text(), " ");
        EXPECT_FALSE(PasswordShared::HasPassword());
        // The rest is typed where the focus is, in a window that the Space has left open.
        ASSERT_TRUE(w->isVisible());

        QTest::keyClick(w->windowHandle(), Qt::Key_Backspace);
        ASSERT_EQ(QApplication::focusWidget(), w->TxtQuestion);
        QTest::keyClicks(QApplication::focusWidget(), "First pet?");
        QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w->TxtAnswer);
        QTest::keyClicks(QApplication::focusWidget(), "Rex");
        QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w->OKButton);
        QTest::keyClick(w->windowHandle(), Qt::Key_Space);
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(PasswordShared::ValidatePassword("pw"));
    EXPECT_EQ(settings()->PwQuestion, "First pet?");
    EXPECT_EQ(messages(), QStringList());

    // With a password set, Remove comes last.
    passwordCommand({QVariant::fromValue(Window_password::Driver([](Window_password* w) {
                         w->EdfPassword->setText("pw");
                         QTest::mouseClick(w->OKButton, Qt::LeftButton);
                     })),
                     setpass([&](Window_setpass* w) {
                         walkAll(w, true);
                         click(w->CancelButton);
                     })});
    EXPECT_EQ(kinds(), QStringList({"Window_setpass", "Window_password", "Window_setpass"}));
}

// Neither the password nor the answer is ever written anywhere as typed, shown or logged; the
// hashes stay out of the exports.
TEST_F(Window_setpassTest, TheSecretsAreNeverWrittenAsTyped)
{
    setPassword([](Window_setpass* w) {
        fillIn(w, "Plum Pudding 77", "Grandmother's town?", "Tobermory");
        click(w->OKButton);
    });
    main->close();
    for (const char* secret : {"Plum Pudding 77", "Tobermory", "tobermory"}) {
        EXPECT_EQ(filesHolding(secret), QStringList()) << secret;
        EXPECT_FALSE(log.join('\n').contains(secret)) << secret;
    }
    for (const QString& exported : {GlobalFunctions::db->ExportSettingsAsXML(),
                                    GlobalFunctions::db->ExportTableAsXML("settings", "MerSettings")}) {
        EXPECT_FALSE(exported.isEmpty());
        EXPECT_FALSE(exported.contains("argon2")) << exported.toStdString();
        EXPECT_FALSE(exported.contains("Grandmother")) << exported.toStdString();
    }
}

class StartUpTest : public SecurityTest
{
protected:
    void SetUp() override
    {
        SecurityTest::SetUp();
        ASSERT_TRUE(PasswordShared::SavePassword("pw"));
        // The diary exists; the start-up opens it anew.
        GlobalFunctions::db.reset();
    }
};

// The prompt comes before the main window; a refused prompt ends the start.
TEST_F(StartUpTest, ThePasswordIsAskedBeforeTheMainWindowOpens)
{
    const auto answer = [](const char* typed, bool* sawMainWindow) {
        return QVariant::fromValue(Window_password::Driver([typed, sawMainWindow](Window_password* w) {
            *sawMainWindow = Window_main::instance() != nullptr;
            w->EdfPassword->setText(typed);
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
            if (w->isVisible())
                QTest::mouseClick(w->CancelButton, Qt::LeftButton);
        }));
    };
    bool sawMainWindow = true;
    dialogs.add(answer("wrong", &sawMainWindow));
    EXPECT_FALSE(GlobalFunctions::ShowMainWindow());
    EXPECT_FALSE(sawMainWindow);
    EXPECT_FALSE(Window_main::instance());
    EXPECT_FALSE(App::MainWindowLoaded);

    sawMainWindow = true;
    dialogs.add(answer("pw", &sawMainWindow));
    EXPECT_TRUE(GlobalFunctions::ShowMainWindow());
    EXPECT_FALSE(sawMainWindow);
    EXPECT_TRUE(Window_main::instance());

    // Without a password there is no prompt.
    delete Window_main::instance();
    ASSERT_TRUE(PasswordShared::SavePassword(""));
    dialogs.shown.clear();
    EXPECT_TRUE(GlobalFunctions::ShowMainWindow());
    EXPECT_FALSE(kinds().contains("Window_password"));
}

} // namespace
