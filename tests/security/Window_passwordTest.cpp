#include "SecurityFixture.h"
#include "TabWalk.h"
#include "platform/WindowFit.h"
#include <QApplication>
#include <QTimer>
#include <QWindow>

namespace {

const char* const kWrongPassword = "The password that you entered is not valid.";
const char* const kWrongAnswer = "The answer you entered is not correct.";
const char* const kRemoved = "Your password has been successfully removed.";

class Window_passwordTest : public SecurityTest
{
protected:
    void SetUp() override
    {
        SecurityTest::SetUp();
        ASSERT_TRUE(PasswordShared::SavePassword("Open Sesame"));
    }

    // Opens the recovery panel and waits until it shows.
    static void openRecovery(Window_password* w)
    {
        click(w->DisclosureTriangle1);
        EXPECT_TRUE(waitFor([&] { return w->PassSNPanel->isVisible(); }));
        EXPECT_TRUE(waitFor([&] { return w->height() == 337; })) << w->height();
    }
    static QLineEdit* answer(Window_password* w) { return w->PassSNPanel->EdfAnswer; }
};

TEST_F(Window_passwordTest, TheRightPasswordOpensAndCancelRefuses)
{
    // Return presses OK; nothing is shown for a right password.
    EXPECT_TRUE(prompt([](Window_password* w) {
        EXPECT_EQ(w->windowTitle(), "Password");
        EXPECT_EQ(w->size(), QSize(380, 152));
        EXPECT_EQ(w->StaticText1->text(), "Please input password first.");
        EXPECT_EQ(w->EdfPassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(w->OKButton->geometry(), QRect(280, 112, 80, 20));
        EXPECT_EQ(w->CancelButton->geometry(), QRect(190, 112, 80, 20));
        EXPECT_FALSE(w->PassSNPanel->isVisible());
        QTest::keyClicks(w->EdfPassword, "Open Sesame");
        QTest::keyClick(w->EdfPassword, Qt::Key_Return);
        EXPECT_FALSE(w->isVisible());
    }));
    EXPECT_TRUE(dialogs.shown.size() == 1 && dialogs.shown.first().kind == "Window_password");
    EXPECT_FALSE(PasswordShared::PasswordCorrect);

    // Cancel and Escape refuse, whatever was typed, also after a prompt that ended with true.
    EXPECT_FALSE(prompt([](Window_password* w) {
        QTest::keyClicks(w->EdfPassword, "Open Sesame");
        click(w->CancelButton);
    }));
    EXPECT_FALSE(prompt([](Window_password* w) {
        openRecovery(w);
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    }));
    EXPECT_TRUE(PasswordShared::HasPassword());
}

TEST_F(Window_passwordTest, ThreeWrongPasswordsLeaveOnlyCancel)
{
    EXPECT_FALSE(prompt([this](Window_password* w) {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(attempt);
            // Letter case counts; an empty field is tried like any other text.
            type(w->EdfPassword, attempt == 1 ? "open sesame" : attempt == 2 ? "" : "Open Sesame!");
            click(w->OKButton);
            EXPECT_EQ(messages().size(), attempt);
            EXPECT_EQ(lastMessage(), kWrongPassword);
            EXPECT_EQ(w->EdfPassword->text(), "");
            const bool left = attempt < 3;
            EXPECT_EQ(w->OKButton->isEnabled(), left);
            EXPECT_EQ(w->EdfPassword->isEnabled(), left);
            EXPECT_EQ(w->DisclosureTriangle1->isEnabled(), left);
            EXPECT_FALSE(PasswordShared::PasswordCorrect);
            EXPECT_TRUE(w->isVisible());
        }
        // The disclosure cannot be opened any more; only Cancel is left.
        click(w->DisclosureTriangle1);
        EXPECT_FALSE(w->DisclosureTriangle1->isChecked());
        click(w->CancelButton);
    }));

    // The count is per window: a new prompt allows three more.
    EXPECT_TRUE(prompt([](Window_password* w) {
        EXPECT_TRUE(w->OKButton->isEnabled());
        type(w->EdfPassword, "Open Sesame");
        click(w->OKButton);
    }));
}

TEST_F(Window_passwordTest, ThreeWrongAnswersLeaveOnlyCancel)
{
    storeRecovery("First pet?", PasswordShared::HashAnswer("Rex"));
    EXPECT_FALSE(prompt([this](Window_password* w) {
        EXPECT_EQ(w->PassSNPanel->LbQuestion->text(), "First pet?");
        EXPECT_EQ(answer(w)->echoMode(), QLineEdit::Password);
        // Two wrong passwords don't count against the answers.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            type(w->EdfPassword, "wrong");
            click(w->OKButton);
        }
        type(w->EdfPassword, "Open Sesame");
        // Before the answer field has had the focus (it takes it as the panel shows) OK does
        // nothing: not even the right password in the disabled field is tried.
        click(w->DisclosureTriangle1);
        ASSERT_TRUE(w->Timer1->isActive());
        click(w->OKButton);
        EXPECT_EQ(messages().size(), 2);
        EXPECT_EQ(w->PassSNPanel->FocusItem, 0);
        EXPECT_TRUE(waitFor([&] { return w->PassSNPanel->isVisible(); }));
        EXPECT_TRUE(waitFor([&] { return w->height() == 337; })) << w->height();
        EXPECT_FALSE(w->EdfPassword->isEnabled());
        EXPECT_EQ(w->EdfPassword->text(), "Open Sesame");
        EXPECT_EQ(w->OKButton->y(), 297);
        EXPECT_TRUE(w->isVisible());

        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(attempt);
            // Blanks count; an empty field is compared like any other text.
            type(answer(w), attempt == 1 ? "Rex " : attempt == 2 ? "" : "Max");
            EXPECT_EQ(w->PassSNPanel->FocusItem, 1);
            click(w->OKButton);
            EXPECT_EQ(lastMessage(), kWrongAnswer);
            EXPECT_EQ(messages().size(), 2 + attempt);
            EXPECT_EQ(answer(w)->text(), "");
            const bool left = attempt < 3;
            EXPECT_EQ(w->OKButton->isEnabled(), left);
            EXPECT_EQ(answer(w)->isEnabled(), left);
            EXPECT_TRUE(w->DisclosureTriangle1->isEnabled());
            EXPECT_FALSE(w->EdfPassword->isEnabled());
        }
        // Closing the disclosure gives the password field back, but OK stays disabled.
        click(w->DisclosureTriangle1);
        EXPECT_FALSE(w->PassSNPanel->isVisible());
        EXPECT_TRUE(w->EdfPassword->isEnabled());
        EXPECT_EQ(w->EdfPassword->text(), "Open Sesame");
        EXPECT_TRUE(waitFor([&] { return w->height() == 152; })) << w->height();
        EXPECT_EQ(w->OKButton->y(), 112);
        EXPECT_FALSE(w->OKButton->isEnabled());
        EXPECT_EQ(w->PassSNPanel->FocusItem, 1);
        click(w->CancelButton);
    }));
    EXPECT_TRUE(PasswordShared::HasPassword());
}

