#include "modules/ModDaySave.h"

#include "database/MerDatabase.h"
#include "modules/ModData.h"
#include "modules/ModRecord.h"
#include "modules/ModShared.h"

namespace ModDaySave {

namespace {

QVariantList variants(const QList<qint32>& ids)
{
    return QVariantList(ids.cbegin(), ids.cend());
}

QString in(const QList<qint32>& ids)
{
    return QStringLiteral(" IN (") + ModShared::Placeholders(ids.size()) + QLatin1Char(')');
}

// A record of the grid's day.
ModRecord record(const ModGridDay& day, qint32 id, qint32 referID, qint32 removed, qint32 order)
{
    ModRecord r;
    r.AtDate = day.Day;
    r.AtModule = day.ModuleID;
    r.ID = id;
    r.ReferID = referID;
    r.RemovedAlias = removed;
    r.Order = order;
    return r;
}

// An own row written as a record with its values; the row takes the record's id.
bool writeOwn(SqlDatabase& db, const ModGridDay& day, ModGridRow& row, qint32 order, qint32 minID,
              ModShared::Reports& reports)
{
    // An id that is still stored after the day's rows were removed belongs to another row now:
    // this row never takes it over.
    if (row.ID != -1 &&
        ModShared::Exists(db, QStringLiteral("SELECT mrecord_id FROM modrecord WHERE mrecord_id = ?"), {row.ID}))
        row.ID = -1;
    ModRecord own = record(day, row.ID, -1, 1, order);
    if (!own.SaveOn(db, minID, reports))
        return false;
    row.ID = own.ID;
    row.ReferID = -1;
    row.Changed = false;
    for (const auto& [field, text] : row.Values) {
        if (!db.SQLExecute(QStringLiteral("INSERT INTO modrecordvalue (mvalue_record_id, mvalue_field_id, "
                                          "mvalue_value) VALUES (?, ?, ?)"),
                           {row.ID, field, text})) {
            reports.add(QStringLiteral("ModValue.Save"), QStringLiteral("Insert new value"), db.ErrorMessage());
            return false;
        }
    }
    return true;
}

// The removed rows' referrers: one marker on the day for each removed alias (its record's other
// markers gone), and the aliases and markers of removed own rows.
bool handleRemoved(SqlDatabase& db, ModGridDay& day, qint32 maxID, bool keepRecordIDs, ModShared::Reports& reports)
{
    if (!day.RemovedAliasReferIDs.isEmpty()) {
        if (!db.SQLExecute(QStringLiteral("DELETE FROM modrecord WHERE mrecord_removed = 0 AND mrecord_refer_id") +
                               in(day.RemovedAliasReferIDs),
                           variants(day.RemovedAliasReferIDs)))
            return false;
        for (const qint32 referID : day.RemovedAliasReferIDs) {
            ModRecord marker = record(day, -1, referID, 0, -1);
            if (!marker.SaveOn(db, maxID, reports))
                return false;
        }
        day.RemovedAliasReferIDs.clear();
    }
    if (!day.RemovedRecordIDs.isEmpty()) {
        if (!db.SQLExecute(QStringLiteral("DELETE FROM modrecord WHERE mrecord_refer_id") + in(day.RemovedRecordIDs),
                           variants(day.RemovedRecordIDs)))
            return false;
        if (!keepRecordIDs)
            day.RemovedRecordIDs.clear();
    }
    return true;
}

bool deleteRemovedRecords(SqlDatabase& db, ModGridDay& day)
{
    if (day.RemovedRecordIDs.isEmpty())
        return true;
    const QVariantList ids = variants(day.RemovedRecordIDs);
    if (!db.SQLExecute(QStringLiteral("DELETE FROM modrecord WHERE mrecord_id") + in(day.RemovedRecordIDs), ids) ||
        !db.SQLExecute(QStringLiteral("DELETE FROM modrecordvalue WHERE mvalue_record_id") + in(day.RemovedRecordIDs),
                       ids))
        return false;
    day.RemovedRecordIDs.clear();
    return true;
}

} // namespace

bool WriteOn(SqlDatabase& db, ModGridDay& day, ModShared::Reports& reports)
{
    ModData module;
    module.ID = day.ModuleID;
    const QString sqlDate = day.Day.SQLDate();
    if (day.Rows.isEmpty())
        return module.RemoveRecordsOn(db, sqlDate, true) && handleRemoved(db, day, -1, false, reports);
    if (!day.NeedSave)
        return handleRemoved(db, day, -1, true, reports) && deleteRemovedRecords(db, day);

    // The own rows go back under their ids: no new row may take one of them meanwhile.
    qint32 maxID = -1;
    for (const ModGridRow& row : day.Rows)
        if (row.ReferID == -1)
            maxID = qMax(maxID, row.ID);
    if (!module.RemoveRecordsOn(db, sqlDate, true) || !handleRemoved(db, day, maxID, false, reports))
        return false;
    for (qsizetype i = 0; i < day.Rows.size(); ++i) {
        ModGridRow& row = day.Rows[i];
        const qint32 order = qint32(i);
        if (row.ReferID == -1) {
            if (!writeOwn(db, day, row, order, maxID, reports))
                return false;
        } else if (!row.Changed) {
            ModRecord alias = record(day, -1, row.ReferID, 1, order);
            if (!alias.SaveOn(db, maxID, reports))
                return false;
        } else {
            // The edited alias: its record stops here, and the row's values are the day's own.
            ModRecord marker = record(day, -1, row.ReferID, 0, -1);
            if (!ModRecord::DeleteMarkersOn(db, row.ReferID) || !marker.SaveOn(db, maxID, reports))
                return false;
            row.ID = -1;
            if (!writeOwn(db, day, row, order, maxID, reports))
                return false;
        }
    }
    day.NeedSave = false;
    return true;
}

bool Write(const QList<ModGridDay*>& days, const std::function<bool(SqlDatabase&)>& more)
{
    if (!ModShared::BackupFirst())
        return false;
    const QString place = QStringLiteral("ModulesListBox.SaveRecords");
    QList<ModGridDay> written;
    for (const ModGridDay* day : days)
        written << *day;
    ModShared::Reports reports;
    const ModShared::Outcome outcome = ModShared::Transaction(place, [&](SqlDatabase& db) {
        for (ModGridDay& day : written)
            if (!WriteOn(db, day, reports))
                return false;
        return !more || more(db);
    });
    if (outcome.committed) {
        for (qsizetype i = 0; i < days.size(); ++i)
            *days.at(i) = written.at(i);
    } else if (reports.isEmpty()) {
        ModShared::ShowFailure(outcome, place);
    }
    reports.show();
    return outcome.committed;
}

} // namespace ModDaySave
