/*
 * Reads and writes the diary's days: whole days with their item lists, the dates that have a row,
 * single values, and the texts and row counts of a report. readDays, readOnDiary, firstOrLast,
 * writeOnDiary and GetDataInfo follow one pattern: take the access lock, connect, run the
 * statements, close, and show a failure after the lock is released. The date queries give a
 * DateList that LoadDays turns into days, the first place being unused in both. The item lists are
 * texts with a comma after each item, built by appendItem and taken apart again by the report
 * methods.
 */
#include "record/MerDate.h"

#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/SqlHelpers.h"
#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"
#include "record/RecordShared.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"
#include "support/StoredDay.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutexLocker>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <functional>

namespace {

using Locker = QMutexLocker<QRecursiveMutex>;

const QString kComma = QStringLiteral(",");
const QString kEol = QStringLiteral("\n");

// The message of a failed statement of a day's load or save: the message directly followed by
// the place in parentheses, then the statement.
// Appends one item to a list text: its caption, the rating in parentheses when there is one,
// and a comma.
void appendItem(QString& list, const QString& caption, qint32 rating)
{
    // The comma follows the last item too, which rowsForWidth and CheckStrRowNu rely on: "Walk"
    // rated 2 and "Rest" rated 0 give "Walk (2),Rest,".
    list += caption;
    if (rating != 0)
        list += QStringLiteral(" (") + QString::number(rating) + QLatin1Char(')');
    list += kComma;
}

// The stored days of a query's column DatMerrowin, in the query's order; a stored day that is
// not 'YYYY-MM-DD' is left out and logged. With `wanted`, the last value is the query's row
// limit; it is raised past the rows left out until the query gives that many days or runs out
// of rows. A diary that could not be read (a failed connection, or a query refused, such as by
// another program holding the diary past the wait) gives no days, is shown with the place unless
// the reach is quiet, and is noted in it: no days read is never taken for no days recorded.
QList<Date> readDays(const QString& place, const QString& sql, QVariantList values, std::optional<qint32> wanted,
                     const SqlHelpers::Reach& reach = {})
{
    QList<Date> list;
    // Starts as false so that the early returns need not set it; only a complete read turns it
    // true near the end.
    if (reach.connected)
        *reach.connected = false;
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return list;
    std::optional<SqlHelpers::Failure> failed;
    QStringList days;
    {
        Locker lock(&db->accessMutex());
        if (!db->Connect()) {
            failed = SqlHelpers::Failure{db->ErrorCode(), db->Error() ? db->ErrorMessage() : QString()};
        } else {
            for (;;) {
                days.clear();
                auto rs = db->SQLSelect(sql, values);
                if (!rs) {
                    failed = SqlHelpers::Failure{db->ErrorCode(), db->ErrorMessage()};
                    break;
                }
                for (; !rs->IsEOF(); rs->MoveNext())
                    days.append(rs->Field(QStringLiteral("DatMerrowin")).StringValue());
                rs->Close();
                if (!wanted)
                    break;
                const qsizetype good = std::count_if(days.cbegin(), days.cend(), StoredDay::IsDay);
                // Fewer rows than the limit means the query has no more to give, however few good
                // days there are. This needs the limit to be the last of the values whenever
                // `wanted` is given.
                if (good >= *wanted || days.size() < values.constLast().toLongLong())
                    break;
                // With 3 days wanted and one bad day among the first 3 rows, only 2 are good, so
                // the next limit is 3 + 1 = 4. The limit grows with each round, because too few
                // good days means that wanted plus the bad ones exceeds the rows read; so the loop
                // comes to an end.
                values.last() = qint64(*wanted) + (days.size() - good);
            }
            db->Close();
        }
    }
    if (failed) {
        if (reach.failure)
            *reach.failure = *failed;
        if (!reach.quiet)
            SqlHelpers::ShowConnectFailure(*failed, place);
        return list;
    }
    if (reach.connected)
        *reach.connected = true;
    StoredDay::Reading reading(place);
    const Date::ZoneMemo zone;
    // Every day takes the clock's time of day, read once.
    const Date now;
    list.reserve(days.size());
    for (const QString& text : std::as_const(days)) {
        Date day = now;
        if (reading.Take(text, day))
            list.append(day);
    }
    return list;
}

// The recorded days of a query (newest first), as a date list in ascending order.
MerDate::DateList dayList(const QString& place, const QString& sql, const QVariantList& values,
                          std::optional<qint32> wanted, const SqlHelpers::Reach& reach)
{
    MerDate::DateList list;
    const QList<Date> days = readDays(place, sql, values, wanted, reach);
    // Walks backwards to turn newest first into ascending order. The empty entry at place 0 is
    // added only together with the first day, so days count from 1 and a query without days gives
    // a list of size 0, not 1.
    for (auto it = days.crbegin(); it != days.crend(); ++it) {
        if (list.isEmpty())
            list.append(std::nullopt);
        list.append(*it);
    }
    return list;
}

// The columns that ResetField may name. DatMerrowin, TxtNotes and demo are not among them, so it
// cannot overwrite those in the whole table.
const QStringList& coreColumns()
{
    static const QStringList columns{QStringLiteral("intFelt"),         QStringLiteral("IntThingsWent"),
                                     QStringLiteral("IntSleepQuality"), QStringLiteral("IntSleepHours"),
                                     QStringLiteral("IntExercise"),     QStringLiteral("intmedications")};
    return columns;
}

} // namespace