TEST_F(Window_passwordTest, TheRightAnswerRemovesThePassword)
{
    const QString stored = PasswordShared::HashAnswer("Rex the Dog");
    storeRecovery("First pet?", stored);
    EXPECT_TRUE(prompt([](Window_password* w) {
        openRecovery(w);
        type(answer(w), "REX THE DOG");
        click(w->OKButton);
        EXPECT_FALSE(w->isVisible());
    }));
    EXPECT_EQ(messages(), QStringList{kRemoved});
    EXPECT_FALSE(PasswordShared::HasPassword());
    // The question and the answer stay for the next password.
    EXPECT_EQ(settings()->PwQuestion, "First pet?");
    EXPECT_EQ(settings()->PwAnswer, stored);
}

// Tab walks the password, the two buttons and the "Forgot Password" disclosure; with the
// recovery open, the answer (which stands above the buttons), the two buttons and the disclosure,
// and never the disabled password field; without a stored question the buttons and the
// disclosure.
TEST_F(Window_passwordTest, TabWalksTheControlsThatCanBeUsed)
{
    const auto controls = [](Window_password* w) {
        return QList<TabWalk::Control>{{"Password", w->EdfPassword},
                                       {"answer", answer(w)},
                                       {"OK", w->OKButton},
                                       {"Cancel", w->CancelButton},
                                       {"Forgot Password", w->DisclosureTriangle1}};
    };
    for (const bool question : {true, false}) {
        SCOPED_TRACE(question ? "with a question" : "without a question");
        if (question)
            storeRecovery("First pet?", PasswordShared::HashAnswer("Rex"));
        else
            storeRecovery("", "");
        EXPECT_FALSE(prompt([&](Window_password* w) {
            EXPECT_EQ(TabWalk::walk(controls(w), w->EdfPassword, 4),
                      QStringList({"OK", "Cancel", "Forgot Password", "Password"}));
            openRecovery(w);
            if (question)
                EXPECT_EQ(TabWalk::walk(controls(w), answer(w), 4),
                          QStringList({"OK", "Cancel", "Forgot Password", "answer"}));
            else
                EXPECT_EQ(TabWalk::walk(controls(w), w->OKButton, 3), QStringList({"Cancel", "Forgot Password", "OK"}));
            click(w->CancelButton);
        }));
    }
}

