#pragma once

#include "MerTest.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "platform/SysLog.h"
#include "security/ContPassSN.h"
#include "security/PasswordShared.h"
#include "security/Window_password.h"
#include "security/Window_setpass.h"
#include "support/Blowfish.h"
#include "support/GlobalFunctions.h"

#include <QDir>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// A fresh diary behind GlobalFunctions::db (for the stored question and answer) and a fresh
// support folder for the password file; the system log is recorded.
class SecurityTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        reset();
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        GlobalFunctions::DBBackFilePath = supportPath();
        SysLog::setObserver([this](int, const QString& text) { log << text; });
    }
    void TearDown() override
    {
        delete Window_main::instance();
        SysLog::setObserver(nullptr);
        reset();
        MerTest::TearDown();
    }
    static void reset()
    {
        GlobalFunctions::db.reset();
        GlobalFunctions::DBBackFilePath.clear();
        PasswordShared::PasswordCorrect = false;
        App::MainWindowLoaded = false;
        App::ActivedNoSheetWindow = nullptr;
    }

    QString passwordFile() const { return supportPath() + "/Settings.rsd"; }
    static MerSettings* settings() { return GlobalFunctions::db->Setting.get(); }
    // Stores the question and the answer's stored form in the diary, as a saved dialog does.
    static void storeRecovery(const QString& question, const QString& storedAnswer)
    {
        settings()->PwQuestion = question;
        settings()->PwAnswer = storedAnswer;
        ASSERT_TRUE(DBShared::SaveObject(GlobalFunctions::db.get(), settings(), QString(), true, true));
    }
    // The answer as older diaries hold it: enciphered under the configured key, in Base64.
    static QString oldAnswerForm(const QString& answer)
    {
        Blowfish cipher;
        cipher.Key(Blowfish::ConfiguredKey().toUtf8());
        cipher.Mode = 0;
        QByteArray bytes = answer.toUtf8();
        return cipher.EncryptToBase64(bytes, 76);
    }

    // Shows the window and makes it the active one, as the window system does for a new window.
    static void showActive(QWidget* w)
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(waitFor([w] { return QApplication::activeWindow() == w; }));
    }
    // Asks for the password as the program does; `drive` plays the user on the shown prompt.
    bool prompt(const std::function<void(Window_password*)>& drive)
    {
        dialogs.add(QVariant::fromValue(Window_password::Driver([drive](Window_password* w) {
            showActive(w);
            drive(w);
        })));
        return PasswordShared::InputPassword();
    }
    // A Driver for the set-password dialog, shown as a sheet would be.
    static QVariant setpass(const std::function<void(Window_setpass*)>& drive)
    {
        return QVariant::fromValue(Window_setpass::Driver([drive](Window_setpass* w) {
            showActive(w);
            drive(w);
        }));
    }

    static void type(QLineEdit* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
    }
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Types a new password twice, a question and its answer into the password window.
    static void fillIn(Window_setpass* w, const QString& password, const QString& question, const QString& answer)
    {
        type(w->EdfPassword, password);
        type(w->EdfConfirm, password);
        type(w->TxtQuestion, question);
        type(w->TxtAnswer, answer);
    }
    // Waits for a state of the windows (an animation's end, a timer's effect, the focus).
    static bool waitFor(const std::function<bool()>& state) { return QTest::qWaitFor(state, 10000); }

    // The message boxes and questions shown, not the windows.
    QStringList messages() const
    {
        QStringList out;
        for (const Dialogs::Shown& s : dialogs.shown)
            if (s.kind == "message" || s.kind == "question")
                out << s.message;
        return out;
    }
    // The last of them; none when none was shown.
    QString lastMessage() const
    {
        const QStringList all = messages();
        return all.isEmpty() ? QString() : all.last();
    }
    QStringList kinds() const
    {
        QStringList out;
        for (const Dialogs::Shown& s : dialogs.shown)
            out << s.kind;
        return out;
    }
    // Every file under the test's home folder whose bytes hold the text.
    QStringList filesHolding(const QString& text) const
    {
        QStringList found;
        QDirIterator it(home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
                found << file.fileName();
        }
        return found;
    }

    QStringList log;
};