MerDate::MerDate()
{
    InitDate();
}

// Puts the day into the state of one without a row, dated now. For IntSleepHours that is -1, since
// 0 hours is a real entry. StrDate and DemoRec keep their values. Both loaders call this first, so
// a day that is not found shows these defaults with IsRec false.
void MerDate::InitDate()
{
    DateT = Date();
    IntExercise = -1;
    intFelt = 0;
    IntSleepHours = -1;
    IntSleepQuality = 0;
    IntThingsWent = 0;
    TxtNotes.clear();
    TxtStraTegies.clear();
    TxtSymptoms.clear();
    TxtTriggers.clear();
    intmedications = 3;
    IsRec = false;
}

namespace {

// The trailing space is needed, as the callers append their WHERE clause directly. A column read
// by takeDayRow has to be listed here.
const QString kDayColumns = QStringLiteral("SELECT DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, "
                                           "IntSleepHours, IntExercise, intmedications, TxtNotes FROM Merdate ");
// The LEFT JOIN keeps items whose definition is gone; their Type comes back NULL, and takeItemRow
// drops them by that. The aliases are the names the fields are read by.
const QString kItemColumns = QStringLiteral("SELECT RecordItem.NoteDate AS NoteDate, RecordItemDefine.Caption AS "
                                            "Caption, RecordItem.ItemValue AS ItemValue, RecordItemDefine.Type AS Type "
                                            "FROM RecordItem LEFT JOIN RecordItemDefine ON RecordItem.ItemID = "
                                            "RecordItemDefine.ID ");

// The day's values from the current row of a day query.
void takeDayRow(MerDate& day, const RecordSet& row)
{
    day.intFelt = row.Field(QStringLiteral("intFelt")).IntegerValue();
    day.IntThingsWent = row.Field(QStringLiteral("IntThingsWent")).IntegerValue();
    day.IntSleepQuality = row.Field(QStringLiteral("IntSleepQuality")).IntegerValue();
    day.IntExercise = row.Field(QStringLiteral("IntExercise")).IntegerValue();
    const SqlField hours = row.Field(QStringLiteral("IntSleepHours"));
    // NULL is turned into -1 explicitly, so that hours never entered cannot pass for an entry of 0
    // hours.
    day.IntSleepHours = hours.IsNull() ? -1 : hours.DoubleValue();
    day.intmedications = row.Field(QStringLiteral("intmedications")).IntegerValue();
    day.TxtNotes = row.Field(QStringLiteral("TxtNotes")).StringValue();
    day.IsRec = true;
}

// The item of the current row of an item query, added to its group's list; a row whose
// definition no longer exists belongs to no group.
void takeItemRow(MerDate& day, const RecordSet& items)
{
    const SqlField type = items.Field(QStringLiteral("Type"));
    if (type.IsNull())
        return;
    // Type 0, 1 or 2 picks the list and any other number is skipped. Items are appended, so the
    // lists must be empty at the start, which InitDate sees to.
    QString* list = type.IntegerValue() == 0   ? &day.TxtStraTegies
                    : type.IntegerValue() == 1 ? &day.TxtTriggers
                    : type.IntegerValue() == 2 ? &day.TxtSymptoms
                                               : nullptr;
    if (list)
        appendItem(*list, items.Field(QStringLiteral("Caption")).StringValue(),
                   items.Field(QStringLiteral("ItemValue")).IntegerValue());
}

// Runs `reads` on the diary's connection under its lock; a failed connection, and a failed
// statement that `reads` notes in its argument, are noted in the reach and, unless it is quiet,
// shown afterwards with the place and `query`.
void readOnDiary(MerDatabase& db, const QString& place, const QString& query, const SqlHelpers::Reach& reach,
                 const std::function<void(SqlHelpers::Failure& queryError)>& reads)
{
    std::optional<SqlHelpers::Failure> connectError;
    SqlHelpers::Failure queryError;
    {
        Locker lock(&db.accessMutex());
        if (!db.Connect()) {
            connectError = SqlHelpers::Failure{db.ErrorCode(), db.Error() ? db.ErrorMessage() : QString()};
        } else {
            reads(queryError);
            db.Close();
        }
    }
    // A code or a message alone is enough to count as a failure. After a failed connection `reads`
    // never ran, so at most one of the two failures is set.
    const bool queryFailed = queryError.code != 0 || !queryError.message.isEmpty();
    if (reach.connected)
        *reach.connected = !connectError && !queryFailed;
    if (reach.failure && (connectError || queryFailed))
        *reach.failure = connectError ? *connectError : queryError;
    // Quiet silences only what is shown. The reach is already filled in above, so the caller can
    // still tell an unread diary from one without the day.
    if (reach.quiet)
        return;
    if (connectError)
        SqlHelpers::ShowConnectFailure(*connectError, place);
    // Told in plain words, the statement with the database's message as the detail.
    if (!queryError.message.isEmpty())
        SqlHelpers::ShowUnread(queryError.code,
                               queryError.message + QLatin1Char('(') + place + QStringLiteral(")\n") + query,
                               QStringLiteral("Your diary could not be read"));
}

// The error of the statement that just failed on the diary.
SqlHelpers::Failure lastError(const SqlDatabase& db)
{
    return {db.ErrorCode(), db.ErrorMessage()};
}

} // namespace

