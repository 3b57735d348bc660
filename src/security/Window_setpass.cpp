#include "security/Window_setpass.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPushButton>

#include "app/Window_main.h"
#include "controls/ActiveWindowTracking.h"
#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "platform/Dialogs.h"
#include "platform/FontMap.h"
#include "security/PasswordShared.h"
#include "security/SecretField.h"

namespace {

const QString kQuestionPlaceholder = QStringLiteral("(question)");
const QString kAnswerPlaceholder = QStringLiteral("(answer)");
const QColor kPlaceholderGrey(0x4C, 0x4C, 0x4C);
// clang-format off
const QString kRecoveryNote = QStringLiteral("Add a custom question and answer for accessing the software if you forget your password (Optional).");
// clang-format on

void setTextColour(QLineEdit* field, const QColor& colour)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, colour);
    field->setPalette(palette);
}

// A field holding its placeholder counts as empty, whatever the letter case.
bool countsAsEmpty(const QLineEdit* field, const QString& placeholder)
{
    return field->text().isEmpty() || field->text().compare(placeholder, Qt::CaseInsensitive) == 0;
}

MerSettings* settings()
{
    MerDatabase* db = GlobalFunctions::db.get();
    return db ? db->Setting.get() : nullptr;
}

} // namespace

Window_setpass::Window_setpass(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Set Password"));
    setFixedSize(376, 284);

    const auto field = [this](const char* name, int top) {
        auto* f = new QLineEdit(this);
        f->setObjectName(QLatin1String(name));
        f->setGeometry(20, top, 336, 22);
        f->setFont(FontMap::layoutFont(QStringLiteral("System"), 13));
        return f;
    };
    const auto label = [this](const QString& text, const QRect& at, int pixels) {
        auto* l = new QLabel(text, this);
        l->setGeometry(at);
        l->setFont(FontMap::layoutFont(QStringLiteral("System"), pixels));
        return l;
    };
    const auto button = [this](const QString& caption, const char* name, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, 244, 80, 20);
        b->setFont(FontMap::layoutFont(QStringLiteral("System"), 13));
        b->setAutoDefault(false);
        return b;
    };

    EdfPassword = field("EdfPassword", 30);
    EdfPassword->setEchoMode(QLineEdit::Password);
    EdfConfirm = field("EdfConfirm", 77);
    EdfConfirm->setEchoMode(QLineEdit::Password);
    StaticText1 = label(QStringLiteral("Confirm Password:"), QRect(20, 54, 153, 20), 13);
    StaticText2 = label(QStringLiteral("Password:"), QRect(20, 9, 153, 20), 13);
    OKButton = button(QStringLiteral("&OK"), "OKButton", 276);
    OKButton->setDefault(true);
    CancelButton = button(QStringLiteral("&Cancel"), "CancelButton", 187);
    PbnRemove = button(QStringLiteral("&Remove"), "PbnRemove", 20);
    StaticText3 = label(kRecoveryNote, QRect(21, 121, 335, 36), 11);
    StaticText3->setWordWrap(true);
    StaticText3->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    TxtQuestion = field("TxtQuestion", 159);
    TxtQuestion->setText(kQuestionPlaceholder);
    setTextColour(TxtQuestion, kPlaceholderGrey);
    TxtQuestion->installEventFilter(this);

    // The answer is a secret: masked, with Qt's own placeholder, which masking leaves readable.
    TxtAnswer = field("TxtAnswer", 193);
    SecretField::make(TxtAnswer);
    TxtAnswer->setPlaceholderText(kAnswerPlaceholder);
    QPalette palette = TxtAnswer->palette();
    palette.setColor(QPalette::PlaceholderText, kPlaceholderGrey);
    TxtAnswer->setPalette(palette);

    // The question and the answer come before the buttons, as they stand: a key meant for the
    // question never presses OK, which would store the password without its recovery.
    setTabOrder(EdfPassword, EdfConfirm);
    setTabOrder(EdfConfirm, TxtQuestion);
    setTabOrder(TxtQuestion, TxtAnswer);
    setTabOrder(TxtAnswer, OKButton);
    setTabOrder(OKButton, CancelButton);
    setTabOrder(CancelButton, PbnRemove);

    connect(OKButton, &QPushButton::clicked, this, &Window_setpass::OKButton_Action);
    connect(CancelButton, &QPushButton::clicked, this, &Window_setpass::CancelButton_Action);
    connect(PbnRemove, &QPushButton::clicked, this, &Window_setpass::PbnRemove_Action);

    OKButton_Open();
    CancelButton_Open();
    Event_Open();
}

