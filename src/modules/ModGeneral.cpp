/*
 * Answers questions about one module or several: its row, its field ids, its records on a day and
 * the last earlier day that has some. LoadRecords, ReadDayRows and LoadDayRows all end in the
 * readDay that takes a list of modules, which runs one query and groups the result. LoadDayRows
 * also falls back on lastDayBefore when the day itself is empty. Answers keep a failed read apart
 * from an empty result, so callers must test for failure before taking the value.
 */
#include "modules/ModGeneral.h"

#include "database/MerDatabase.h"
#include "modules/ModShared.h"
#include "platform/SqlDatabase.h"
#include "support/KestrinShared.h"

namespace {

// The rows of modules on a day with, for each shown row, the values of the record it shows.
// Rows come module by module in their order, each with one result row per stored value (or one
// without a value). The list of modules' placeholders follows.
// clang-format off
const QString kDayWithValues = QStringLiteral(
    "SELECT r.mrecord_module_id AS module, r.mrecord_id AS id, r.mrecord_refer_id AS refer, "
    "r.mrecord_removed AS removed, s.mrecord_id AS source, v.mvalue_field_id AS field, v.mvalue_value AS value "
    "FROM modrecord r "
    "LEFT JOIN modrecord s ON s.mrecord_id = (CASE WHEN r.mrecord_refer_id = -1 THEN r.mrecord_id "
    "WHEN r.mrecord_removed = 1 THEN r.mrecord_refer_id END) "
    "LEFT JOIN modrecordvalue v ON v.mvalue_record_id = s.mrecord_id "
    "WHERE r.mrecord_date = ? AND r.mrecord_module_id IN (%1) "
    "ORDER BY r.mrecord_module_id, r.mrecord_order, r.mrecord_id, v.mvalue_id");
// Uses the same column names and row order as the query with values, so one loop in readDay can
// take either result. It has no source or field column, which that loop allows for.
const QString kDayRows = QStringLiteral(
    "SELECT r.mrecord_module_id AS module, r.mrecord_id AS id, r.mrecord_refer_id AS refer, "
    "r.mrecord_removed AS removed FROM modrecord r WHERE r.mrecord_date = ? AND r.mrecord_module_id IN (%1) "
    "ORDER BY r.mrecord_module_id, r.mrecord_order, r.mrecord_id");
// clang-format on

using ModDayRowsRead = SqlHelpers::ReadAnswer<QList<ModDayRow>>;
using ModDayRowsByModule = SqlHelpers::ReadAnswer<QHash<qint32, QList<ModDayRow>>>;

// What a connection that could not be made answers when the diary gives no words of its own.
SqlHelpers::Failure modDiaryNotOpen()
{
    return {SqlDatabase::MisuseErrorCode, QStringLiteral("The diary is not open.")};
}

} // namespace

// Without a date the answer is an empty string, the same as when no earlier day has records, and
// the diary is not opened.
SqlHelpers::ReadAnswer<QString> ModGeneral::FindLastDayWithData(const std::optional<Date>& date)
{
    if (!date)
        return SqlHelpers::ReadAnswer<QString>::Of(QString());
    return lastDayBefore(date->SQLDate());
}

SqlHelpers::ReadAnswer<QString> ModGeneral::lastDayBefore(const QString& day)
{
    SqlHelpers::Failure failure = modDiaryNotOpen();
    ModShared::Connection conn(QStringLiteral("ModGeneral.FindLastDayWithData"), {.failure = &failure});
    if (!conn.ok())
        return SqlHelpers::ReadAnswer<QString>::Failed(failure);
    // The comparison is strict, so the asked day never answers itself: with records on the 3rd and
    // the 5th, asking for the 5th gives the 3rd. Every kind of row counts, so a day that holds
    // nothing but markers can be the last day.
    auto rs = conn->SQLSelect(QStringLiteral("SELECT mrecord_date FROM modrecord WHERE mrecord_module_id = ? AND "
                                             "mrecord_date < ? ORDER BY mrecord_date DESC LIMIT 1"),
                              {ID, day});
    if (!rs || conn->Error())
        return SqlHelpers::ReadAnswer<QString>::Failed({conn->ErrorCode(), conn->ErrorMessage()});
    // IdxField counts columns from 1.
    return SqlHelpers::ReadAnswer<QString>::Of(rs->IsEOF() ? QString() : rs->IdxField(1).StringValue());
}

SqlHelpers::ReadAnswer<QList<qint32>> ModGeneral::GetAllFieldsID()
{
    SqlHelpers::Failure failure = modDiaryNotOpen();
    ModShared::Connection conn(QStringLiteral("ModGeneral.GetAllFieldsID"), {.failure = &failure});
    if (!conn.ok())
        return SqlHelpers::ReadAnswer<QList<qint32>>::Failed(failure);
    auto rs = conn->SQLSelect(
        QStringLiteral("SELECT mfield_id FROM modfield WHERE mfield_module_id = ? ORDER BY mfield_order"), {ID});
    if (!rs || conn->Error())
        return SqlHelpers::ReadAnswer<QList<qint32>>::Failed({conn->ErrorCode(), conn->ErrorMessage()});
    QList<qint32> ids;
    for (; !rs->IsEOF(); rs->MoveNext())
        ids << rs->IdxField(1).IntegerValue();
    return SqlHelpers::ReadAnswer<QList<qint32>>::Of(std::move(ids));
}

