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
const QString kDayRows = QStringLiteral(
    "SELECT r.mrecord_module_id AS module, r.mrecord_id AS id, r.mrecord_refer_id AS refer, "
    "r.mrecord_removed AS removed FROM modrecord r WHERE r.mrecord_date = ? AND r.mrecord_module_id IN (%1) "
    "ORDER BY r.mrecord_module_id, r.mrecord_order, r.mrecord_id");
// clang-format on

} // namespace

QString ModGeneral::FindLastDayWithData(const std::optional<Date>& date)
{
    if (!date)
        return QString();
    bool ok = true;
    return lastDayBefore(date->SQLDate(), ok);
}

QString ModGeneral::lastDayBefore(const QString& day, bool& ok)
{
    ModShared::Connection conn(QStringLiteral("ModGeneral.FindLastDayWithData"));
    if (!conn.ok()) {
        ok = false;
        return QString();
    }
    auto rs = conn->SQLSelect(QStringLiteral("SELECT mrecord_date FROM modrecord WHERE mrecord_module_id = ? AND "
                                             "mrecord_date < ? ORDER BY mrecord_date DESC LIMIT 1"),
                              {ID, day});
    if (!rs)
        ok = false;
    return rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() : QString();
}

SqlHelpers::ReadAnswer<QList<qint32>> ModGeneral::GetAllFieldsID()
{
    SqlHelpers::Failure failure{SqlDatabase::MisuseErrorCode, QStringLiteral("The diary is not open.")};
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

bool ModGeneral::Load(bool byID)
{
    bool read = true;
    return Load(byID, read);
}

bool ModGeneral::Load(bool byID, bool& read)
{
    read = false;
    {
        ModShared::Connection conn(QStringLiteral("ModGeneral.Load"));
        if (!conn.ok())
            return false;
        auto rs = ID == -1 || !byID
                      ? conn->SQLSelect(QStringLiteral("SELECT * FROM modtable WHERE module_name = ?"), {Name})
                      : conn->SQLSelect(QStringLiteral("SELECT * FROM modtable WHERE module_id = ?"), {ID});
        if (!rs)
            return false;
        if (rs->IsEOF()) {
            read = true;
            return false;
        }
        ID = rs->Field(QStringLiteral("module_id")).IntegerValue();
        Name = rs->Field(QStringLiteral("module_name")).StringValue();
        Order = rs->Field(QStringLiteral("module_order")).IntegerValue();
    }
    read = Event_Load();
    return read;
}

QList<ModRecord> ModGeneral::LoadRecords(const QString& sqlDate, bool* ok)
{
    bool read = true;
    QList<ModRecord> records;
    for (const ModDayRow& row : readDay(sqlDate, false, read))
        records << row.Record;
    if (ok)
        *ok = read;
    return records;
}

QList<ModDayRow> ModGeneral::readDay(const QString& day, bool withValues, bool& ok)
{
    return readDay(QList<qint32>{ID}, day, withValues, ok).value(ID);
}

QHash<qint32, QList<ModDayRow>> ModGeneral::readDay(const QList<qint32>& modules, const QString& day, bool withValues,
                                                    bool& ok)
{
    QHash<qint32, QList<ModDayRow>> byModule;
    if (modules.isEmpty())
        return byModule;
    ModShared::Connection conn(QStringLiteral("ModGeneral.LoadRecords: DB Not Connect"));
    if (!conn.ok()) {
        ok = false;
        return byModule;
    }
    QVariantList values{day};
    for (const qint32 module : modules)
        values << module;
    auto rs =
        conn->SQLSelect((withValues ? kDayWithValues : kDayRows).arg(ModShared::Placeholders(modules.size())), values);
    if (!rs) {
        ok = false;
        return byModule;
    }
    // The records' day: the stored day at the current time of day.
    Date at;
    const std::optional<Date> atDate =
        KestrinShared::ParseDateExt(day, at, QStringLiteral("-")) ? at : std::optional<Date>(Date());
    QList<ModDayRow>* rows = nullptr;
    qint32 rowsModule = 0;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const qint32 module = rs->Field(QStringLiteral("module")).IntegerValue();
        if (!rows || module != rowsModule) {
            rows = &byModule[module];
            rowsModule = module;
        }
        const qint32 id = rs->Field(QStringLiteral("id")).IntegerValue();
        if (rows->isEmpty() || rows->last().Record.ID != id) {
            ModDayRow row{ModRecord(atDate), false, {}};
            row.Record.ID = id;
            row.Record.AtModule = module;
            row.Record.ReferID = rs->Field(QStringLiteral("refer")).IntegerValue();
            row.Record.RemovedAlias = rs->Field(QStringLiteral("removed")).IntegerValue();
            row.Shown = withValues ? !rs->Field(QStringLiteral("source")).IsNull() : !row.Record.IsMarker();
            rows->append(row);
        }
        const SqlField field = rs->Field(QStringLiteral("field"));
        if (field && !field.IsNull() && !rows->last().Values.contains(field.IntegerValue()))
            rows->last().Values.insert(field.IntegerValue(), rs->Field(QStringLiteral("value")).StringValue());
    }
    return byModule;
}

QHash<qint32, QList<ModDayRow>> ModGeneral::ReadDayRows(const QList<qint32>& modules, const Date& date, bool withValues,
                                                        bool* ok)
{
    bool read = true;
    QHash<qint32, QList<ModDayRow>> rows = readDay(modules, date.SQLDate(), withValues, read);
    if (ok)
        *ok = read;
    if (!read)
        rows.clear();
    return rows;
}

QList<ModDayRow> ModGeneral::LoadDayRows(const Date& date, bool useLast, bool withValues, bool* ok)
{
    bool read = true;
    QList<ModDayRow> rows = readDay(date.SQLDate(), withValues, read);
    if (!read) {
        if (ok)
            *ok = false;
        return {};
    }
    return LoadDayRows(date, std::move(rows), useLast, withValues, ok);
}

QList<ModDayRow> ModGeneral::LoadDayRows(const Date& date, QList<ModDayRow> dayRows, bool useLast, bool withValues,
                                         bool* ok)
{
    bool read = true;
    QList<ModDayRow> rows = std::move(dayRows);
    if (rows.isEmpty() && useLast) {
        const QString last = lastDayBefore(date.SQLDate(), read);
        if (read && !last.isEmpty()) {
            rows = readDay(last, withValues, read);
            // The last day's own records are offered as aliases of themselves; aliases and markers stay.
            for (ModDayRow& row : rows)
                if (row.Record.IsOwn())
                    row.Record.ReferID = row.Record.ID;
        }
    }
    if (ok)
        *ok = read;
    if (!read)
        rows.clear();
    return rows;
}

QList<qint32> ModGeneral::ListVisibleModIDs(bool* ok)
{
    QList<qint32> ids;
    ModShared::Connection conn(QStringLiteral("ModGeneral.ListVisibleModIDs"));
    if (!conn.ok()) {
        if (ok)
            *ok = false;
        return ids;
    }
    auto rs = conn->SQLSelect(QStringLiteral("SELECT module_id FROM modtable, modprop WHERE mprop_type = ? AND "
                                             "mprop_belongsto = module_id AND mprop_name = ? AND (mprop_value <> ? "
                                             "OR mprop_value IS NULL) ORDER BY module_order"),
                              {0, QStringLiteral("Hide"), QStringLiteral("0")});
    for (; rs && !rs->IsEOF(); rs->MoveNext())
        ids << rs->IdxField(1).IntegerValue();
    if (ok)
        *ok = rs != nullptr;
    return ids;
}