void Window_setpass::ShowModalWithin(QWidget* parent)
{
    // The security question is one of the settings: those a restore could not read are read
    // again before the window shows or stores it.
    if (MerDatabase* db = GlobalFunctions::db.get();
        db && db->Setting && !db->EnsureRead(db->Setting.get(), QStringLiteral("Your password could not be set")))
        return;
    Window_setpass dialog(parent);
    if (parent)
        dialog.setWindowModality(Qt::WindowModal);
    Dialogs::Shown record;
    record.kind = QStringLiteral("Window_setpass");
    record.title = dialog.windowTitle();
    record.sheet = parent != nullptr;
    Dialogs::execOrDrive(&dialog, record);
}

void Window_setpass::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

bool Window_setpass::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TxtQuestion) {
        if (event->type() == QEvent::FocusIn)
            TxtQuestion_GotFocus();
        else if (event->type() == QEvent::FocusOut)
            TxtQuestion_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void Window_setpass::OKButton_Open()
{
    OKButton->move(255, OKButton->y());
}

void Window_setpass::CancelButton_Open()
{
    CancelButton->move(165, CancelButton->y());
}

void Window_setpass::Event_Open()
{
    PbnRemove->setEnabled(PasswordShared::HasPassword());
    const MerSettings* stored = settings();
    if (!stored)
        return;
    if (!stored->PwQuestion.isEmpty())
        TxtQuestion->setText(stored->PwQuestion);
    if (!stored->PwQuestion.isEmpty() || !stored->PwAnswer.isEmpty())
        setTextColour(TxtQuestion, Qt::black);
    // The stored answer stays hidden; leaving the field empty keeps it.
    if (!stored->PwAnswer.isEmpty())
        TxtAnswer->setPlaceholderText(QStringLiteral("(leave empty to keep the stored answer)"));
}

void Window_setpass::TxtQuestion_GotFocus()
{
    if (TxtQuestion->text().compare(kQuestionPlaceholder, Qt::CaseInsensitive) == 0) {
        TxtQuestion->clear();
        setTextColour(TxtQuestion, Qt::black);
    }
}

void Window_setpass::TxtQuestion_LostFocus()
{
    if (countsAsEmpty(TxtQuestion, kQuestionPlaceholder)) {
        TxtQuestion->setText(kQuestionPlaceholder);
        setTextColour(TxtQuestion, kPlaceholderGrey);
    } else {
        setTextColour(TxtQuestion, Qt::black);
    }
}

void Window_setpass::Refuse(const QString& message, QLineEdit* field)
{
    Dialogs::message(message, QString(), this);
    field->setFocus();
}

void Window_setpass::OKButton_Action()
{
    if (EdfPassword->text().isEmpty())
        return Refuse(QStringLiteral("Please enter your password."), EdfPassword);
    // Compared exactly: a confirmation that differs in letter case is a typo, not the password.
    if (EdfPassword->text() != EdfConfirm->text())
        return Refuse(QStringLiteral("The passwords you entered do not match."), EdfConfirm);
    const bool noQuestion = countsAsEmpty(TxtQuestion, kQuestionPlaceholder);
    const bool answerTyped = !countsAsEmpty(TxtAnswer, kAnswerPlaceholder);
    const QString storedAnswer = settings() ? settings()->PwAnswer : QString();
    if (noQuestion && answerTyped)
        return Refuse(QStringLiteral("Please enter a question for the answer."), TxtQuestion);
    if (!noQuestion && !answerTyped && storedAnswer.isEmpty())
        return Refuse(QStringLiteral("Please enter an answer for the question."), TxtAnswer);

    // Without a question there is no recovery: both are emptied. An empty answer field keeps the
    // stored answer, in today's form.
    const QString question = noQuestion ? QString() : TxtQuestion->text();
    QString answer;
    if (!noQuestion) {
        answer = answerTyped ? PasswordShared::HashAnswer(TxtAnswer->text())
                             : PasswordShared::CurrentAnswerForm(storedAnswer);
        if (answer.isEmpty()) {
            Dialogs::message(QStringLiteral("Your password could not be saved."),
                             QStringLiteral("There is not enough memory to protect the answer."), this,
                             Dialogs::Icon::Caution);
            return;
        }
    }
    // The password and its recovery are stored together or not at all: the recovery first (its
    // backup copy is what most often fails), then the password; when that fails, the recovery
    // goes back to what it was.
    MerSettings* stored = settings();
    const QString oldQuestion = stored ? stored->PwQuestion : QString();
    const QString oldAnswer = stored ? stored->PwAnswer : QString();
    if (!StoreRecovery(question, answer)) {
        Dialogs::message(QStringLiteral("Your password could not be saved."),
                         QStringLiteral("Your security question could not be stored in your diary, so nothing was "
                                        "changed. Please try again."),
                         this, Dialogs::Icon::Caution);
        return;
    }
    QString error;
    if (!PasswordShared::SavePassword(EdfPassword->text(), &error)) {
        StoreRecovery(oldQuestion, oldAnswer);
        Dialogs::message(QStringLiteral("Your password could not be saved."), error, this, Dialogs::Icon::Caution);
        return;
    }
    accept();
}

bool Window_setpass::StoreRecovery(const QString& question, const QString& answer)
{
    MerDatabase* db = GlobalFunctions::db.get();
    MerSettings* stored = settings();
    if (!stored)
        return question.isEmpty() && answer.isEmpty();
    const bool sameQuestion = question.compare(stored->PwQuestion, Qt::CaseInsensitive) == 0;
    if (sameQuestion && answer == stored->PwAnswer)
        return true;
    // A failed backup has told the user why.
    if (!GlobalFunctions::BackupBeforeWrite())
        return false;
    // Through the one writer of the settings, which reads again those a restore could not read:
    // what a failed save gives back is what they held as read.
    QString oldQuestion;
    QString oldAnswer;
    bool changed = false;
    if (db->ChangeSettings(QStringLiteral("Your password could not be set"), [&](MerSettings& s) {
            oldQuestion = s.PwQuestion;
            oldAnswer = s.PwAnswer;
            changed = true;
            if (!sameQuestion)
                s.PwQuestion = question;
            s.PwAnswer = answer;
            return true;
        }))
        return true;
    if (changed) {
        QMutexLocker lock(&db->accessMutex());
        stored->PwQuestion = oldQuestion;
        stored->PwAnswer = oldAnswer;
    }
    return false;
}

void Window_setpass::CancelButton_Action()
{
    reject();
}

void Window_setpass::PbnRemove_Action()
{
    if (!Dialogs::question(QStringLiteral("Do you want to remove your password?"), QString(),
                           QStringLiteral("Remove Password"), this, QStringLiteral("Yes"), QStringLiteral("No")))
        return;
    QString error;
    if (!PasswordShared::SavePassword(QString(), &error)) {
        Dialogs::message(QStringLiteral("Your password could not be removed."), error, this, Dialogs::Icon::Caution);
        return;
    }
    accept();
}

void Window_setpass::Event_Activate()
{
    // A sheet records the main window it belongs to, not itself.
    ActiveWindowTracking::activated(Window_main::existing());
}

void Window_setpass::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(Window_main::existing());
}