SqlHelpers::Exists ModGeneral::Load(bool byID)
{
    {
        // The block around this connection ends it and the result set before Event_Load runs.
        SqlHelpers::Failure failure = modDiaryNotOpen();
        ModShared::Connection conn(QStringLiteral("ModGeneral.Load"), {.failure = &failure});
        if (!conn.ok())
            return SqlHelpers::Exists::Failed(failure);
        // The id decides only when it is set and byID is true; an ID of -1 falls back to the name
        // even if byID asks for the id.
        auto rs = ID == -1 || !byID
                      ? conn->SQLSelect(QStringLiteral("SELECT * FROM modtable WHERE module_name = ?"), {Name})
                      : conn->SQLSelect(QStringLiteral("SELECT * FROM modtable WHERE module_id = ?"), {ID});
        if (!rs || conn->Error())
            return SqlHelpers::Exists::Failed({conn->ErrorCode(), conn->ErrorMessage()});
        // A module that does not exist is a successful answer of false and leaves ID, Name and
        // Order untouched.
        if (rs->IsEOF())
            return SqlHelpers::Exists::Of(false);
        ID = rs->Field(QStringLiteral("module_id")).IntegerValue();
        Name = rs->Field(QStringLiteral("module_name")).StringValue();
        Order = rs->Field(QStringLiteral("module_order")).IntegerValue();
    }
    // By now ID, Name and Order hold the stored row, and they keep it even if the completion fails
    // and the whole load is answered as failed.
    if (Event_Load())
        return SqlHelpers::Exists::Of(true);
    // The completion's own failure, as far as the diary still tells it (a connection that the
    // completion closed has forgotten it).
    SqlHelpers::Failure failure;
    if (const MerDatabase* db = ModShared::db())
        failure = {db->ErrorCode(), db->ErrorMessage()};
    return SqlHelpers::Exists::Failed(failure);
}

// Own records, aliases and markers all come back, in list order. Callers that must leave out
// markers have to check each record, since the Shown flag is dropped here.
SqlHelpers::ReadAnswer<QList<ModRecord>> ModGeneral::LoadRecords(const QString& sqlDate)
{
    const ModDayRowsRead rows = readDay(sqlDate, false);
    if (rows.failed())
        return rows.as<QList<ModRecord>>();
    QList<ModRecord> records;
    for (const ModDayRow& row : rows.value())
        records << row.Record;
    return SqlHelpers::ReadAnswer<QList<ModRecord>>::Of(std::move(records));
}

ModDayRowsRead ModGeneral::readDay(const QString& day, bool withValues)
{
    const ModDayRowsByModule byModule = readDay(QList<qint32>{ID}, day, withValues);
    if (byModule.failed())
        return byModule.as<QList<ModDayRow>>();
    // A module without rows has no entry in the hash, and value() then gives an empty list, so an
    // empty day is a success.
    return ModDayRowsRead::Of(byModule.value().value(ID));
}

// Reads the day for all the modules with one statement. Modules without rows that day get no entry
// in the result.
ModDayRowsByModule ModGeneral::readDay(const QList<qint32>& modules, const QString& day, bool withValues)
{
    QHash<qint32, QList<ModDayRow>> byModule;
    if (modules.isEmpty())
        return ModDayRowsByModule::Of(byModule);
    SqlHelpers::Failure failure = modDiaryNotOpen();
    ModShared::Connection conn(QStringLiteral("ModGeneral.LoadRecords: DB Not Connect"), {.failure = &failure});
    if (!conn.ok())
        return ModDayRowsByModule::Failed(failure);
    // The day is bound first because its placeholder stands before the IN list.
    QVariantList values{day};
    for (const qint32 module : modules)
        values << module;
    auto rs =
        conn->SQLSelect((withValues ? kDayWithValues : kDayRows).arg(ModShared::Placeholders(modules.size())), values);
    if (!rs || conn->Error())
        return ModDayRowsByModule::Failed({conn->ErrorCode(), conn->ErrorMessage()});
    // The records' day: the stored day at the current time of day.
    Date at;
    const std::optional<Date> atDate =
        KestrinShared::ParseDateExt(day, at, QStringLiteral("-")) ? at : std::optional<Date>(Date());
    // Points into the hash at the current module's list. Inserting into a QHash can move its
    // entries, but an insertion happens only where the pointer is taken anew, so it stays valid
    // between module changes.
    QList<ModDayRow>* rows = nullptr;
    qint32 rowsModule = 0;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const qint32 module = rs->Field(QStringLiteral("module")).IntegerValue();
        if (!rows || module != rowsModule) {
            rows = &byModule[module];
            rowsModule = module;
        }
        const qint32 id = rs->Field(QStringLiteral("id")).IntegerValue();
        // The query with values gives one result row per stored value. A record 7 with three
        // values arrives as three rows: the first appends it, the other two only add values. This
        // relies on the ORDER BY keeping a record's rows together.
        if (rows->isEmpty() || rows->last().Record.ID != id) {
            ModDayRow row{ModRecord(atDate), false, {}};
            row.Record.ID = id;
            row.Record.AtModule = module;
            row.Record.ReferID = rs->Field(QStringLiteral("refer")).IntegerValue();
            row.Record.RemovedAlias = rs->Field(QStringLiteral("removed")).IntegerValue();
            // With values, source is the joined record: the row itself for an own record, the
            // referred one for an alias, and NULL for a marker or for an alias whose record is
            // gone. Without values that record is not looked up, so an alias counts as shown even
            // if its record no longer exists.
            row.Shown = withValues ? !rs->Field(QStringLiteral("source")).IsNull() : !row.Record.IsMarker();
            rows->append(row);
        }
        const SqlField field = rs->Field(QStringLiteral("field"));
        // The first value read for a field stays, which is the one with the lowest mvalue_id if a
        // field is stored twice. A record without values gives a NULL field, and the query without
        // values has no such column; both are skipped.
        if (field && !field.IsNull() && !rows->last().Values.contains(field.IntegerValue()))
            rows->last().Values.insert(field.IntegerValue(), rs->Field(QStringLiteral("value")).StringValue());
    }
    return ModDayRowsByModule::Of(std::move(byModule));
}

