/*
 * Turns a failed condition into a two-button box, a log entry or both. Assert and OutputLog do the
 * work, each testing condition and suppress for itself; LogAndAssert and LogOrAssert return early
 * on suppress and then pass false down to them. The box's Quit answer goes to requestQuit, which
 * calls the installed handler or else posts an exit to the event loop. That handler is the one
 * piece of changeable shared state, and a mutex guards each access to it.
 */
#include "support/KestrinAssert.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include "platform/Dialogs.h"
#include "platform/SysLog.h"

namespace KestrinAssert {

namespace {

const QString kEol = QStringLiteral("\n");

QMutex g_quitMutex;
QuitHandler g_quitHandler;

void requestQuit(int exitCode)
{
    // The handler is copied under the lock and called after its release. QMutex is not recursive,
    // so a handler that called setQuitHandler while the lock was held would deadlock.
    QuitHandler handler;
    {
        QMutexLocker lock(&g_quitMutex);
        handler = g_quitHandler;
    }
    // An empty std::function tests false and falls through to the default; calling it would throw
    // std::bad_function_call.
    if (handler) {
        handler(exitCode);
        return;
    }
    // Queued, so that it works from any thread and also before the event loop runs.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

QString executableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

} // namespace

void Assert(bool condition, const QString& location, const QString& position, const QString& description, bool suppress)
{
    if (suppress || condition)
        return;
    Dialogs::MessageBox box;
    box.title = QStringLiteral("Failed Assert");
    box.message = QStringLiteral("Failed Assert");
    box.icon = Dialogs::Icon::Caution;
    box.actionCaption = QStringLiteral("Continue");
    box.alternateCaption = QStringLiteral("Quit");
    // Escape counts as Continue, so dismissing the box never ends the program.
    box.escapeButton = Dialogs::Button::Action;
    // Nobody there to read it: the run goes on to its end, which saves what is open.
    box.endingAnswer = Dialogs::Button::Action;
    // clang-format off
    box.explanation = QStringLiteral("An unknown error occured, please send the screenshot of this dialog to the developer. You can ignore it by clicking Continue, but we suggest you quit it ASAP.") +
                      kEol + kEol + QStringLiteral("Location: ") + location + kEol + QStringLiteral("Position: ") +
                      position + kEol + QStringLiteral("Description: ") + description;
    // clang-format on
    if (Dialogs::showMessageBox(box) == Dialogs::Button::Alternate)
        requestQuit(0);
}

void OutputLog(bool condition, const QString& location, const QString& position, const QString& description,
               bool suppress)
{
    if (suppress || condition)
        return;
    // The leading line end puts the frame on a line of its own, below whatever prefix the log
    // writes.
    const QString entry = kEol + QStringLiteral("******** ") + executableName() + QStringLiteral(" ********") + kEol +
                          QStringLiteral("Location: ") + location + kEol + QStringLiteral("Position: ") + position +
                          kEol + QStringLiteral("Description: ") + description + kEol +
                          QStringLiteral("****************************************");
    SysLog::write(SysLog::LevelError, entry);
}

void LogAndAssert(bool condition, const QString& location, const QString& position, const QString& description,
                  bool suppress)
{
    if (suppress)
        return;
    // The log comes first because the box waits for an answer: the entry is already handed over if
    // the program ends while the box is open.
    OutputLog(condition, location, position, description, false);
    Assert(condition, location, position, description, false);
}

void LogOrAssert(bool condition, const QString& location, const QString& position, const QString& description,
                 bool suppress)
{
    if (suppress)
        return;
    Assert(condition, location, position, description, false);
}

void setQuitHandler(QuitHandler handler)
{
    QMutexLocker lock(&g_quitMutex);
    g_quitHandler = std::move(handler);
}

} // namespace KestrinAssert
