/*
 * Reads and writes single modrecord rows and works out ids for new ones. Save runs SaveOn in a
 * transaction of its own, while a caller that already has one uses SaveOn directly. SaveOn
 * inserts, rewrites or re-creates the row, depending on ID and on what is still stored, and may
 * change ID on the way. New ids are kept above those that modrecordvalue rows and mrecord_refer_id
 * still name, so leftovers don't attach themselves to a new record.
 */
#include "modules/ModRecord.h"

#include "database/MerDatabase.h"
#include "modules/ModShared.h"
#include "support/StoredDay.h"

namespace {

const QString kLocation = QStringLiteral("ModRecord.Save");
// The value list and the UPDATE text in SaveOn follow this order, and its INSERT counts on five
// columns; change them together.
const QStringList kColumns = {QStringLiteral("mrecord_date"), QStringLiteral("mrecord_module_id"),
                              QStringLiteral("mrecord_refer_id"), QStringLiteral("mrecord_removed"),
                              QStringLiteral("mrecord_order")};
// What still names record ids: a new record's id lies above all of them.
const QStringList kRecordReferrers = {QStringLiteral("SELECT MAX(mvalue_record_id) FROM modrecordvalue"),
                                      QStringLiteral("SELECT MAX(mrecord_refer_id) FROM modrecord")};

} // namespace

ModRecord::ModRecord() : AtDate(Date()) {}

ModRecord::ModRecord(const std::optional<Date>& atDate) : AtDate(atDate) {}

void ModRecord::DeleteRemovedAlias(bool close)
{
    if (!ModShared::BackupFirst())
        return;
    ModShared::Connection conn(QStringLiteral("ModRecord.DeleteRemovedAlias: DB Not Connect"));
    if (!conn.ok())
        return;
    conn.closeAfter(close);
    if (!DeleteMarkersOn(*conn, ReferID) || !conn->Commit())
        SqlHelpers::RollBack(*conn, false);
}

bool ModRecord::DeleteMarkersOn(SqlDatabase& db, qint32 referID)
{
    // Aliases of the same record carry mrecord_removed 1, so they stay.
    return db.SQLExecute(QStringLiteral("DELETE FROM modrecord WHERE mrecord_refer_id = ? AND mrecord_removed = 0"),
                         {referID});
}

SqlHelpers::Exists ModRecord::IsOrginalExisted() const
{
    return ModShared::RowExists(QStringLiteral("SELECT mrecord_id FROM modrecord WHERE mrecord_id = ?"), {ReferID});
}

SqlHelpers::Exists ModRecord::IsRecordsExistedForTheDay() const
{
    if (!AtDate)
        return SqlHelpers::Exists::Of(false);
    return ModShared::RowExists(QStringLiteral("SELECT mrecord_id FROM modrecord WHERE mrecord_date = ? LIMIT 1"),
                                {AtDate->SQLDate()});
}

bool ModRecord::Load()
{
    ModShared::Connection conn(QStringLiteral("ModRecord.Load"));
    if (!conn.ok())
        return false;
    auto rs = conn->SQLSelect(QStringLiteral("SELECT * FROM modrecord WHERE mrecord_id = ?"), {ID});
    if (!rs || rs->IsEOF())
        return false;
    // A stored date that Parse refuses leaves AtDate as it was, while the other members are still
    // read and the answer is true.
    Date day;
    if (StoredDay::Parse(rs->Field(QStringLiteral("mrecord_date")).StringValue(), day))
        AtDate = day;
    AtModule = rs->Field(QStringLiteral("mrecord_module_id")).IntegerValue();
    ReferID = rs->Field(QStringLiteral("mrecord_refer_id")).IntegerValue();
    RemovedAlias = rs->Field(QStringLiteral("mrecord_removed")).IntegerValue();
    Order = rs->Field(QStringLiteral("mrecord_order")).IntegerValue();
    return true;
}