// The recovery by keyboard alone: Tab reaches the disclosure, Space opens it, and the answer
// field takes the focus as it shows, so the typed answer and Return remove the password. After a
// click on the disclosure the answer field takes the focus in the same way.
TEST_F(Window_passwordTest, TheKeyboardOpensTheRecoveryAndTheAnswerTakesTheFocus)
{
    storeRecovery("First pet?", PasswordShared::HashAnswer("Rex"));
    // The keys go to the window that has the keyboard's focus, as a user's do; with none (the
    // prompt has closed under a key) the test fails there.
    const auto keyWindow = []() -> QWindow* {
        QWindow* window = QApplication::focusWindow();
        if (!window)
            ADD_FAILURE() << "no window has the keyboard's focus: the prompt has closed";
        return window;
    };
    const auto press = [&](Qt::Key key) {
        if (QWindow* window = keyWindow())
            QTest::keyClick(window, key);
    };
    const auto typeKeys = [&](const QString& text) {
        for (const QChar c : text)
            if (QWindow* window = keyWindow())
                QTest::keyClick(window, c.toLatin1());
    };
    for (const bool byKeyboard : {true, false}) {
        SCOPED_TRACE(byKeyboard ? "Tab and Space" : "a click");
        ASSERT_TRUE(PasswordShared::SavePassword("Open Sesame"));
        EXPECT_TRUE(prompt([&](Window_password* w) {
            ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == w->EdfPassword; }));
            if (byKeyboard) {
                for (int i = 0; i < 3; ++i)
                    press(Qt::Key_Tab);
                ASSERT_EQ(QApplication::focusWidget(), w->DisclosureTriangle1);
                // The focus shows on the triangle.
                const QImage focused = w->DisclosureTriangle1->grab().toImage();
                press(Qt::Key_Tab);
                EXPECT_TRUE(w->DisclosureTriangle1->grab().toImage() != focused);
                press(Qt::Key_Backtab);
                ASSERT_EQ(QApplication::focusWidget(), w->DisclosureTriangle1);
                press(Qt::Key_Space);
            } else {
                click(w->DisclosureTriangle1);
            }
            EXPECT_TRUE(w->DisclosureTriangle1->isChecked());
            EXPECT_TRUE(waitFor([&] { return w->PassSNPanel->isVisible(); }));
            EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == answer(w); }));
            EXPECT_EQ(w->PassSNPanel->FocusItem, 1);
            typeKeys(QStringLiteral("rex"));
            EXPECT_EQ(answer(w)->text(), "rex");
            press(Qt::Key_Return);
        }));
        EXPECT_EQ(lastMessage(), kRemoved);
        EXPECT_FALSE(PasswordShared::HasPassword());
    }

    // Without a stored question Space opens and closes the disclosure, the focus stays on it,
    // and the password field comes back.
    storeRecovery("", "");
    ASSERT_TRUE(PasswordShared::SavePassword("Open Sesame"));
    EXPECT_FALSE(prompt([&](Window_password* w) {
        w->DisclosureTriangle1->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        EXPECT_TRUE(waitFor([&] { return w->PassSNPanel->isVisible(); }));
        EXPECT_EQ(QApplication::focusWidget(), w->DisclosureTriangle1);
        press(Qt::Key_Space);
        EXPECT_FALSE(w->DisclosureTriangle1->isChecked());
        EXPECT_TRUE(w->EdfPassword->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), w->DisclosureTriangle1);
        click(w->CancelButton);
    }));
}

