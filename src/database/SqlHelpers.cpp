#include "database/SqlHelpers.h"

#include "database/GlobalFunctionsDB.h"
#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"
#include "support/KestrinAssert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <utility>

namespace SqlHelpers {

namespace {

// The action under way: the event loop's level it runs at, and whether it has told that the
// diary cannot be opened. Set on the event loop's thread; read by its work on other threads too.
struct ActionState
{
    std::atomic<bool> active{false};
    std::atomic<int> level{0};
    std::atomic<bool> told{false};
    QMutex notSavedMutex;
    QStringList notSaved; // what its refused writes have told was not saved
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

// Notes that the action under way tells that `what` was not saved; false when it has told so
// already.
bool tellsNotSaved(const QString& what)
{
    if (!withinAction())
        return true;
    ActionState& a = action();
    QMutexLocker lock(&a.notSavedMutex);
    if (a.notSaved.contains(what))
        return false;
    a.notSaved.append(what);
    return true;
}

QStringList takeNotSaved(const QStringList& replacement = {})
{
    ActionState& a = action();
    QMutexLocker lock(&a.notSavedMutex);
    return std::exchange(a.notSaved, replacement);
}

// The refused writes gathered by the save under way (RefusedWrites), one entry for each cause:
// what each write did not store and its detail. Used on the event loop's thread only.
struct Gathered
{
    WriteCause cause;
    QStringList notSaved;
    QStringList details;
};
struct Gathering
{
    bool active = false;
    int level = 0;
    QString notSaved; // the save's own words for all it stores, when it gave them
    QStringList notes;
    QList<Gathered> refused;
};
Gathering& gathering()
{
    static Gathering state;
    return state;
}

// Whether a refused write now is one of the save under way: on the event loop's thread, at the
// save's own level.
bool gatheringHere()
{
    if (!onEventLoopThread())
        return false;
    const Gathering& g = gathering();
    return g.active && loopLevel() == g.level;
}

// The words for what a refused write did not store: the save's own when it gave them.
QString notSavedHere(const QString& notSaved)
{
    return gatheringHere() && !gathering().notSaved.isEmpty() ? gathering().notSaved : notSaved;
}

// The writer's texts as the detail of a refusal told in plain words: the database's words and the
// place, without a statement that a writer gives on a line of its own, which tells the user
// nothing (a box that tells no cause keeps it).
QString detailOf(const QString& message, const QString& explanation)
{
    static const QRegularExpression statement(QStringLiteral(
        "^(SELECT|INSERT|UPDATE|DELETE|REPLACE|CREATE|DROP|ALTER|PRAGMA|ATTACH|DETACH|BEGIN|COMMIT|ROLLBACK)\\b"));
    QStringList lines =
        (message + (explanation.isEmpty() ? QString() : QLatin1Char('\n') + explanation)).split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) { return statement.match(line.trimmed()).hasMatch(); });
    return lines.join(QLatin1Char('\n'));
}

// The code of a statement that the database refused to prepare (an authorizer said no): no cause
// that the user can act on, and no fault of the statement either.
constexpr int kRefusedCode = 23;

bool refused(int code)
{
    return (code & 0xff) == kRefusedCode;
}

void tell(const WriteCause& cause, const QString& notSaved, const QString& detail, const QString& note = QString())
{
    Dialogs::message(notSaved + QStringLiteral(" because ") + cause.why + QLatin1Char('.'),
                     cause.remedy + (note.isEmpty() ? QString() : QLatin1Char(' ') + note) + QStringLiteral("\n\n") +
                         detail,
                     nullptr, Dialogs::Icon::Stop);
}

void gather(const WriteCause& cause, const QString& notSaved, const QString& detail)
{
    Gathering& g = gathering();
    auto it = std::find_if(g.refused.begin(), g.refused.end(), [&cause](const Gathered& r) {
        return r.cause.why == cause.why && r.cause.remedy == cause.remedy;
    });
    if (it == g.refused.end())
        it = g.refused.insert(g.refused.end(), Gathered{cause, {}, {}});
    const QString what = notSavedHere(notSaved);
    for (qsizetype i = 0; i < it->notSaved.size(); ++i)
        if (it->notSaved.at(i) == what && it->details.at(i) == detail)
            return;
    it->notSaved.append(what);
    it->details.append(detail);
}

} // namespace

