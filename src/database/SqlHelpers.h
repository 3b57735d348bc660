#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

#include "platform/Dialogs.h"

class RecordSet;
class SqlDatabase;

namespace SqlHelpers {
template <typename T> class ReadAnswer;
} // namespace SqlHelpers

// The steps that every short database operation repeats: connecting and reporting why it
// failed, undoing a failed write, reading one value out of a query's rows.
namespace SqlHelpers {

// The database's last error as it stood when a write, or a connection, failed.
struct Failure
{
    int code = 0;
    QString message;
};

// The main words of an explanation whose cause has no words of its own (a statement that the
// database refused, say), ahead of the database's.
QString NoKnownCause();
// Plain words, then `detail` (the database's words and the place) as a paragraph of its own.
QString WithDetail(const QString& plain, const QString& detail);
// The explanation of a failure with the database's `code`, for a box whose message says what was
// not done: why and what helps ("The disk that holds your diary is full. Make room on that disk,
// then try again."), or NoKnownCause, then `detail`.
QString Explanation(int code, const QString& detail);
// " (<place>)", the text that follows an error message.
QString At(const QString& place);
// The database's message of the failure followed by At(place); empty when it gave none.
QString MessageAt(const Failure& failure, const QString& place);
// "An internal error occurred: <message>" + `codeLead` + "<code>)", where `codeLead` is such as
// " (in MerDatabase.ExecuteSql, error code ".
QString InternalError(const Failure& failure, const QString& codeLead);
// Shows InternalError through ShowFailedWrite, for the statement runners that show it write diary
// data.
void ShowInternalError(const Failure& failure, const QString& codeLead,
                       const QString& notSaved = QStringLiteral("Your change was not saved"));
// A write that failed: the database's message followed by `suffix` (such as
// " (MerDatabase.UpdateStringField)"), through ShowFailedWrite.
void ShowWriteError(const Failure& failure, const QString& suffix,
                    const QString& notSaved = QStringLiteral("Your change was not saved"));

// Why a write of diary data failed, in plain words ("the disk that holds your diary is full"), and
// what the user can do about it; both empty when the cause is not known.
struct WriteCause
{
    QString why;
    QString remedy;
};
// The cause of a write that failed with the database's `code`: a full disk, a diary that is no
// longer in its place, a read-only file or folder, a damaged file, a diary that another program
// holds, or none known.
WriteCause CauseOf(int code);

// While an object of this class lives, the reads and writes on the calling thread go to a file
// other than the diary (the download's working copy, say): the causes name that file by `name`
// ("the downloaded diary") where they say "your diary", and look for it at `path`.
class OtherFile
{
public:
    OtherFile(const QString& name, const QString& path);
    ~OtherFile();
    OtherFile(const OtherFile&) = delete;
    OtherFile& operator=(const OtherFile&) = delete;

private:
    const OtherFile* m_previous;
    friend struct FileNaming;
    QString m_name;
    QString m_path;
};
// True when CauseOf knows the cause of `code`.
bool KnownCause(int code);
// True when the database refused the statement of `code` as it was prepared: no cause the user can
// act on, and no fault of the statement either.
bool Refused(int code);
// Shows a write of diary data that did not reach the file. When its cause is known, the user reads
// in plain words what was not saved (`notSaved`, such as "This day was not saved") and why, with
// what helps and the writer's texts (the database's message and the place) as the detail; a
// statement that the database refused (no cause the user can act on) says what was not saved, in
// plain words, with the writer's texts as the detail; else the writer's `message` and
// `explanation` as they are. Within RefusedWrites, a known cause is told when that ends.
void ShowFailedWrite(int code, const QString& message, const QString& explanation = QString(),
                     const QString& notSaved = QStringLiteral("Your change was not saved"));
// A write of diary data that failed where only a fault of the program was expected: a cause that
// the user can act on (a full disk, another program's hold, a read-only, moved or damaged file) is
// told as ShowFailedWrite tells it, with the database's message and `location` as the detail;
// any other through the assertion box (KestrinAssert::Assert with `location` and `position`).
// Given `message`, the writer's own words lead, in either box, and the database's message with
// `location` follows as the detail.
void ShowFailedAssert(const Failure& failure, const QString& location, const QString& position,
                      const QString& notSaved = QStringLiteral("Your change was not saved"),
                      const QString& message = QString());
// The first half of that rule: a write refused for a cause the user can act on is told as
// ShowFailedWrite tells it, with `detail` whole as the detail; true when told, false (nothing
// shown) for any other cause, which the caller shows as its fault.
bool TellKnownCause(int code, const QString& detail,
                    const QString& notSaved = QStringLiteral("Your change was not saved"));
// The same rule for a reading that only a fault of the program was expected to fail: a cause the
// user can act on is told as ShowUnread tells it (`notDone`, such as "The charts could not be
// shown"), any other through the assertion box with `location`, `position` and `message`; either
// only once per action, which then counts the diary as told.
void ShowFailedReadAssert(const Failure& failure, const QString& location, const QString& position,
                          const QString& message, const QString& notDone);
// What was not saved, such as "Your short term goals were not saved" and "This day was not saved",
// in one phrase: "Your short term goals and this day were not saved". Empty when the phrases do
// not say the same of their things (one "was not saved", another "was not deleted").
QString NotSavedOf(const QStringList& notSaved);

// The writes of one save that stores several things in one go (the goals lists and the day, say)
// for as long as the object lives: each write refused for a known cause is told when the object
// ends, in one box for each cause, naming everything that the save could not store ("Your short
// term goals and this day were not saved because ..."). Given `notSaved`, the object names the
// one thing that all its writes store, in place of their own words, and a connection that fails
// on the way is told as that write refused. One begun within another is part of it; a window run
// modally meanwhile tells its own.
class RefusedWrites
{
public:
    explicit RefusedWrites(const QString& notSaved = QString());
    ~RefusedWrites();
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;