// Fills this object from one stored day. Without a date it stays at the defaults; a date that has
// no row keeps the defaults under that date, with IsRec false. The items are asked for only once
// the day's row is found, so items without a day row are not loaded.
void MerDate::LoadDateForDay(const std::optional<Date>& day)
{
    InitDate();
    if (!day)
        return;
    DateT = *day;
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return;
    const QString place = QStringLiteral("MerDate.LoadDateForDay");
    const QString key = GlobalFunctions::SQLDateStr(DateT);
    const QString dayQuery = kDayColumns + QStringLiteral("WHERE DatMerrowin = ?");
    readOnDiary(*db, place, dayQuery, {}, [&](SqlHelpers::Failure& queryError) {
        auto row = db->SQLSelect(dayQuery, {key});
        if (!row) {
            queryError = lastError(*db);
        } else if (!row->IsEOF()) {
            // Taken before the item query runs: if that query fails, the day keeps its own values
            // and IsRec is true, while the three lists stay empty and the error is noted.
            takeDayRow(*this, *row);
            // The day's items in the order the record page wrote them.
            auto items = db->SQLSelect(
                kItemColumns + QStringLiteral("WHERE RecordItem.NoteDate = ? ORDER BY RecordItem.rowid"), {key});
            if (items) {
                for (; !items->IsEOF(); items->MoveNext())
                    takeItemRow(*this, *items);
                items->Close();
            } else {
                queryError = lastError(*db);
            }
        }
        if (row)
            row->Close();
    });
}