// The file that the boxes of this thread speak of: the diary, unless an OtherFile says otherwise.
struct FileNaming
{
    static thread_local const OtherFile* current;
    static QString name() { return current ? current->m_name : QStringLiteral("your diary"); }
    static QString path() { return current ? current->m_path : GlobalFunctions::DatabaseFilePath(); }
    // The name at the start of a sentence.
    static QString Name()
    {
        QString n = name();
        n[0] = n.at(0).toUpper();
        return n;
    }
};
thread_local const OtherFile* FileNaming::current = nullptr;

OtherFile::OtherFile(const QString& name, const QString& path)
    : m_previous(FileNaming::current), m_name(name), m_path(path)
{
    FileNaming::current = this;
}

OtherFile::~OtherFile()
{
    FileNaming::current = m_previous;
}

QString NoKnownCause()
{
    return QStringLiteral("Merrowin could not tell why. Try again; if it happens again, restart Merrowin.");
}

QString WithDetail(const QString& plain, const QString& detail)
{
    return detail.trimmed().isEmpty() ? plain : plain + QStringLiteral("\n\n") + detail;
}

QString Explanation(int code, const QString& detail)
{
    const WriteCause cause = CauseOf(code);
    if (cause.why.isEmpty())
        return WithDetail(NoKnownCause(), detail);
    QString why = cause.why;
    why[0] = why.at(0).toUpper();
    return WithDetail(why + QStringLiteral(". ") + cause.remedy, detail);
}

QString At(const QString& place)
{
    return QStringLiteral(" (") + place + QLatin1Char(')');
}

QString MessageAt(const Failure& failure, const QString& place)
{
    return failure.message.isEmpty() ? QString() : failure.message + At(place);
}

QString InternalError(const Failure& failure, const QString& codeLead)
{
    return QStringLiteral("An internal error occurred: ") + failure.message + codeLead + QString::number(failure.code) +
           QLatin1Char(')');
}

void ShowInternalError(const Failure& failure, const QString& codeLead, const QString& notSaved)
{
    ShowFailedWrite(failure.code, InternalError(failure, codeLead), QString(), notSaved);
}

void ShowWriteError(const Failure& failure, const QString& suffix, const QString& notSaved)
{
    ShowFailedWrite(failure.code, failure.message + suffix, QString(), notSaved);
}

WriteCause CauseOf(int code)
{
    // The database's codes as this layer keeps them (never extended); an extended one reads as its
    // primary code.
    if (!SqlDatabase::IsBusyCode(code))
        code &= 0xff;
    const QString file = FileNaming::name();
    switch (code) {
    case SqlDatabase::FullErrorCode:
        return {QStringLiteral("the disk that holds %1 is full").arg(file),
                QStringLiteral("Make room on that disk, then try again.")};
    case SqlDatabase::CantOpenErrorCode:
    case SqlDatabase::ReadOnlyErrorCode:
        // A diary moved away cannot be opened, or (when it went while it was open) is read-only.
        if (!QFileInfo(FileNaming::path()).isFile())
            return {QStringLiteral("%1 is no longer where Merrowin keeps it: it was moved or removed").arg(file),
                    QStringLiteral("Put it back at %1, then try again.")
                        .arg(QDir::toNativeSeparators(FileNaming::path()))};
        if (code == SqlDatabase::CantOpenErrorCode)
            return {};
        [[fallthrough]];
    case SqlDatabase::PermissionErrorCode:
        return {QStringLiteral("%1 cannot be changed: its file or its folder is read-only").arg(file),
                QStringLiteral("Allow changes to them, then try again.")};
    case SqlDatabase::DiskErrorCode:
        return {QStringLiteral("the disk that holds %1 gave a read error").arg(file),
                QStringLiteral("Make sure that the disk is connected and working, then try again.")};
    case SqlDatabase::CorruptErrorCode:
    case SqlDatabase::NotADatabaseErrorCode:
        return {
            QStringLiteral("the file of %1 is damaged").arg(file),
            QStringLiteral("You can put back its last backup copy, if there is one, with File > Restore from Backup.")};
    default:
        // The diary held by another program (a copy being made of it, a database tool) past the wait.
        if (SqlDatabase::IsBusyCode(code))
            return {QStringLiteral("another program is using %1").arg(file),
                    QStringLiteral("Close that program, or wait until it has done, then try again.")};
        return {};
    }
}