TEST_F(Window_passwordTest, WithoutAQuestionTheAnswerCannotBeTried)
{
    EXPECT_FALSE(prompt([this](Window_password* w) {
        EXPECT_EQ(w->PassSNPanel->LbQuestion->text(), "<no question set>");
        EXPECT_FALSE(answer(w)->isEnabled());
        openRecovery(w);
        QTest::mouseClick(answer(w), Qt::LeftButton);
        click(w->OKButton);
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_TRUE(w->isVisible());
        click(w->CancelButton);
    }));

    // Closing the disclosure before the panel shows: it never shows.
    EXPECT_FALSE(prompt([](Window_password* w) {
        click(w->DisclosureTriangle1);
        click(w->DisclosureTriangle1);
        EXPECT_FALSE(w->Timer1->isActive());
        EXPECT_TRUE(waitFor([&] { return w->height() == 152; })) << w->height();
        EXPECT_FALSE(w->PassSNPanel->isVisible());
        click(w->CancelButton);
    }));
}

// A password file that cannot be read locks: the prompt says so, no password opens it, and the
// answer, here in the enciphered form of an older diary, still removes it.
TEST_F(Window_passwordTest, ADamagedPasswordFileLocksButTheAnswerStillWorks)
{
    QFile file(passwordFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"Password01\": \"0");
    file.close();
    storeRecovery("   ", oldAnswerForm("Rex"));

    EXPECT_TRUE(prompt([this](Window_password* w) {
        EXPECT_EQ(w->StaticText1->text(), "The password file cannot be read.");
        type(w->EdfPassword, "Open Sesame");
        click(w->OKButton);
        EXPECT_EQ(lastMessage(), kWrongPassword);
        EXPECT_TRUE(dialogs.shown.last().explanation.contains("Forgot Password"));
        // A question of blanks counts as a question.
        EXPECT_EQ(w->PassSNPanel->LbQuestion->text(), "   ");
        openRecovery(w);
        type(answer(w), "rex");
        click(w->OKButton);
    }));
    EXPECT_EQ(lastMessage(), kRemoved);
    EXPECT_FALSE(PasswordShared::HasPassword());
}

TEST_F(Window_passwordTest, TheAnswerCanBeShownWithTheEye)
{
    storeRecovery("First pet?", PasswordShared::HashAnswer("Rex"));
    EXPECT_FALSE(prompt([](Window_password* w) {
        openRecovery(w);
        type(answer(w), "Rex");
        auto* eye = answer(w)->findChild<QToolButton*>();
        ASSERT_TRUE(eye);
        click(eye);
        EXPECT_EQ(answer(w)->echoMode(), QLineEdit::Normal);
        click(eye);
        EXPECT_EQ(answer(w)->echoMode(), QLineEdit::Password);
        click(w->CancelButton);
    }));
}