    // A sentence that the boxes add to what helps, such as why a window stays open; said only
    // when something was refused.
    void Note(const QString& sentence);
    // The causes of the writes refused so far within this save, each once, in the order they
    // came; none while nothing was refused for a known cause.
    QList<WriteCause> Causes() const;

private:
    struct Outer;
    std::unique_ptr<Outer> m_outer; // the gathering of a save that this one interrupts
    bool m_own = false;
};

// How a reading of the diary goes about a diary that cannot be opened: it notes in `connected`,
// when given, whether the diary could be opened, and in `failure` the database's error when it
// could not (the readers of recorded days note a query the diary refused as they note a failed
// connection), and shows the database's message unless `quiet`. A caller that says so in words of
// its own, or has said so in the same action already, keeps the reading quiet, so that the user
// is told once.
struct Reach
{
    bool* connected = nullptr;
    bool quiet = false;
    Failure* failure = nullptr;
};

// One action of the user (a command, a page switch, a move to another day) for as long as the
// object lives: a diary that cannot be opened is told by the first of its steps that finds so,
// and its later steps say no more of it, save that each thing that its writes could not store is
// told once (ShowUnopenedWrite). An action begun within another is a step of it; a window that
// the action runs modally has actions of its own, and work that the action hands to another
// thread is a step of it.
class OneAction
{
public:
    OneAction();
    ~OneAction();
    OneAction(const OneAction&) = delete;
    OneAction& operator=(const OneAction&) = delete;

private:
    bool m_own = false;
    int m_outerLevel = 0;
    bool m_outerTold = false;
    bool m_outerActive = false;
    QStringList m_outerNotSaved;
};
// True when a step of the action under way has told that the diary cannot be opened.
bool ToldUnopened();
// Notes that the diary cannot be opened and that the user has been told so.
void NoteUnopened();
// Shows that the diary cannot be opened, in the words of the step that found so, unless the
// action under way has told it already; then notes it told.
void ShowUnopened(const QString& text, const QString& explanation = QString());
// The same for a write that could not be made because the diary cannot be opened: shown as
// ShowFailedWrite shows it, from the error of the failed connection, unless the action under way
// has told already that this same thing was not saved (a box that told another thing, or only
// that the diary cannot be opened, never stands for it).
void ShowUnopenedWrite(const Failure& failure, const QString& message, const QString& explanation,
                       const QString& notSaved);
// A failed connection as the readers show it, once per action (ShowUnopened): a diary that cannot be
// opened at all by the database's message followed by the place, any other cause (another
// program's hold, a read refused or damaged) as ShowUnread shows it, `notDone` saying what could
// not be done; nothing when the database gave no message.
void ShowConnectFailure(const Failure& failure, const QString& place,
                        const QString& notDone = QStringLiteral("Your diary could not be read"));
// A reading that the user's action needs and that the diary refused (it cannot be opened, another
// program holds it, it is damaged): `notDone` (such as "The report could not be shown") with the
// cause in plain words and what helps, as a refused write is told, and the database's message
// with the place as the detail; once per action (ShowUnopened).
void ShowUnread(const Failure& failure, const QString& place, const QString& notDone);
// The same with the detail given whole (the messages of several readings, say), for the cause of
// the database's `code`.
void ShowUnread(int code, const QString& detail, const QString& notDone);
// A reading that failed: as ShowUnread tells it when its cause is known or the database refused
// its statement, else (a fault of the program's statement) the database's message followed by
// the place.
void ShowReadError(const Failure& failure, const QString& place,
                   const QString& notDone = QStringLiteral("Your diary could not be read"));

// A thing that a reading could not read (a module, the restored diary's settings), told in one box
// of its own: "<what> could not be read" and " because <why>." for a known cause, else
// `unknownEnding`; then what helps (unless `withoutRemedy`), `note`, and the database's message
// with the place as the detail. Once per action: nothing when the action has told already; a
// known cause (and, unless `unknownTellsAgain`, any other) then counts as told.
struct UnreadThing
{
    QString what;
    QString unknownEnding = QStringLiteral(".");
    QString note;
    bool withoutRemedy = false;
    bool unknownTellsAgain = false;
    Dialogs::Icon icon = Dialogs::Icon::Caution;
    QWidget* parent = nullptr;
    QString title;
    bool plainText = false;
};
void ShowUnreadThing(const Failure& failure, const QString& place, const UnreadThing& thing);

// Connects; on failure shows the database's message followed by `suffix` (only when the
// database reports an error, not when the reach is quiet, and once per action): as it is for a
// diary that cannot be opened at all, else as ShowUnread shows it ("Your diary could not be
// opened because another program is using your diary."); within a RefusedWrites that names its
// write, as that write refused.
bool ConnectOrShow(SqlDatabase& database, const QString& suffix, const Reach& reach = {});
// Keeps the error of the failed write, rolls the open transaction back and, when `close`,
// closes the connection; returns the kept error.
Failure RollBack(SqlDatabase& database, bool close);

// Whether the connected database holds a table of that name (letter case not counting), or why
// that could not be read.
ReadAnswer<bool> HasTable(SqlDatabase& database, const QString& table);

// Steps through a record set from its current row and gives the text of `column` in row `row`
// (from 1; 1 or less the first row, beyond the end the last); empty when there is no row or
// no such column.
QString ValueAtRow(RecordSet& rs, const QString& column, qint32 row);
// Connects, runs the query and gives ValueAtRow of its rows, then closes; or why the diary could
// not be opened or the query read (logged under `place`, nothing shown: the caller tells it).
ReadAnswer<QString> FirstItemValue(SqlDatabase& database, const QString& place, const QString& sql,
                                   const QVariantList& values, const QString& column, qint32 row);

} // namespace SqlHelpers

#include "database/ReadAnswer.h"
