/*
 * Loads and stores the one modrecordvalue row behind a cell. Save wraps SaveOn in
 * ModShared::SaveRow, which brings the backup copy, the transaction and the reports, while SaveOn
 * can also run inside a caller's wider transaction. ID chooses the path: -1 inserts a row, any
 * other value rewrites the row of that id.
 */
#include "modules/ModValue.h"

#include "database/MerDatabase.h"
#include "modules/ModShared.h"

namespace {

const QString kLocation = QStringLiteral("ModValue.Save");

} // namespace

bool ModValue::Load(bool close)
{
    ModShared::Connection conn(QStringLiteral("ModValue.Load: DB Not Connect"));
    if (!conn.ok())
        return false;
    // Set only once the connection stands; a failed connect returns before the flag matters.
    conn.closeAfter(close);
    auto rs = conn->SQLSelect(QStringLiteral("SELECT mvalue_id, mvalue_value FROM modrecordvalue WHERE "
                                             "mvalue_record_id = ? AND mvalue_field_id = ? ORDER BY mvalue_id LIMIT 1"),
                              {AtRecord, AtField});
    if (!rs || rs->IsEOF())
        return false;
    ID = rs->Field(QStringLiteral("mvalue_id")).Int64Value();
    Value = rs->Field(QStringLiteral("mvalue_value")).StringValue();
    return true;
}

bool ModValue::Save(bool close)
{
    // SaveOn sets ID before the transaction commits. When the commit fails the row is rolled back,
    // so the old ID must return; otherwise the next Save would try to update a row that does not
    // exist.
    const qint64 before = ID;
    const bool written =
        ModShared::SaveRow(kLocation, close, before == -1 ? QStringLiteral("Insert new value") : QString(),
                           [this](SqlDatabase& db, ModShared::Reports& reports) { return SaveOn(db, reports); });
    if (!written)
        ID = before;
    return written;
}

bool ModValue::SaveOn(SqlDatabase& db, ModShared::Reports& reports)
{
    if (ID == -1) {
        // A refer id of -1 marks an own record. A row that only refers to another record fails
        // this test, as does an id with no row.
        const SqlHelpers::Exists record =
            ModShared::Exists(db,
                              QStringLiteral("SELECT mrecord_id FROM modrecord WHERE mrecord_id = ? AND "
                                             "mrecord_refer_id = -1"),
                              {AtRecord});
        if (record.failed()) {
            reports.add(kLocation, QStringLiteral("Insert new value"), record.failure().message, record.failure().code);
            return false;
        }
        if (!record.value()) {
            reports.add(
                kLocation, QStringLiteral("Insert new value"),
                QStringLiteral("A value is kept only for a stored record of its own (record %1).").arg(AtRecord));
            return false;
        }
        const qint64 id = ModShared::InsertRow(
            db, QStringLiteral("modrecordvalue"), QStringLiteral("mvalue_id"),
            {QStringLiteral("mvalue_record_id"), QStringLiteral("mvalue_field_id"), QStringLiteral("mvalue_value")},
            {AtRecord, AtField, Value});
        if (id < 0) {
            reports.add(kLocation, QStringLiteral("Insert new value"), db.ErrorMessage(), db.ErrorCode());
            return false;
        }
        ID = id;
        return true;
    }
    // An UPDATE that matches no row still succeeds in SQLite, so the row is looked up first;
    // without this a vanished value would pass for saved.
    const SqlHelpers::Exists stored =
        ModShared::Exists(db, QStringLiteral("SELECT mvalue_id FROM modrecordvalue WHERE mvalue_id = ?"), {ID});
    if (stored.failed()) {
        reports.add(kLocation, QStringLiteral("Update a value"), stored.failure().message, stored.failure().code);
        return false;
    }
    if (!stored.value()) {
        reports.add(kLocation, QString(), QStringLiteral("A saved value couldn't be found."));
        return false;
    }
    if (!db.SQLExecute(QStringLiteral("UPDATE modrecordvalue SET mvalue_record_id = ?, mvalue_field_id = ?, "
                                      "mvalue_value = ? WHERE mvalue_id = ?"),
                       {AtRecord, AtField, Value, ID})) {
        reports.add(kLocation, QStringLiteral("Update a value"), db.ErrorMessage(), db.ErrorCode());
        return false;
    }
    return true;
}
