/*
 * Reads, writes, counts and deletes diary days, and holds the helpers for single-row inserts,
 * sleep-hours texts and indexes. The day functions share one path: take the global database, lock
 * its mutex, connect, run the statements, commit or roll back, and close. Errors are copied into
 * locals under the lock, and the day functions that show them do so after it is released. A change
 * also carries a time stamp: stampChange writes it before the commit, and noteStamp brings the
 * settings in memory into line afterwards.
 */
#include "record/RecordShared.h"

#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"
#include "record/RecordDataItem.h"
#include "support/KestrinAssert.h"

#include <QLocale>
#include <QMutexLocker>
#include <QRegularExpression>
#include <cmath>

namespace RecordShared {

namespace {

using Locker = QMutexLocker<QRecursiveMutex>;

// The bare place goes to ShowConnectFailure, while the bracketed one is for statementFailure,
// which adds no brackets of its own.
const QString kLoadPlace = QStringLiteral("Window_main.LoadDateForDayV3");
const QString kLoadStatementPlace = QStringLiteral("(Window_main.LoadDateForDayV3)");

// clang-format off
const QString kDayQuery = QStringLiteral("SELECT intFelt, IntThingsWent, IntSleepQuality, IntSleepHours, IntExercise, TxtNotes, intmedications FROM Merdate WHERE DatMerrowin = ?");
// The left join keeps item rows whose definition is gone; their Type comes back NULL, which
// ReadDay turns into -1.
const QString kItemQuery = QStringLiteral("SELECT RecordItem.ItemID AS ItemID, RecordItem.ItemValue AS ItemValue, RecordItem.IsCheck AS IsCheck, RecordItemDefine.Type AS Type FROM RecordItem LEFT JOIN RecordItemDefine ON RecordItem.ItemID = RecordItemDefine.ID WHERE RecordItem.NoteDate = ?");
const QString kLookUp = QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin = ?");
// kUpdate and kInsert take their eight values in the same order, the day last, because
// WriteDayRows binds one list to whichever it runs. A column moved in one must move in the other
// and in that list.
const QString kUpdate = QStringLiteral("UPDATE Merdate SET intFelt = ?, IntThingsWent = ?, IntSleepQuality = ?, IntSleepHours = ?, IntExercise = ?, intmedications = ?, TxtNotes = ?, demo = 1 WHERE DatMerrowin = ?");
const QString kInsert = QStringLiteral("INSERT INTO Merdate (intFelt, IntThingsWent, IntSleepQuality, IntSleepHours, IntExercise, intmedications, TxtNotes, DatMerrowin, demo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)");
const QString kDeleteItems = QStringLiteral("DELETE FROM RecordItem WHERE NoteDate = ?");
// IsCheck is a fixed 1, since WriteDayRows inserts checked items only.
const QString kInsertItem = QStringLiteral("INSERT INTO RecordItem (NoteDate, ItemID, ItemValue, IsCheck) VALUES (?, ?, ?, 1)");
const QString kDeleteDay = QStringLiteral("DELETE FROM Merdate WHERE DatMerrowin = ?");
// Days compare as text, which for 'YYYY-MM-DD' is also date order: '2024-02-09' sorts before
// '2024-02-10'. A day written without its leading zeros would break the range.
const QString kCountRange = QStringLiteral("SELECT count(*) AS dayNu FROM Merdate WHERE DatMerrowin >= ? AND DatMerrowin <= ?");
const QString kDeleteRangeItems = QStringLiteral("DELETE FROM RecordItem WHERE NoteDate >= ? AND NoteDate <= ?");
const QString kDeleteRangeDays = QStringLiteral("DELETE FROM Merdate WHERE DatMerrowin >= ? AND DatMerrowin <= ?");
// clang-format on

// Records the time of the change for the online sync as part of the open transaction, so one
// commit stores a day's change and its time. False when the settings row could not take it
// (the transaction goes on without it).
bool stampChange(MerDatabase& db, double& stamp)
{
    Date now;
    now.setGMTOffset(0);
    // Whole seconds, rounded down. The caller's stamp is filled even when the update below fails.
    stamp = std::floor(now.TotalSeconds());
    // A table name cannot be a bound parameter, so it is joined into the text while the values are
    // bound. Without a settings object the result is false and nothing is executed.
    return db.Setting && db.SQLExecute(QStringLiteral("UPDATE ") + DBShared::GetTableNameFromObj(db.Setting.get()) +
                                           QStringLiteral(" SET LastModification = ? WHERE ID = ?"),
                                       {stamp, db.Setting->ID});
}

// After the commit: the settings in memory take the time, or store it themselves when the
// transaction could not.
void noteStamp(MerDatabase& db, bool stamped, double stamp)
{
    // stampChange returns true only when db.Setting was set, which is why this branch can use it
    // directly.
    if (stamped)
        db.Setting->LastModification = stamp;
    else
        db.SaveTimeModification();
}

// A failed statement of a day's load or save: the message, the place in parentheses right
// after it ("(Window_main.Save)"), and the statement on the next line.
QString statementFailure(const QString& error, const QString& place, const QString& statement)
{
    return error + place + QLatin1Char('\n') + statement;
}

} // namespace

QString ReadDayPlace()
{
    return kLoadPlace;
}

Read ReadDay(const QString& day, bool& found, DayValues& values, QList<ItemRow>& items, const SqlHelpers::Reach& reach)
{
    // Only the flags are reset. When the day has no row, values keeps what the caller put in, and
    // item rows are appended to items, so a caller that wants this day alone passes an empty list.
    found = false;
    if (reach.connected)
        *reach.connected = false;
    MerDatabase* db = GlobalFunctions::db.get();
    // With no database object nothing is shown and reach.failure is left as it was.
    if (!db)
        return Read::NotConnected;
    QString connectError;
    QString message;
    SqlHelpers::Failure failure;
    Read result = Read::Done;
    {
        Locker lock(&db->accessMutex());
        if (!db->Connect()) {
            // When the database reports no error the text stays empty, and the test after the lock
            // then shows nothing.
            connectError = db->Error() ? db->ErrorMessage() : QString();
            failure = {db->ErrorCode(), connectError};
            result = Read::NotConnected;
        } else {
            // Set as soon as the connection stands, so a caller can tell a refused query from a
            // diary that could not be reached.
            if (reach.connected)
                *reach.connected = true;
            auto row = db->SQLSelect(kDayQuery, {day});
            if (!row) {
                // Copied now because the message is shown only after the lock is released, when
                // another thread may already be using db.
                failure = {db->ErrorCode(), db->ErrorMessage()};
                message = statementFailure(db->ErrorMessage(), kLoadStatementPlace, kDayQuery);
                result = Read::DayFailed;
            } else if (!row->IsEOF()) {
                // The items are read only for a day that has its own row. If their query fails,
                // found stays true and the measures stay filled, so ItemsFailed means a day read
                // in part.
                found = true;
                values.Felt = row->Field(QStringLiteral("intFelt")).IntegerValue();
                values.ThingsWent = row->Field(QStringLiteral("IntThingsWent")).IntegerValue();
                values.SleepQuality = row->Field(QStringLiteral("IntSleepQuality")).IntegerValue();
                const SqlField hours = row->Field(QStringLiteral("IntSleepHours"));
                // NULL must not pass through DoubleValue, or "not entered" could no longer be told
                // from 0 hours.
                values.SleepHours = hours.IsNull() ? QVariant() : QVariant(hours.DoubleValue());
                values.Exercise = row->Field(QStringLiteral("IntExercise")).IntegerValue();
                values.Medications = row->Field(QStringLiteral("intmedications")).IntegerValue();
                values.Notes = row->Field(QStringLiteral("TxtNotes")).StringValue();
                row->Close();
                auto rows = db->SQLSelect(kItemQuery, {day});
                if (!rows) {
                    failure = {db->ErrorCode(), db->ErrorMessage()};
                    message = statementFailure(db->ErrorMessage(), kLoadStatementPlace, kItemQuery);
                    result = Read::ItemsFailed;
                } else {
                    for (; !rows->IsEOF(); rows->MoveNext()) {
                        ItemRow item;
                        item.ID = rows->Field(QStringLiteral("ItemID")).IntegerValue();
                        item.Value = rows->Field(QStringLiteral("ItemValue")).IntegerValue();
                        item.Checked = rows->Field(QStringLiteral("IsCheck")).BooleanValue();
                        const SqlField type = rows->Field(QStringLiteral("Type"));
                        item.Type = type.IsNull() ? -1 : type.IntegerValue();
                        items.append(item);
                    }
                    rows->Close();
                }
            }
            db->Close();
        }
    }
    // Handed over before the quiet test, so a quiet caller still learns the reason; after a read
    // that worked it receives an empty failure.
    if (reach.failure)
        *reach.failure = failure;
    if (reach.quiet)
        return result;
    if (!connectError.isEmpty())
        SqlHelpers::ShowConnectFailure(failure, kLoadPlace, QStringLiteral("This day could not be read"));
    // A statement that failed: said in plain words, the database's as the detail, without the statement.
    if (!message.isEmpty())
        SqlHelpers::ShowUnread(failure.code, message, QStringLiteral("This day could not be read"));
    return result;
}

// Runs the statements in order and stops at the first that fails, returning its SQL text so that
// the caller can name it in the message. It neither commits nor rolls back, so after a failure the
// earlier statements are still pending.
QString WriteDayRows(SqlDatabase& db, const QString& day, bool exists, const DayValues& values,
                     const QList<const QList<RecordDataItem>*>& groups)
{
    // The order must match the placeholders of kUpdate and kInsert.
    const QVariantList dayValues{values.Felt,     values.ThingsWent,  values.SleepQuality, values.SleepHours,
                                 values.Exercise, values.Medications, values.Notes,        day};
    if (!db.SQLExecute(exists ? kUpdate : kInsert, dayValues))
        return exists ? kUpdate : kInsert;
    // All old item rows go first, so an item that is no longer checked loses its row simply by not
    // being inserted again.
    if (!db.SQLExecute(kDeleteItems, {day}))
        return kDeleteItems;
    for (const QList<RecordDataItem>* group : groups) {
        // A null group ends the list: groups that follow it are not written.
        if (!group)
            break;
        // The row takes the day from the parameter, not from the item's NoteDate. A checked item
        // with ID 7 and Mark 3 becomes (day, 7, 3, 1); an unchecked one runs no statement.
        for (const RecordDataItem& item : *group)
            if (item.HasChecked && !db.SQLExecute(kInsertItem, {day, item.ID, item.Mark}))
                return kInsertItem;
    }
    return QString();
}

bool WriteDay(const QString& day, const DayValues& values, const QList<const QList<RecordDataItem>*>& groups)
{
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return false;
    const QString savePlace = QStringLiteral("(Window_main.Save)");
    QString message;
    int code = 0;
    bool connected = false;
    bool written = false;
    bool stamped = false;
    double stamp = 0;
    {
        Locker lock(&db->accessMutex());
        // A diary no longer in its place fails here too, and says so.
        connected = db->Connect();
        if (!connected) {
            // A connection that fails without a reported error leaves the message empty, so the
            // function returns false and shows nothing.
            if (db->Error()) {
                message = db->ErrorMessage() + SqlHelpers::At(QStringLiteral("Window_main.SaveCoreDataAndNotes"));
                code = db->ErrorCode();
            }
        } else {
            // Whether the day exists decides between update and insert. The look-up runs under the
            // same lock as the write, so no other user of the mutex can add or delete the day in
            // between.
            auto row = db->SQLSelect(kLookUp, {day});
            if (!row) {
                message = statementFailure(db->ErrorMessage(), QStringLiteral("(Window_main.Save1)"), kLookUp);
                code = db->ErrorCode();
            } else {
                const bool exists = !row->IsEOF();
                row->Close();
                // The day's row, its notes and its items are one change: all of it or none.
                QString failed = WriteDayRows(*db, day, exists, values, groups);
                // The result is kept apart from failed: a stamp that could not be written does not
                // undo the day, and noteStamp makes up for it later.
                if (failed.isEmpty())
                    stamped = stampChange(*db, stamp);
                // A refused commit is given a statement name of its own, so it takes the same path
                // of rollback and message as a failed statement.
                if (failed.isEmpty() && !db->Commit())
                    failed = QStringLiteral("COMMIT");
                if (!failed.isEmpty()) {
                    const SqlHelpers::Failure failure = SqlHelpers::RollBack(*db, false);
                    message = statementFailure(failure.message, savePlace, failed);
                    code = failure.code;
                }
                written = failed.isEmpty();
            }
            db->Close();
        }
    }
    const QString notSaved = QStringLiteral("This day was not saved");
    // A connection error and a statement error use the same message variable; connected tells
    // which of the two dialogs fits.
    if (!connected && !message.isEmpty())
        SqlHelpers::ShowUnopenedWrite({code, message}, message, QString(), notSaved);
    else if (!message.isEmpty())
        SqlHelpers::ShowFailedWrite(code, message, QString(), notSaved);
    // Only after a commit that worked: had the settings in memory taken the time earlier, a
    // rollback would leave them ahead of the file.
    if (written)
        noteStamp(*db, stamped, stamp);
    return written;
}

bool DeleteDay(const QString& day, const MoreStatements& more)
{
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return false;
    QString connectError;
    SqlHelpers::Failure failure;
    bool connected = false;
    bool deleted = false;
    bool stamped = false;
    double stamp = 0;
    {
        Locker lock(&db->accessMutex());
        connected = db->Connect();
        if (!connected) {
            connectError = db->Error() ? db->ErrorMessage() : QString();
            failure = {db->ErrorCode(), connectError};
            db->Close();
        } else {
            // The chain stops at the first failure, so the caller's statements run only after both
            // deletions worked, and an empty more counts as success. Deleting a day that has no
            // rows is no error in SQL, so it too is stamped and committed.
            deleted = db->SQLExecute(kDeleteDay, {day}) && db->SQLExecute(kDeleteItems, {day}) && (!more || more(*db));
            stamped = deleted && stampChange(*db, stamp);
            // From here on deleted means committed; a refused commit leads to the rollback below
            // just as a failed statement does.
            deleted = deleted && db->Commit();
            if (!deleted)
                failure = SqlHelpers::RollBack(*db, false);
            db->Close();
        }
    }
    if (!connected) {
        // A diary that cannot be opened at all says so; any other failure of the connection's
        // check (another program's hold, a read error of the disk, a read refused) is told in
        // plain words: the diary is open.
        if (connectError.isEmpty())
            return false;
        // Code 0, an error text that came without a code, is told in the same way as a diary that
        // cannot be opened.
        if (failure.code == SqlDatabase::CantOpenErrorCode || failure.code == 0)
            SqlHelpers::ShowUnopened(QStringLiteral("You can't delete the record because the database isn't open. (") +
                                     connectError + QLatin1Char(')'));
        else
            SqlHelpers::ShowUnread(failure, QStringLiteral("Window_main.DeleteCoreDateAndNotes"),
                                   QStringLiteral("This day was not deleted"));
    } else if (!deleted) {
        SqlHelpers::ShowInternalError(failure, QStringLiteral(" (in Window_main.DeleteCoreDateAndNotes, error code "),
                                      QStringLiteral("This day was not deleted"));
    }
    if (deleted)
        noteStamp(*db, stamped, stamp);
    return deleted;
}

qint32 CountDays(const QString& first, const QString& last, bool* connected)
{
    if (connected)
        *connected = false;
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return -1;
    SqlHelpers::Failure connectError;
    SqlHelpers::Failure countError;
    // Stays -1 unless the count is really read, so 0 always means a range without recorded days.
    qint32 count = -1;
    {
        Locker lock(&db->accessMutex());
        if (!db->Connect()) {
            connectError = {db->ErrorCode(), db->Error() ? db->ErrorMessage() : QString()};
        } else {
            if (connected)
                *connected = true;
            auto rs = db->SQLSelect(kCountRange, {first, last});
            if (rs && !rs->IsEOF())
                count = rs->Field(QStringLiteral("dayNu")).IntegerValue();
            else if (!rs)
                countError = {db->ErrorCode(), db->ErrorMessage()};
            db->Close();
        }
    }
    const QString place = QStringLiteral("Window_main.RemoveData");
    // The wording speaks of deleting because the count is taken for a deletion of the range; a
    // failed count is told as data that was not deleted.
    const QString notDone = QStringLiteral("The data in the range you set was not deleted");
    SqlHelpers::ShowConnectFailure(connectError, place, notDone);
    // A count the diary refused says why nothing was deleted.
    if (!countError.message.isEmpty() || countError.code != 0)
        SqlHelpers::ShowUnread(countError, place, notDone);
    return count;
}

bool DeleteRange(const QString& first, const QString& last, SqlHelpers::Failure& failure, const MoreStatements& more)
{
    MerDatabase* db = GlobalFunctions::db.get();
    // Returns without touching failure, so the caller should pass in an empty one to tell this
    // case from a database error.
    if (!db)
        return false;
    bool deleted = false;
    bool stamped = false;
    double stamp = 0;
    {
        Locker lock(&db->accessMutex());
        if (!db->Connect()) {
            // No dialog is shown in this function: the error goes back through failure, and
            // telling the user is left to the caller.
            failure = {db->ErrorCode(), db->ErrorMessage()};
            return false;
        }
        // Both deletions take the same two bounds, so item rows and day rows go for exactly the
        // same days.
        deleted = db->SQLExecute(kDeleteRangeItems, {first, last}) && db->SQLExecute(kDeleteRangeDays, {first, last}) &&
                  (!more || more(*db));
        stamped = deleted && stampChange(*db, stamp);
        deleted = deleted && db->Commit();
        if (!deleted)
            failure = SqlHelpers::RollBack(*db, false);
        db->Close();
    }
    if (deleted)
        noteStamp(*db, stamped, stamp);
    return deleted;
}

bool InsertInto(SqlDatabase* target, bool closeAfter, const QString& location,
                const std::function<bool(SqlDatabase&)>& insert)
{
    if (!target)
        return false;
    SqlHelpers::Failure error;
    {
        QMutexLocker lock(&target->accessMutex());
        // A connection refused says why, as a refused write does.
        if (!SqlHelpers::ConnectOrShow(*target, SqlHelpers::At(location)))
            return false;
        // Each call commits its own row. When a series of calls fails at the third row, the first
        // two stay stored and only the third is rolled back.
        if (!insert(*target) || !target->Commit())
            error = SqlHelpers::RollBack(*target, false);
        // Also reached after a failed insert, so closeAfter holds for both outcomes once the
        // connection stood.
        if (closeAfter)
            target->Close();
    }
    if (!error.message.isEmpty())
        SqlHelpers::ShowFailedAssert(error, location, QStringLiteral("Insert new record"));
    return error.message.isEmpty();
}

QString HoursText(double hours)
{
    QLocale locale;
    // HoursValue reads ',' as a decimal point, so a grouped number would not read back: 1000
    // written as "1,000" would return as 1.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The shortest form keeps only the digits needed to read the same number back: 8.0 becomes "8"
    // and 7.5 becomes "7.5".
    return locale.toString(hours, 'f', QLocale::FloatingPointShortest);
}

double HoursValue(const QString& text)
{
    // The text in Latin digits with '.' for its point; the signs and the direction marks that
    // some locales write around a number are read as plain signs or left out.
    const QLocale locale;
    QString plain = text;
    // The locale's signs and point are replaced as whole texts before the loop, because a sign may
    // include a direction mark that the loop would drop. In an Arabic locale "٧٫٥" first becomes
    // "٧.٥", and the loop then turns it into "7.5".
    plain.replace(locale.negativeSign(), QStringLiteral("-"));
    plain.replace(locale.positiveSign(), QStringLiteral("+"));
    plain.replace(locale.decimalPoint(), QStringLiteral("."));
    QString latin;
    latin.reserve(plain.size());
    for (const QChar c : plain) {
        // digitValue gives 0 to 9 for a digit of any script, so adding it to '0' yields the Latin
        // digit.
        if (c.isDigit())
            latin += QChar(u'0' + c.digitValue());
        else if (c == QLatin1Char(','))
            latin += QLatin1Char('.');
        else if (c.category() != QChar::Other_Format)
            latin += c;
    }
    // Takes the number at the start and ignores the rest: "7.5 h" gives "7.5", and "1e3" gives "1"
    // because no exponent is accepted. A text such as "abc" captures nothing, so the conversion
    // fails and the result is 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?[0-9]*(?:\\.[0-9]*)?)"));
    bool ok = false;
    // The C locale is needed because the text now has '.' as its point, whatever the user's locale
    // writes.
    const double value = QLocale::c().toDouble(number.match(latin).captured(1), &ok);
    return ok ? value : 0.0;
}

bool IsHoursCharacter(QChar c)
{
    // Judges one character alone, so "7..5" passes character by character. Signs are refused here
    // although HoursValue can read them.
    return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(',') || QLocale().decimalPoint() == QString(c);
}

namespace {

// How many rows of the schema the query counts, or why it could not be read.
SqlHelpers::ReadAnswer<qint64> schemaCount(SqlDatabase& db, const QString& sql)
{
    using Answer = SqlHelpers::ReadAnswer<qint64>;
    auto rs = db.SQLSelect(sql);
    // The error state is tested even when a row set came back, so a count is returned only from a
    // read without errors.
    if (!rs || rs->IsEOF() || db.Error())
        return Answer::Failed({db.ErrorCode(), db.ErrorMessage()});
    // The count is the only column of the query, read by its position, which starts at 1.
    return Answer::Of(rs->IdxField(1).Int64Value());
}

} // namespace

void EnsureIndexes()
{
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return;
    const QString place = QStringLiteral("RecordShared.EnsureIndexes");
    Locker lock(&db->accessMutex());
    // A diary that cannot be connected is passed over without a message, since the indexes affect
    // speed and not results.
    if (!db->Connect())
        return;
    // Without them every look-up of one day reads the whole table. A days table with a key of
    // its own (every new file) needs none.
    const auto dayIndexes = schemaCount(*db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                                            "AND tbl_name = 'Merdate' COLLATE NOCASE"));
    // A failed first query is carried over as the second answer, so the one test below covers both
    // and the second query is not run.
    const auto itemIndexes = dayIndexes.failed()
                                 ? dayIndexes
                                 : schemaCount(*db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                                                   "'index' AND name IN ('RecordItemDay', "
                                                                   "'RecordItemItem')"));
    if (itemIndexes.failed()) {
        // Which indexes the diary has is not known: nothing is written. They only make reads
        // quicker; the reads that follow tell the user when the diary cannot be read.
        KestrinAssert::OutputLog(false, place, QString(), itemIndexes.failure().message, false);
        db->Close();
        return;
    }
    // A diary that has them all is not written to.
    const bool dayIndexed = dayIndexes.value() > 0;
    // Index names are unique within a database, so 2 means that both are there. For the days table
    // any index will do, which is why that count is only compared with 0.
    const bool itemsIndexed = itemIndexes.value() == 2;
    // With everything in place this is true at once and nothing is executed or committed.
    // Otherwise the missing indexes are created in one commit; with only one of the two item
    // indexes present, IF NOT EXISTS passes over that one and the other is made.
    const bool made =
        (dayIndexed && itemsIndexed) ||
        ((dayIndexed ||
          db->SQLExecute(QStringLiteral("CREATE INDEX IF NOT EXISTS MerdateDay ON Merdate (DatMerrowin)"))) &&
         db->SQLExecute(QStringLiteral("CREATE INDEX IF NOT EXISTS RecordItemDay ON RecordItem (NoteDate)")) &&
         db->SQLExecute(QStringLiteral("CREATE INDEX IF NOT EXISTS RecordItemItem ON RecordItem (ItemID)")) &&
         db->Commit());
    if (!made) {
        // A failure is only logged, and the rollback drops any index already created in this run,
        // so a later call starts again from the same state.
        const QString error = SqlHelpers::RollBack(*db, false).message;
        KestrinAssert::OutputLog(false, place, QString(), error, false);
    }
    db->Close();
}

} // namespace RecordShared