bool KnownCause(int code)
{
    return !CauseOf(code).why.isEmpty();
}

bool Refused(int code)
{
    return refused(code);
}

void ShowFailedWrite(int code, const QString& message, const QString& explanation, const QString& notSaved)
{
    const WriteCause cause = CauseOf(code);
    if (cause.why.isEmpty() && refused(code)) {
        // Refused, not a fault of the writer's statement: what was not saved, in plain words.
        Dialogs::message(notSavedHere(notSaved) + QLatin1Char('.'),
                         WithDetail(NoKnownCause(), detailOf(message, explanation)), nullptr, Dialogs::Icon::Stop);
        return;
    }
    if (cause.why.isEmpty()) {
        Dialogs::message(detailOf(message, QString()), detailOf(explanation, QString()));
        return;
    }
    const QString detail = detailOf(message, explanation);
    if (gatheringHere())
        gather(cause, notSaved, detail);
    else
        tell(cause, notSaved, detail);
}

bool TellKnownCause(int code, const QString& detail, const QString& notSaved)
{
    if (!KnownCause(code))
        return false;
    ShowFailedWrite(code, detail, QString(), notSaved);
    return true;
}

void ShowFailedAssert(const Failure& failure, const QString& location, const QString& position, const QString& notSaved,
                      const QString& message)
{
    const QString detail = message.isEmpty() ? failure.message + At(location)
                                             : message + QLatin1Char('\n') + MessageAt(failure, location);
    if (!TellKnownCause(failure.code, detail.trimmed(), notSaved))
        KestrinAssert::Assert(false, location, position, message.isEmpty() ? failure.message : message, false);
}

void ShowFailedReadAssert(const Failure& failure, const QString& location, const QString& position,
                          const QString& message, const QString& notDone)
{
    if (KnownCause(failure.code)) {
        ShowUnread(failure, location, notDone);
        return;
    }
    if (!ToldUnopened())
        KestrinAssert::Assert(false, location, position, message, false);
    NoteUnopened();
}

QString NotSavedOf(const QStringList& notSaved)
{
    QStringList phrases;
    for (const QString& phrase : notSaved)
        if (!phrases.contains(phrase))
            phrases.append(phrase);
    if (phrases.size() <= 1)
        return phrases.value(0);
    static const QRegularExpression said(QStringLiteral("^(.+) (?:was|were) (not \\S+)$"));
    QStringList things;
    QString what;
    for (const QString& phrase : phrases) {
        const QRegularExpressionMatch match = said.match(phrase);
        if (!match.hasMatch() || (!what.isEmpty() && match.captured(2) != what))
            return QString();
        what = match.captured(2);
        QString thing = match.captured(1);
        if (!things.isEmpty())
            thing[0] = thing.at(0).toLower();
        things.append(thing);
    }
    const QString last = things.takeLast();
    return things.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last + QStringLiteral(" were ") + what;
}

struct RefusedWrites::Outer
{
    Gathering state;
};