// Gives the day's own rows only, with nothing carried over; a module's list can then go to the
// LoadDayRows that takes rows already read.
ModDayRowsByModule ModGeneral::ReadDayRows(const QList<qint32>& modules, const Date& date, bool withValues)
{
    return readDay(modules, date.SQLDate(), withValues);
}

ModDayRowsRead ModGeneral::LoadDayRows(const Date& date, bool useLast, bool withValues)
{
    ModDayRowsRead rows = readDay(date.SQLDate(), withValues);
    if (rows.failed())
        return rows;
    return LoadDayRows(date, std::move(rows).value(), useLast, withValues);
}

// The rows passed in must be this module's rows of this date, since their being empty is what
// starts the carrying over. A day with only a marker is not empty, so nothing is carried to it.
ModDayRowsRead ModGeneral::LoadDayRows(const Date& date, QList<ModDayRow> dayRows, bool useLast, bool withValues)
{
    if (!dayRows.isEmpty() || !useLast)
        return ModDayRowsRead::Of(std::move(dayRows));
    const SqlHelpers::ReadAnswer<QString> last = lastDayBefore(date.SQLDate());
    if (last.failed())
        return last.as<QList<ModDayRow>>();
    // No earlier day has records, so the list is empty without being a failure.
    if (last.value().isEmpty())
        return ModDayRowsRead::Of({});
    ModDayRowsRead carried = readDay(last.value(), withValues);
    if (carried.failed())
        return carried;
    // The carried rows keep the earlier day's ids and date. An own record 12 leaves here with ID
    // 12 and ReferID 12, while an alias of 5 still refers to 5, so a carried row points at the
    // record holding the values and not at another alias.
    QList<ModDayRow> rows = std::move(carried).value();
    // The last day's own records are offered as aliases of themselves; aliases and markers stay.
    for (ModDayRow& row : rows)
        if (row.Record.IsOwn())
            row.Record.ReferID = row.Record.ID;
    return ModDayRowsRead::Of(std::move(rows));
}

SqlHelpers::ReadAnswer<QList<qint32>> ModGeneral::ListVisibleModIDs()
{
    SqlHelpers::Failure failure = modDiaryNotOpen();
    ModShared::Connection conn(QStringLiteral("ModGeneral.ListVisibleModIDs"), {.failure = &failure});
    if (!conn.ok())
        return SqlHelpers::ReadAnswer<QList<qint32>>::Failed(failure);
    // Type 0 marks a module's properties, and a Hide value of "0" means yes. NULL needs its own
    // test because comparing it with <> is never true in SQL. A module without a Hide row is not
    // listed, as the join finds nothing for it.
    auto rs = conn->SQLSelect(QStringLiteral("SELECT module_id FROM modtable, modprop WHERE mprop_type = ? AND "
                                             "mprop_belongsto = module_id AND mprop_name = ? AND (mprop_value <> ? "
                                             "OR mprop_value IS NULL) ORDER BY module_order"),
                              {0, QStringLiteral("Hide"), QStringLiteral("0")});
    if (!rs || conn->Error())
        return SqlHelpers::ReadAnswer<QList<qint32>>::Failed({conn->ErrorCode(), conn->ErrorMessage()});
    QList<qint32> ids;
    for (; !rs->IsEOF(); rs->MoveNext())
        ids << rs->IdxField(1).IntegerValue();
    return SqlHelpers::ReadAnswer<QList<qint32>>::Of(std::move(ids));
}