// Loads many days with two range queries instead of two queries for each day. The result has the
// size and the places of `days`: place i belongs to days.at(i), and place 0 stays a default day.
// Days in the range that were not asked for are read and dropped.
QList<MerDate> MerDate::LoadDays(const DateList& days, const SqlHelpers::Reach& reach)
{
    QList<MerDate> loaded(days.size());
    QHash<QString, qsizetype> index; // the day as stored -> its place in the list
    QString first;
    QString last;
    for (qsizetype i = 1; i < days.size(); ++i) {
        MerDate& day = loaded[i];
        day.InitDate();
        if (!days.at(i))
            continue;
        day.DateT = *days.at(i);
        const QString key = GlobalFunctions::SQLDateStr(day.DateT);
        // The key leads from a row back to its place, so it must be spelled as the database stores
        // the day. One key has one place, so the dates are expected to be distinct.
        index.insert(key, i);
        // The smallest and largest key bound both queries. For 2024-03-09, 2024-01-31 and
        // 2024-02-10 the range runs from 2024-01-31 to 2024-03-09.
        if (first.isEmpty() || key < first)
            first = key;
        if (last.isEmpty() || key > last)
            last = key;
    }
    // Set before the return below: with no dates to look for, nothing can be missed and the result
    // counts as read. Once readOnDiary runs, it overwrites this.
    if (reach.connected)
        *reach.connected = true;
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db || index.isEmpty())
        return loaded;
    const QString place = QStringLiteral("MerDate.LoadDateForDay");
    const QString dayQuery = kDayColumns + QStringLiteral("WHERE DatMerrowin >= ? AND DatMerrowin <= ? ORDER BY rowid");
    readOnDiary(*db, place, dayQuery, reach, [&](SqlHelpers::Failure& queryError) {
        // A day's first row counts, as for one day alone; its items in the order written.
        auto rows = db->SQLSelect(dayQuery, {first, last});
        if (!rows)
            queryError = lastError(*db);
        // The places whose row has been taken. It keeps a second row of a day from overwriting the
        // first, and later admits items only for days that have a row, as LoadDateForDay does.
        QSet<qsizetype> found;
        for (; rows && !rows->IsEOF(); rows->MoveNext()) {
            // A day that was not asked for gives -1, and a known one at least 1, because the index
            // was filled from place 1 on.
            const qsizetype i = index.value(rows->Field(QStringLiteral("DatMerrowin")).StringValue(), -1);
            if (i > 0 && !found.contains(i)) {
                found.insert(i);
                takeDayRow(loaded[i], *rows);
            }
        }
        // Without a found day there is no item query. The null result is then no failure, which is
        // why the test below asks for `found` as well.
        auto items = found.isEmpty() ? nullptr
                                     : db->SQLSelect(kItemColumns + QStringLiteral("WHERE RecordItem.NoteDate >= ? AND "
                                                                                   "RecordItem.NoteDate <= ? ORDER BY "
                                                                                   "RecordItem.rowid"),
                                                     {first, last});
        if (!found.isEmpty() && !items)
            queryError = lastError(*db);
        for (; items && !items->IsEOF(); items->MoveNext()) {
            const qsizetype i = index.value(items->Field(QStringLiteral("NoteDate")).StringValue(), -1);
            if (found.contains(i))
                takeItemRow(loaded[i], *items);
        }
    });
    return loaded;
}

namespace {

// One write of a day on the diary: connects (a failure shown with the place), runs the write,
// which names its position, and commits; a failed write is rolled back and shown
// (SqlHelpers::ShowFailedAssert). True when it was written.
bool writeOnDiary(const QString& place, const std::function<bool(MerDatabase&, QString&)>& write)
{
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return false;
    SqlHelpers::Failure connectError;
    SqlHelpers::Failure writeError;
    // `write` sets this just before a changing statement, so after a failure it names the step
    // that was under way.
    QString position;
    bool connected = false;
    {
        Locker lock(&db->accessMutex());
        connected = db->Connect();
        if (!connected) {
            connectError = {db->ErrorCode(), db->Error() ? db->ErrorMessage() : QString()};
        } else {
            // A failed commit is handled like a failed write. RollBack returns the failure to be
            // shown and has to run before Close, while the transaction is still there to undo.
            if (!write(*db, position) || !db->Commit())
                writeError = SqlHelpers::RollBack(*db, false);
            db->Close();
        }
    }
    SqlHelpers::ShowConnectFailure(connectError, place, QStringLiteral("This day was not saved"));
    if (!writeError.message.isEmpty())
        SqlHelpers::ShowFailedAssert(writeError, place, position);
    return connected && writeError.message.isEmpty();
}

} // namespace

// Inserts a row for DateT with the current values, except IntSleepHours, which is not passed on
// and is left to the table. The day must not have a row yet; Save is the method that looks first.
bool MerDate::InsertEmptyRecord() const
{
    return writeOnDiary(QStringLiteral("MerDate.InsertEmptyRecord"), [this](MerDatabase& db, QString& position) {
        position = QStringLiteral("Insert new Merdate record");
        DatabaseRecord record;
        record.Column(QStringLiteral("DatMerrowin"), GlobalFunctions::SQLDateStr(DateT));
        record.IntegerColumn(QStringLiteral("intFelt"), intFelt);
        record.IntegerColumn(QStringLiteral("IntThingsWent"), IntThingsWent);
        record.IntegerColumn(QStringLiteral("IntSleepQuality"), IntSleepQuality);
        record.IntegerColumn(QStringLiteral("IntExercise"), IntExercise);
        record.IntegerColumn(QStringLiteral("intmedications"), intmedications);
        record.Column(QStringLiteral("TxtNotes"), TxtNotes);
        record.IntegerColumn(QStringLiteral("demo"), 1);
        return db.InsertRecord(QStringLiteral("Merdate"), record);
    });
}