RefusedWrites::RefusedWrites(const QString& notSaved)
{
    // Off the event loop's thread a refused write is told as it comes.
    if (!onEventLoopThread() || gatheringHere())
        return;
    m_own = true;
    Gathering& g = gathering();
    if (g.active)
        m_outer = std::make_unique<Outer>(Outer{std::move(g)});
    g = Gathering{};
    g.active = true;
    g.level = loopLevel();
    g.notSaved = notSaved;
}

RefusedWrites::~RefusedWrites()
{
    if (!m_own)
        return;
    const Gathering done = std::exchange(gathering(), m_outer ? std::move(m_outer->state) : Gathering{});
    const QString note = done.notes.join(QLatin1Char(' '));
    for (const Gathered& refused : done.refused) {
        const QString all = NotSavedOf(refused.notSaved);
        if (!all.isEmpty()) {
            tell(refused.cause, all, refused.details.join(QLatin1Char('\n')), note);
            continue;
        }
        // Things that were refused different changes: each in its own words.
        QStringList told;
        for (const QString& what : refused.notSaved) {
            if (told.contains(what))
                continue;
            told.append(what);
            QStringList details;
            for (qsizetype i = 0; i < refused.notSaved.size(); ++i)
                if (refused.notSaved.at(i) == what)
                    details.append(refused.details.at(i));
            tell(refused.cause, what, details.join(QLatin1Char('\n')), note);
        }
    }
}

void RefusedWrites::Note(const QString& sentence)
{
    if (gatheringHere() && !gathering().notes.contains(sentence))
        gathering().notes.append(sentence);
}

QList<WriteCause> RefusedWrites::Causes() const
{
    QList<WriteCause> causes;
    if (gatheringHere())
        for (const Gathered& refused : std::as_const(gathering().refused))
            causes.append(refused.cause);
    return causes;
}

OneAction::OneAction()
{
    ActionState& a = action();
    if (!onEventLoopThread() || (a.active && loopLevel() == a.level))
        return;
    m_own = true;
    m_outerActive = a.active;
    m_outerLevel = a.level;
    m_outerTold = a.told;
    m_outerNotSaved = takeNotSaved();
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
    takeNotSaved(m_outerNotSaved);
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
    if (!tellsNotSaved(notSavedHere(notSaved)))
        return;
    NoteUnopened();
    // A connection refused for a cause that has no words of its own (a diary that cannot be opened
    // at all keeps the database's): what was not saved, with the database's words as the detail.
    if (!KnownCause(failure.code) && failure.code != SqlDatabase::CantOpenErrorCode && !notSaved.isEmpty()) {
        Dialogs::message(notSavedHere(notSaved) + QLatin1Char('.'),
                         WithDetail(NoKnownCause(), detailOf(message, explanation)), nullptr, Dialogs::Icon::Stop);
        return;
    }
    ShowFailedWrite(failure.code, message, explanation, notSaved);
}

void ShowConnectFailure(const Failure& failure, const QString& place, const QString& notDone)
{
    if (failure.message.isEmpty())
        return;
    if (failure.code == SqlDatabase::CantOpenErrorCode || failure.code == 0)
        ShowUnopened(MessageAt(failure, place));
    else
        ShowUnread(failure, place, notDone);
}

void ShowUnread(const Failure& failure, const QString& place, const QString& notDone)
{
    ShowUnread(failure.code, MessageAt(failure, place), notDone);
}

void ShowUnread(int code, const QString& detail, const QString& notDone)
{
    if (ToldUnopened())
        return;
    NoteUnopened();
    if (KnownCause(code))
        ShowFailedWrite(code, detail, QString(), notDone);
    else
        Dialogs::message(notDone + QLatin1Char('.'), WithDetail(NoKnownCause(), detailOf(detail, QString())), nullptr,
                         Dialogs::Icon::Stop);
}