// The prompt cannot be resized: the window system is told one least and most size in each state
// (so its edges cannot be dragged), and the height is free only while the disclosure moves it.
TEST_F(Window_passwordTest, ThePromptKeepsItsSizeInEachStateAndMovesOnlyByTheDisclosure)
{
    storeRecovery("First pet?", PasswordShared::HashAnswer("Rex"));
    EXPECT_FALSE(prompt([](Window_password* w) {
        QWindow* window = w->windowHandle();
        ASSERT_TRUE(window);
        const auto kept = [w, window](int height) {
            return w->size() == QSize(380, height) && window->minimumSize() == QSize(380, height) &&
                   window->maximumSize() == QSize(380, height);
        };
        EXPECT_TRUE(kept(152));

        // Every height on the way between the two states is allowed while the height moves.
        int moving = 0;
        int freeWhileMoving = 0;
        struct Watch : QObject
        {
            std::function<void()> resized;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Resize)
                    resized();
                return false;
            }
        } watch;
        watch.resized = [&] {
            if (w->height() > 152 && w->height() < 337) {
                ++moving;
                freeWhileMoving += window->minimumSize() == QSize(380, 152) && window->maximumSize() == QSize(380, 337);
            }
        };
        w->installEventFilter(&watch);
        openRecovery(w);
        EXPECT_TRUE(waitFor([&] { return kept(337); }));
        EXPECT_TRUE(w->PassSNPanel->isVisible());
        click(w->DisclosureTriangle1);
        EXPECT_TRUE(waitFor([&] { return kept(152); })) << w->height();
        w->removeEventFilter(&watch);
        // (However many frames the animation drew on the way.)
        EXPECT_EQ(freeWhileMoving, moving);
        click(w->CancelButton);
    }));
}

// Under a window manager the frame of a new window may come only after the window is on screen,
// as the prompt's own height already moves: the window fitted again for that frame keeps the
// size the prompt has then, in each state, with the question and the answer field within it.
TEST_F(Window_passwordTest, AFrameThatComesWhileTheRecoveryOpensLeavesThePromptItsHeight)
{
    storeRecovery("First pet?", PasswordShared::HashAnswer("Rex"));
    WindowFit::install();
    // No frame yet when the prompt is shown, as before the window manager has framed it.
    WindowFit::assumeFrame(QMargins());
    EXPECT_FALSE(prompt([](Window_password* w) {
        ASSERT_EQ(w->size(), QSize(380, 152));
        // The frame comes as the disclosure moves the height.
        WindowFit::assumeFrame(QMargins(1, 20, 1, 5));
        openRecovery(w);
        EXPECT_TRUE(waitFor([&] { return w->minimumSize() == w->maximumSize(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(w->size(), QSize(380, 337));
        const QRect inside = w->rect();
        for (QWidget* control : {static_cast<QWidget*>(w->PassSNPanel->LbQuestion), static_cast<QWidget*>(answer(w)),
                                 static_cast<QWidget*>(w->OKButton)})
            EXPECT_TRUE(inside.contains(QRect(control->mapTo(w, QPoint(0, 0)), control->size())))
                << control->objectName().toStdString();
        // Closed again, the prompt is its closed height, and a frame larger still keeps it so.
        click(w->DisclosureTriangle1);
        EXPECT_TRUE(waitFor([&] { return w->height() == 152 && w->minimumSize() == w->maximumSize(); }));
        WindowFit::assumeFrame(QMargins(2, 24, 2, 6));
        w->move(w->pos() + QPoint(1, 1));
        QCoreApplication::processEvents();
        EXPECT_EQ(w->size(), QSize(380, 152));
        click(w->CancelButton);
    }));
    WindowFit::assumeFrame(std::nullopt);
}

// The sub-toolbar's bookkeeping: before the main window is loaded the prompt records itself
// and touches nothing else.
TEST_F(Window_passwordTest, ThePromptRecordsItselfAsTheActiveWindow)
{
    EXPECT_FALSE(prompt([](Window_password* w) {
        EXPECT_EQ(App::ActivedNoSheetWindow, w);
        click(w->CancelButton);
    }));
}

} // namespace