// Inserts this day into the database the caller gives, not necessarily the diary. The date is
// taken as text from StrDate and demo from DemoRec, so both must be filled before the call;
// setting DateT alone is not enough.
bool MerDate::InsertTo(SqlDatabase* target, bool closeAfter) const
{
    return RecordShared::InsertInto(target, closeAfter, QStringLiteral("MerDate.InsertTo"), [this](SqlDatabase& db) {
        DatabaseRecord record;
        record.Column(QStringLiteral("DatMerrowin"), StrDate);
        record.IntegerColumn(QStringLiteral("intFelt"), intFelt);
        record.IntegerColumn(QStringLiteral("IntThingsWent"), IntThingsWent);
        record.IntegerColumn(QStringLiteral("IntSleepQuality"), IntSleepQuality);
        // 0 hours is an entry of its own; only a negative value means "not entered".
        record.set(QStringLiteral("IntSleepHours"), IntSleepHours >= 0 ? QVariant(IntSleepHours) : QVariant());
        record.IntegerColumn(QStringLiteral("IntExercise"), IntExercise);
        record.IntegerColumn(QStringLiteral("intmedications"), intmedications);
        record.Column(QStringLiteral("TxtNotes"), TxtNotes);
        record.IntegerColumn(QStringLiteral("demo"), DemoRec);
        return db.InsertRecord(QStringLiteral("Merdate"), record);
    });
}

// Sets demo to 1 in the row of DateT. The NULL test is needed because NULL <> 1 is not true in
// SQL, so a row without a value would be passed over. Rows that already hold 1 are not written
// again.
void MerDate::ChangeDemoToFalse() const
{
    writeOnDiary(QStringLiteral("MerDate.ChangeDemoToFalse"), [this](MerDatabase& db, QString& position) {
        position = QStringLiteral("Update a module");
        return db.SQLExecute(
            QStringLiteral("UPDATE Merdate SET demo = 1 WHERE DatMerrowin = ? AND (demo IS NULL OR demo <> 1)"),
            {GlobalFunctions::SQLDateStr(DateT)});
    });
}