void ShowReadError(const Failure& failure, const QString& place, const QString& notDone)
{
    if (KnownCause(failure.code) || refused(failure.code))
        ShowUnread(failure, place, notDone);
    else if (!failure.message.isEmpty())
        Dialogs::message(MessageAt(failure, place));
}

void ShowUnreadThing(const Failure& failure, const QString& place, const UnreadThing& thing)
{
    if (ToldUnopened())
        return;
    const WriteCause cause = CauseOf(failure.code);
    if (!cause.why.isEmpty() || !thing.unknownTellsAgain)
        NoteUnopened();
    QStringList helps;
    if (!thing.withoutRemedy && !cause.remedy.isEmpty())
        helps << cause.remedy;
    if (!thing.note.isEmpty())
        helps << thing.note;
    const QString detail = MessageAt(failure, place);
    if (helps.isEmpty() && !detail.isEmpty())
        helps << NoKnownCause();
    Dialogs::MessageBox box;
    box.title = thing.title;
    box.message = thing.what + QStringLiteral(" could not be read") +
                  (cause.why.isEmpty() ? thing.unknownEnding : QStringLiteral(" because ") + cause.why + QLatin1Char('.'));
    box.explanation = helps.join(QLatin1Char(' ')) + (detail.isEmpty() ? QString() : QStringLiteral("\n\n") + detail);
    box.icon = thing.icon;
    box.parent = thing.parent;
    box.plainText = thing.plainText;
    Dialogs::showMessageBox(box);
}

bool ConnectOrShow(SqlDatabase& database, const QString& suffix, const Reach& reach)
{
    const bool connected = database.Connect();
    if (reach.connected)
        *reach.connected = connected;
    if (!connected && reach.failure)
        *reach.failure = {database.ErrorCode(), database.ErrorMessage()};
    if (!connected && !reach.quiet && database.Error()) {
        if (gatheringHere() && !gathering().notSaved.isEmpty())
            ShowUnopenedWrite({database.ErrorCode(), database.ErrorMessage()}, database.ErrorMessage() + suffix,
                              QString(), gathering().notSaved);
        else if (database.ErrorCode() == SqlDatabase::CantOpenErrorCode)
            ShowUnopened(database.ErrorMessage() + suffix);
        else // another program's hold, a damaged file: said in plain words, the database's as the detail;
             // a disk that fails a read of the open diary failed a read, not its opening
            ShowUnread(database.ErrorCode(), database.ErrorMessage() + suffix,
                       FileNaming::Name() + ((database.ErrorCode() & 0xff) == SqlDatabase::DiskErrorCode
                                                 ? QStringLiteral(" could not be read")
                                                 : QStringLiteral(" could not be opened")));
    }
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

Exists HasTable(SqlDatabase& database, const QString& table)
{
    auto rs = database.SQLSelect(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table});
    if (!rs || database.Error())
        return Exists::Failed({database.ErrorCode(), database.ErrorMessage()});
    return Exists::Of(!rs->IsEOF());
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

ReadAnswer<QString> FirstItemValue(SqlDatabase& database, const QString& place, const QString& sql,
                                   const QVariantList& values, const QString& column, qint32 row)
{
    if (!database.Connect()) {
        const Failure failure{database.ErrorCode(), database.ErrorMessage()};
        KestrinAssert::OutputLog(false, place, QString(),
                                 QStringLiteral("Database couldn't be connected. ") + failure.message, false);
        return ReadAnswer<QString>::Failed(failure);
    }
    auto rs = database.SQLSelect(sql, values);
    if (database.Error() || !rs) {
        const Failure failure{database.ErrorCode(), database.ErrorMessage()};
        rs.reset();
        database.Close();
        return ReadAnswer<QString>::Failed(failure);
    }
    const QString result = ValueAtRow(*rs, column, row);
    rs->Close();
    database.Close();
    return ReadAnswer<QString>::Of(result);
}

} // namespace SqlHelpers