bool ModRecord::Save(qint32 minID, bool close)
{
    const qint32 before = ID;
    const bool written =
        ModShared::SaveRow(kLocation, close, before == -1 ? QStringLiteral("Insert new record") : QString(),
                           [&](SqlDatabase& db, ModShared::Reports& reports) { return SaveOn(db, minID, reports); });
    // SaveOn may have put a new id into ID, or set it to -1, before the transaction failed. A
    // direct caller of SaveOn has to restore ID itself after a rollback.
    if (!written)
        ID = before;
    return written;
}

qint64 ModRecord::NextIDOn(SqlDatabase& db, qint32 minID)
{
    // SQLite's max with several arguments gives NULL as soon as one is NULL, and MAX over an empty
    // table is NULL, hence each IFNULL. With highest record 40, minID 45, values naming 52 and
    // references naming 12, this becomes max(41, 46, 1, 53, 13), so the next id is 53. The closing
    // bracket is added after the loop.
    QString sql = QStringLiteral("SELECT max(IFNULL((SELECT MAX(mrecord_id) FROM modrecord), 0) + 1, ? + 1, 1");
    for (const QString& referrer : kRecordReferrers)
        sql += QStringLiteral(", IFNULL((") + referrer + QStringLiteral("), 0) + 1");
    const SqlHelpers::ReadAnswer<QString> next = ModShared::FirstValue(db, sql + QLatin1Char(')'), {minID});
    return next.failed() || next.value().isEmpty() ? -1 : next.value().toLongLong();
}

bool ModRecord::SaveOn(SqlDatabase& db, qint32 minID, ModShared::Reports& reports)
{
    const QVariantList values = {AtDate ? AtDate->SQLDate() : QString(), AtModule, ReferID, RemovedAlias, Order};
    if (ID == -1) {
        const qint64 id = ModShared::InsertRow(db, QStringLiteral("modrecord"), QStringLiteral("mrecord_id"), kColumns,
                                               values, minID, kRecordReferrers);
        if (id < 0) {
            reports.add(kLocation, QStringLiteral("Insert new record"), db.ErrorMessage(), db.ErrorCode());
            return false;
        }
        ID = qint32(id);
        return true;
    }
    // A check that could not be read stops the save: the record is not taken for vanished.
    const SqlHelpers::Exists stored =
        ModShared::Exists(db, QStringLiteral("SELECT mrecord_id FROM modrecord WHERE mrecord_id = ?"), {ID});
    if (stored.failed()) {
        reports.add(kLocation, QStringLiteral("Update a record"), stored.failure().message, stored.failure().code);
        return false;
    }
    if (!stored.value()) {
        // Values left under the vanished id would show as this record's: it takes a new id.
        const SqlHelpers::Exists orphans = ModShared::Exists(
            db, QStringLiteral("SELECT mvalue_id FROM modrecordvalue WHERE mvalue_record_id = ? LIMIT 1"), {ID});
        if (orphans.failed()) {
            reports.add(kLocation, QStringLiteral("Update a record"), orphans.failure().message,
                        orphans.failure().code);
            return false;
        }
        if (orphans.value()) {
            // The nested call takes the insert branch and returns from there, so it goes no
            // deeper. If record 30 has vanished and values still name 30, the new id is above 30,
            // because kRecordReferrers includes the highest mvalue_record_id.
            ID = -1;
            return SaveOn(db, minID, reports);
        }
        // No values name the old id, so the row is made again under it, and aliases whose
        // mrecord_refer_id holds that id find it again. The six placeholders are the id and the
        // five kColumns.
        if (!db.SQLExecute(QStringLiteral("INSERT INTO modrecord (mrecord_id, ") + kColumns.join(QStringLiteral(", ")) +
                               QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?)"),
                           QVariantList{ID} + values)) {
            reports.add(kLocation, QStringLiteral("Insert new record deleted"), db.ErrorMessage(), db.ErrorCode());
            return false;
        }
        return true;
    }
    if (!db.SQLExecute(QStringLiteral("UPDATE modrecord SET mrecord_date = ?, mrecord_module_id = ?, mrecord_refer_id "
                                      "= ?, mrecord_removed = ?, mrecord_order = ? WHERE mrecord_id = ?"),
                       values + QVariantList{ID})) {
        reports.add(kLocation, QStringLiteral("Update a record"), db.ErrorMessage(), db.ErrorCode());
        return false;
    }
    return true;
}