// Stores the day whether or not it has a row: a lookup by date chooses between UPDATE and INSERT.
// Lookup and write share one lock and one connection, so no other holder of the lock can add the
// day in between. The three item lists are not written here.
bool MerDate::Save() const
{
    const QString key = GlobalFunctions::SQLDateStr(DateT);
    // Both statements take this one list, so its order must fit both. The key stands last because
    // it is the WHERE value of the UPDATE and the eighth column, DatMerrowin, of the INSERT.
    const QVariantList values{intFelt,     IntThingsWent,  IntSleepQuality, IntSleepHours,
                              IntExercise, intmedications, TxtNotes,        key};
    return writeOnDiary(QStringLiteral("MerDate.Save"), [&](MerDatabase& db, QString& position) {
        auto row = db.SQLSelect(QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin = ?"), {key});
        if (!row)
            return false;
        if (!row->IsEOF()) {
            position = QStringLiteral("Update a module");
            return db.SQLExecute(QStringLiteral("UPDATE Merdate SET intFelt = ?, IntThingsWent = ?, IntSleepQuality = "
                                                "?, IntSleepHours = ?, IntExercise = ?, intmedications = ?, "
                                                "TxtNotes = ?, demo = 1 WHERE DatMerrowin = ?"),
                                 values);
        }
        position = QStringLiteral("Insert new Merdate record");
        return db.SQLExecute(QStringLiteral("INSERT INTO Merdate (intFelt, IntThingsWent, IntSleepQuality, "
                                            "IntSleepHours, IntExercise, intmedications, TxtNotes, DatMerrowin, "
                                            "demo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                             values);
    });
}

// ---- Report texts ---------------------------------------------------------------------------

QString MerDate::replaceStr(const QString& text, const QString& separator, const QString& replacement)
{
    // Skipping empty parts removes the one behind the closing comma: "Walk (2),Rest," becomes two
    // lines with no line end after them. The callers add that one themselves, so an empty list
    // still gives a single line end.
    QStringList pieces = text.split(separator, Qt::SkipEmptyParts);
    return pieces.join(replacement);
}

QString MerDate::reDateStrat() const
{
    return replaceStr(TxtStraTegies, kComma, kEol) + kEol;
}

QString MerDate::reDateTrig() const
{
    return replaceStr(TxtTriggers, kComma, kEol) + kEol;
}

QString MerDate::reDateSymp() const
{
    return replaceStr(TxtSymptoms, kComma, kEol) + kEol;
}

// Gives the rows needed by the longest of the three lists, but never fewer than 6. The width test
// is handed in so that the painter and the PDF variant share the counting.
qint32 MerDate::rowsForWidth(const std::function<bool(const QString&)>& wider) const
{
    qint32 rows = 6;
    for (const QString* list : {&TxtStraTegies, &TxtSymptoms, &TxtTriggers}) {
        if (list->isEmpty())
            continue;
        const QStringList pieces = list->split(kComma);
        qint32 count = 0;
        // The last piece is the empty text after the closing comma and is not counted. A piece
        // that is too wide counts 2 rows, however wide it is: 7 items with 2 too wide need 5 + 4 =
        // 9 rows.
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
            count += wider(pieces.at(i)) ? 2 : 1;
        rows = std::max(rows, count);
    }
    return rows;
}

qint32 MerDate::CheckStrRowNuForType(QPainter& g, qint32 width) const
{
    // Measured for the painter's own device, because the same font can have other widths on a
    // printer than on the screen.
    const QFontMetricsF metrics(g.font(), g.device());
    return rowsForWidth([&](const QString& piece) { return metrics.horizontalAdvance(piece) > double(width); });
}

qint32 MerDate::CheckStrRowNuForType(const std::function<qint32(const QString&)>& pdfTextWidth, qint32 width) const
{
    return rowsForWidth([&](const QString& piece) { return pdfTextWidth(piece) > width; });
}

qint32 MerDate::CheckStrRowNu() const
{
    qint32 rows = 0;
    for (const QString* list : {&TxtStraTegies, &TxtSymptoms, &TxtTriggers}) {
        if (list->isEmpty())
            continue;
        // Unlike rowsForWidth, this adds the lists up and has no minimum. Each list that is not
        // empty counts its items plus one: "Walk,Rest," splits into 3 pieces and gives 3. Three
        // empty lists give 0.
        rows += qint32(list->split(kComma).size() - 1) + 1;
    }
    return rows;
}

// Brings the text to exactly `length` characters, provided that `pad` is a single one. A text that
// is too long loses its start, not its end: "12345" at length 3 becomes "345", while "12" padded
// with "0" becomes "120".
QString MerDate::StrForLen(const QString& text, const QString& pad, qint32 length)
{
    if (text.size() > length)
        return text.right(length);
    return text + pad.repeated(length - text.size());
}

// Reads one column of the first matching row. Empty text stands for a failed query, no row and a
// stored empty text alike. Table, column and condition become part of the statement and only
// `values` are bound. `column` is also the name the field is read by, so it has to be a plain
// column name.
QString MerDate::NoteReadDBToString(const QString& table, const QString& column, const QString& condition,
                                    const QVariantList& values)
{
    std::unique_ptr<RecordSet> rs;
    std::unique_ptr<SqlDatabase> conn;
    if (!GlobalFunctions::SqlRecordSet(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                                           QStringLiteral(" WHERE ") + condition,
                                       rs, conn, values))
        return QString();
    const QString text = rs->IsEOF() ? QString() : rs->Field(column).StringValue();
    rs->Close();
    conn->Close();
    return text;
}

// ---- Shared queries -------------------------------------------------------------------------

namespace {

// Runs the query on the diary under its lock and hands its rows to `take`; empty text when
// there is no database, the diary could not be read or the query gives no rows. A diary that
// could not be read (a failed connection or a refused query) is shown with the place unless the
// reach is quiet, and noted in it.
QString firstOrLast(const QString& place, const QString& sql, const QVariantList& values,
                    const std::function<QString(RecordSet&)>& take, const SqlHelpers::Reach& reach = {})
{
    if (reach.connected)
        *reach.connected = false;
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return QString();
    std::optional<SqlHelpers::Failure> failed;
    QString result;
    {
        Locker lock(&db->accessMutex());
        if (!db->Connect()) {
            failed = SqlHelpers::Failure{db->ErrorCode(), db->Error() ? db->ErrorMessage() : QString()};
        } else {
            auto rs = db->SQLSelect(sql, values);
            // A query that ran but found no rows is no failure: the text stays empty and the reach
            // is told that the diary was read. `take` runs under the lock and only when there is a
            // current row.
            if (!rs)
                failed = SqlHelpers::Failure{db->ErrorCode(), db->ErrorMessage()};
            else if (!rs->IsEOF())
                result = take(*rs);
            if (rs)
                rs->Close();
            db->Close();
        }
    }
    if (failed) {
        if (reach.failure)
            *reach.failure = *failed;
        if (!reach.quiet)
            SqlHelpers::ShowConnectFailure(*failed, place);
        return QString();
    }
    if (reach.connected)
        *reach.connected = true;
    return result;
}

} // namespace

// Gives one column's value at a chosen row and keeps a failed read apart from an empty value. A
// negative `row` reads the first row directly; 0 and 1 both ask ValueAtRow for row 1, and larger
// numbers are passed on unchanged.
SqlHelpers::ReadAnswer<QString> MerDate::SqlFirstItemvalue(const QString& sql, const QVariantList& values,
                                                           const QString& column, int row,
                                                           const SqlHelpers::Reach& reach, const QString& place)
{
    bool read = false;
    SqlHelpers::Failure failure;
    // The caller may have left connected and failure unset, yet the answer depends on both, so a
    // copy of the reach points them at locals. The results are handed to the caller's own pointers
    // afterwards.
    SqlHelpers::Reach noted = reach;
    noted.connected = &read;
    noted.failure = &failure;
    const QString value = firstOrLast(
        place.isEmpty() ? QStringLiteral("MerDate.SqlFirstItemvalue") : place, sql, values,
        [&](RecordSet& rs) {
            if (row < 0)
                return rs.Field(column).StringValue();
            return SqlHelpers::ValueAtRow(rs, column, std::max(row, 1));
        },
        noted);
    if (reach.connected)
        *reach.connected = read;
    if (reach.failure && !read)
        *reach.failure = failure;
    if (!read)
        return SqlHelpers::ReadAnswer<QString>::Failed(failure);
    return SqlHelpers::ReadAnswer<QString>::Of(value);
}

QString MerDate::SqlLastItemvalue(const QString& sql, const QVariantList& values, const QString& column)
{
    // The row count serves as the number of the last row, as rows are counted from 1. firstOrLast
    // does not call this for an empty result, so there is a row to read.
    return firstOrLast(QStringLiteral("MerDate.SqlLastItemvalue"), sql, values,
                       [&](RecordSet& rs) { return SqlHelpers::ValueAtRow(rs, column, rs.RecordCount()); });
}

// Gives the number of recorded days with the earliest and the latest of them. The outputs are
// touched only after a successful read, so on false they keep what the caller put in.
bool MerDate::GetDataInfo(std::optional<Date>& first, std::optional<Date>& last, qint32& count)
{
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return false;
    SqlHelpers::Failure connectError;
    bool read = false;
    std::optional<QString> firstText;
    std::optional<QString> lastText;
    {
        Locker lock(&db->accessMutex());
        if (!db->Connect()) {
            connectError = {db->ErrorCode(), db->Error() ? db->ErrorMessage() : QString()};
        } else {
            // An aggregate without GROUP BY gives one row even for an empty table, so a diary
            // without days is still read successfully, with a count of 0. The condition holds
            // count, minimum and maximum to the same rows.
            auto rs = db->SQLSelect(QStringLiteral("SELECT Count(DatMerrowin) As dcount, Min(DatMerrowin) As fday, "
                                                   "Max(DatMerrowin) As lday FROM Merdate WHERE ") +
                                    StoredDay::SqlCondition(QStringLiteral("DatMerrowin")));
            if (rs && !rs->IsEOF()) {
                if (const SqlField f = rs->Field(QStringLiteral("dcount")))
                    count = f.IntegerValue();
                if (const SqlField f = rs->Field(QStringLiteral("fday")))
                    firstText = f.StringValue();
                if (const SqlField f = rs->Field(QStringLiteral("lday")))
                    lastText = f.StringValue();
                read = true;
            }
            if (rs)
                rs->Close();
            db->Close();
        }
    }
    SqlHelpers::ShowConnectFailure(connectError, QStringLiteral("MerDate.GetDataInfo"),
                                   QStringLiteral("Your diary could not be read"));
    // A text that is no day becomes an empty date, so neither a half-filled one nor the caller's
    // old value is left in the output.
    const auto day = [](const QString& text) -> std::optional<Date> {
        Date day;
        if (StoredDay::Parse(text, day))
            return day;
        return std::nullopt;
    };
    if (firstText)
        first = day(*firstText);
    if (lastText)
        last = day(*lastText);
    return read;
}

MerDate::DateList MerDate::reDateArr(const Date& day, qint32 n, const SqlHelpers::Reach& reach)
{
    if (reach.connected)
        *reach.connected = true;
    // With no day asked for there is nothing to read, so the empty list counts as a successful
    // read.
    if (n < 1)
        return {};
    return dayList(QStringLiteral("MerDate.reDateArr"),
                   QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin <= ? ORDER BY DatMerrowin DESC "
                                  "LIMIT ?"),
                   {GlobalFunctions::SQLDateStr(day), n}, n, reach);
}

MerDate::DateList MerDate::reDateArrForDateA(const Date& first, const Date& last, const SqlHelpers::Reach& reach)
{
    // This statement has no limit, so std::nullopt must be passed: otherwise readDays would take
    // the last date for a row limit and could overwrite it.
    return dayList(QStringLiteral("MerDate.reDateArrForDateA"),
                   QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin >= ? AND DatMerrowin <= ? "
                                  "ORDER BY DatMerrowin DESC"),
                   {GlobalFunctions::SQLDateStr(first), GlobalFunctions::SQLDateStr(last)}, std::nullopt, reach);
}

QList<Date> MerDate::RecordedDays(const QString& where, const QVariantList& values, Order order, qint32 n,
                                  const SqlHelpers::Reach& reach, const QString& place)
{
    const QString at = place.isEmpty() ? QStringLiteral("MerDate.SqlFirstItemvalue") : place;
    QString sql = QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE ");
    // The parentheses keep an OR in `where` from splitting the condition: a OR b AND c means a OR
    // (b AND c), so rows matching a would escape the day condition.
    if (!where.isEmpty())
        sql += QLatin1Char('(') + where + QStringLiteral(") AND ");
    sql += StoredDay::SqlCondition(QStringLiteral("DatMerrowin")) + QStringLiteral(" ORDER BY DatMerrowin ") +
           (order == Order::Ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    if (n < 0)
        return readDays(at, sql, values, std::nullopt, reach);
    // The limit is bound after the values of `where`, because its placeholder is the last in the
    // statement and readDays raises the last value. A negative n was answered above without a
    // limit; 0 gives an empty list.
    return readDays(at, sql + QStringLiteral(" LIMIT ?"), values + QVariantList{n}, n, reach);
}

std::optional<Date> MerDate::RecordedDay(const QString& where, const QVariantList& values, Order order,
                                         const SqlHelpers::Reach& reach, const QString& place)
{
    const QList<Date> days = RecordedDays(where, values, order, 1, reach, place);
    if (days.isEmpty())
        return std::nullopt;
    return days.first();
}

SqlHelpers::ReadAnswer<std::optional<Date>> MerDate::FindRecordedDay(const QString& where, const QVariantList& values,
                                                                     Order order, const QString& place,
                                                                     const QString& none)
{
    using Answer = SqlHelpers::ReadAnswer<std::optional<Date>>;
    bool connected = false;
    SqlHelpers::Failure failure;
    const std::optional<Date> found =
        RecordedDay(where, values, order, {.connected = &connected, .failure = &failure}, place);
    // A diary that cannot be read has no day to find: what the action would say of one without
    // the day would not be true.
    if (!connected)
        return Answer::Failed(failure);
    // Finding no day is a successful answer that holds no date. The message is optional, and an
    // empty `none` leaves it out.
    if (!found && !none.isEmpty())
        Dialogs::message(none);
    return Answer::Of(found);
}

// Refuses no text: when ParseDateExt does not take it with "-", the parts are cut out by position,
// whatever separates them. "2024/03/09" gives 2024 from places 0 to 3, 3 from places 5 and 6, and
// 9 from places 8 and 9. A part that is no number is passed on as 0.
Date MerDate::DayFromText(const QString& text)
{
    Date day;
    if (!KestrinShared::ParseDateExt(text, day, QStringLiteral("-"))) {
        day.setYear(text.mid(0, 4).toInt());
        day.setMonth(text.mid(5, 2).toInt());
        day.setDay(text.mid(8, 2).toInt());
    }
    return day;
}

// Case is ignored as it is for SQL column names; the list itself mixes spellings such as intFelt
// and IntThingsWent.
bool MerDate::IsCoreColumn(const QString& column)
{
    return coreColumns().contains(column, Qt::CaseInsensitive);
}

bool MerDate::ResetField(const QString& column, qint32 value)
{
    MerDatabase* db = GlobalFunctions::db.get();
    // A column name cannot be bound like a value and is joined into the statement, so only the
    // names in coreColumns get past this test.
    if (!db || !IsCoreColumn(column))
        return false;
    // The update has no WHERE and replaces the column in all rows, so the old values are gone
    // afterwards. Hence the backup comes first, and without it nothing is written.
    if (!GlobalFunctions::BackupBeforeWrite())
        return false;
    bool written = false;
    {
        Locker lock(&db->accessMutex());
        written = DBShared::ExecuteSQL(db, QStringLiteral("UPDATE Merdate SET ") + column + QStringLiteral(" = ?"),
                                       true, {value});
    }
    if (written)
        db->SaveTimeModification();
    return written;
}
