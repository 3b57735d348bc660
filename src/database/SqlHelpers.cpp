#include "database/SqlHelpers.h"

#include "database/GlobalFunctionsDB.h"
#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"
#include "support/KestrinAssert.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <atomic>

namespace SqlHelpers {

QString At(const QString& place)
{
    return QStringLiteral(" (") + place + QLatin1Char(')');
}

QString MessageAt(const Failure& failure, const QString& place)
{
    return failure.message.isEmpty() ? QString() : failure.message + At(place);
}

void ShowError(const QString& error, const QString& suffix)
{
    Dialogs::message(error + suffix);
}

void ShowInternalError(const Failure& failure, const QString& codeLead, const QString& notSaved)
{
    ShowFailedWrite(failure.code,
                    QStringLiteral("An internal error occurred: ") + failure.message + codeLead +
                        QString::number(failure.code) + QLatin1Char(')'),
                    QString(), notSaved);
}

void ShowWriteError(const Failure& failure, const QString& suffix, const QString& notSaved)
{
    ShowFailedWrite(failure.code, failure.message + suffix, QString(), notSaved);
}

WriteCause CauseOf(int code)
{
    switch (code) {
    case SqlDatabase::FullErrorCode:
        return {QStringLiteral("the disk that holds your diary is full"),
                QStringLiteral("Make room on that disk, then try again.")};
    case SqlDatabase::CantOpenErrorCode:
    case SqlDatabase::ReadOnlyErrorCode:
        // A diary moved away cannot be opened, or (when it went while it was open) is read-only.
        if (!QFileInfo(GlobalFunctions::DatabaseFilePath()).isFile())
            return {QStringLiteral("your diary is no longer where Merrowin keeps it: it was moved or removed"),
                    QStringLiteral("Put it back in its folder, or choose its new folder in Preferences, then try "
                                   "again.")};
        if (code == SqlDatabase::CantOpenErrorCode)
            return {};
        [[fallthrough]];
    case SqlDatabase::PermissionErrorCode:
        return {QStringLiteral("your diary cannot be changed: its file or its folder is read-only"),
                QStringLiteral("Allow changes to them, then try again.")};
    case SqlDatabase::CorruptErrorCode:
    case SqlDatabase::NotADatabaseErrorCode:
        return {
            QStringLiteral("the file of your diary is damaged"),
            QStringLiteral("You can put back its last backup copy, if there is one, with File > Restore from Backup.")};
    default:
        // The diary held by another program (a copy being made of it, a database tool) past the wait.
        if (SqlDatabase::IsBusyCode(code))
            return {QStringLiteral("another program is using your diary"),
                    QStringLiteral("Close that program, or wait until it has done, then try again.")};
        return {};
    }
}

bool KnownCause(int code)
{
    return !CauseOf(code).why.isEmpty();
}

void ShowFailedWrite(int code, const QString& message, const QString& explanation, const QString& notSaved)
{
    const WriteCause cause = CauseOf(code);
    if (cause.why.isEmpty()) {
        Dialogs::message(message, explanation);
        return;
    }
    Dialogs::message(notSaved + QStringLiteral(" because ") + cause.why + QLatin1Char('.'),
                     cause.remedy + QStringLiteral("\n\n") + message +
                         (explanation.isEmpty() ? QString() : QLatin1Char('\n') + explanation),
                     nullptr, Dialogs::Icon::Stop);
}

namespace {

// The action under way: the event loop's level it runs at, and whether it has told that the
// diary cannot be opened. Set on the event loop's thread; read by its work on other threads too.
struct ActionState
{
    std::atomic<bool> active{false};
    std::atomic<int> level{0};
    std::atomic<bool> told{false};
};
ActionState& action()
{
    static ActionState state;
    return state;
}

bool onEventLoopThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

int loopLevel()
{
    return onEventLoopThread() ? QThread::currentThread()->loopLevel() : 0;
}

// Whether what runs now is a step of the action under way: on the event loop's thread at the
// action's own level (not in a window it runs modally), or on another thread while it waits.
bool withinAction()
{
    const ActionState& a = action();
    return a.active && (!onEventLoopThread() || loopLevel() == a.level);
}

} // namespace

OneAction::OneAction()
{
    ActionState& a = action();
    if (!onEventLoopThread() || (a.active && loopLevel() == a.level))
        return;
    m_own = true;
    m_outerActive = a.active;
    m_outerLevel = a.level;
    m_outerTold = a.told;
    a.level = loopLevel();
    a.told = false;
    a.active = true;
}

OneAction::~OneAction()
{
    if (!m_own)
        return;
    ActionState& a = action();
    a.told = m_outerTold;
    a.level = m_outerLevel;
    a.active = m_outerActive;
}

bool ToldUnopened()
{
    return withinAction() && action().told;
}

void NoteUnopened()
{
    if (withinAction())
        action().told = true;
}

void ShowUnopened(const QString& text, const QString& explanation)
{
    if (ToldUnopened())
        return;
    NoteUnopened();
    Dialogs::message(text, explanation);
}

void ShowUnopenedWrite(const Failure& failure, const QString& message, const QString& explanation,
                       const QString& notSaved)
{
    if (ToldUnopened())
        return;
    NoteUnopened();
    ShowFailedWrite(failure.code, message, explanation, notSaved);
}

void ShowConnectFailure(const QString& error, const QString& place)
{
    if (!error.isEmpty())
        ShowUnopened(MessageAt({0, error}, place));
}

void ShowUnread(const Failure& failure, const QString& place, const QString& notDone)
{
    if (ToldUnopened())
        return;
    NoteUnopened();
    const QString detail = MessageAt(failure, place);
    if (KnownCause(failure.code))
        ShowFailedWrite(failure.code, detail, QString(), notDone);
    else
        Dialogs::message(notDone + QLatin1Char('.'), detail, nullptr, Dialogs::Icon::Stop);
}

bool ConnectOrShow(SqlDatabase& database, const QString& suffix, const Reach& reach)
{
    const bool connected = database.Connect();
    if (reach.connected)
        *reach.connected = connected;
    if (!connected && reach.failure)
        *reach.failure = {database.ErrorCode(), database.ErrorMessage()};
    if (!connected && !reach.quiet && database.Error())
        ShowUnopened(database.ErrorMessage() + suffix);
    return connected;
}

Failure RollBack(SqlDatabase& database, bool close)
{
    Failure failure{database.ErrorCode(), database.ErrorMessage()};
    database.Rollback();
    if (close)
        database.Close();
    return failure;
}

bool HasTable(SqlDatabase& database, const QString& table)
{
    auto rs = database.SQLSelect(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table});
    return rs && !rs->IsEOF();
}

QString ValueAtRow(RecordSet& rs, const QString& column, qint32 row)
{
    QString result;
    qint32 k = 1;
    while (!rs.IsEOF()) {
        const SqlField field = rs.Field(column);
        if (!field)
            break;
        result = field.StringValue();
        rs.MoveNext();
        ++k;
        if (k > row)
            break;
    }
    return result;
}

QString FirstItemValue(SqlDatabase& database, const QString& place, const QString& sql, const QVariantList& values,
                       const QString& column, qint32 row)
{
    if (!database.Connect()) {
        KestrinAssert::Assert(false, place, QString(),
                              QStringLiteral("Database couldn't be connected. ") + database.ErrorMessage(), false);
        return QString();
    }
    auto rs = database.SQLSelect(sql, values);
    if (database.Error() || !rs) {
        database.Close();
        return QString();
    }
    const QString result = ValueAtRow(*rs, column, row);
    rs->Close();
    database.Close();
    return result;
}

} // namespace SqlHelpers
