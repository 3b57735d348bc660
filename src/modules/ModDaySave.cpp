#include "modules/ModDaySave.h"

#include "database/MerDatabase.h"
#include "database/ReadAnswer.h"
#include "modules/ModData.h"
#include "modules/ModProperty.h"
#include "modules/ModRecord.h"
#include "modules/ModShared.h"

#include <QSet>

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

// Rows are written many to a statement; a statement binds at most this many values.
constexpr int kValuesPerStatement = 3000;

// The ids among `ids` that a query of one column names.
SqlHelpers::ReadAnswer<QSet<qint32>> named(SqlDatabase& db, const QString& query, const QList<qint32>& ids)
{
    QSet<qint32> found;
    for (qsizetype at = 0; at < ids.size(); at += kValuesPerStatement) {
        const QList<qint32> part = ids.mid(at, kValuesPerStatement);
        auto rs = db.SQLSelect(query + in(part), variants(part));
        if (!rs || db.Error())
            return SqlHelpers::ReadAnswer<QSet<qint32>>::Failed({db.ErrorCode(), db.ErrorMessage()});
        for (; !rs->IsEOF(); rs->MoveNext())
            found.insert(rs->IdxField(1).IntegerValue());
    }
    return SqlHelpers::ReadAnswer<QSet<qint32>>::Of(found);
}

// Inserts rows of `width` columns into a table, many to a statement.
bool insertRows(SqlDatabase& db, const QString& table, const QStringList& columns, const QVariantList& values)
{
    const int width = int(columns.size());
    const QString row = QLatin1Char('(') + ModShared::Placeholders(width) + QLatin1Char(')');
    const qsizetype perStatement = (kValuesPerStatement / width) * width;
    for (qsizetype at = 0; at < values.size(); at += perStatement) {
        const QVariantList part = values.mid(at, perStatement);
        QStringList rows;
        for (qsizetype i = 0; i < part.size(); i += width)
            rows << row;
        if (!db.SQLExecute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                               columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") +
                               rows.join(QStringLiteral(", ")),
                           part))
            return false;
    }
    return true;
}

// A record of the day as it is about to be written: its id (-1 until it is given a fresh one)
// and the grid row whose values it holds (-1 for an alias or a marker).
struct Written
{
    qint32 id = -1;
    qint32 referID = -1;
    qint32 removed = 1;
    qint32 order = 0;
    qsizetype row = -1;
};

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
    QList<qint32> ownIDs;
    for (const ModGridRow& row : day.Rows) {
        if (row.ReferID == -1) {
            maxID = qMax(maxID, row.ID);
            if (row.ID != -1)
                ownIDs << row.ID;
        }
    }
    if (!module.RemoveRecordsOn(db, sqlDate, true) || !handleRemoved(db, day, maxID, false, reports))
        return false;
    // An id still stored, or still named by values, after the day's rows were removed belongs to
    // another row now: the row takes a fresh one.
    const auto stored = named(db, QStringLiteral("SELECT mrecord_id FROM modrecord WHERE mrecord_id"), ownIDs);
    if (stored.failed())
        return false;
    const auto valued =
        named(db, QStringLiteral("SELECT DISTINCT mvalue_record_id FROM modrecordvalue WHERE mvalue_record_id"), ownIDs);
    if (valued.failed())
        return false;
    const QSet<qint32> taken = stored.value() + valued.value();

    QList<Written> records;
    for (qsizetype i = 0; i < day.Rows.size(); ++i) {
        const ModGridRow& row = day.Rows.at(i);
        const qint32 order = qint32(i);
        if (row.ReferID == -1) {
            records << Written{row.ID != -1 && !taken.contains(row.ID) ? row.ID : -1, -1, 1, order, i};
        } else if (!row.Changed) {
            records << Written{-1, row.ReferID, 1, order, -1};
        } else {
            // The edited alias: its record stops here, and the row's values are the day's own.
            if (!ModRecord::DeleteMarkersOn(db, row.ReferID))
                return false;
            records << Written{-1, row.ReferID, 0, -1, -1} << Written{-1, -1, 1, order, i};
        }
    }
    // Fresh ids in list order, as one record after the other would take them.
    qint64 next = ModRecord::NextIDOn(db, maxID);
    if (next < 1)
        return false;
    QVariantList recordValues;
    QVariantList cellValues;
    for (Written& w : records) {
        if (w.id == -1)
            w.id = qint32(next++);
        recordValues << w.id << sqlDate << day.ModuleID << w.referID << w.removed << w.order;
        if (w.row >= 0)
            for (const auto& [field, text] : day.Rows.at(w.row).Values)
                cellValues << w.id << field << text;
    }
    if (!insertRows(db, QStringLiteral("modrecord"),
                    {QStringLiteral("mrecord_id"), QStringLiteral("mrecord_date"), QStringLiteral("mrecord_module_id"),
                     QStringLiteral("mrecord_refer_id"), QStringLiteral("mrecord_removed"),
                     QStringLiteral("mrecord_order")},
                    recordValues)) {
        reports.add(QStringLiteral("ModRecord.Save"), QStringLiteral("Insert new record"), db.ErrorMessage(),
                    db.ErrorCode());
        return false;
    }
    if (!insertRows(
            db, QStringLiteral("modrecordvalue"),
            {QStringLiteral("mvalue_record_id"), QStringLiteral("mvalue_field_id"), QStringLiteral("mvalue_value")},
            cellValues)) {
        reports.add(QStringLiteral("ModValue.Save"), QStringLiteral("Insert new value"), db.ErrorMessage(),
                    db.ErrorCode());
        return false;
    }
    for (const Written& w : records) {
        if (w.row < 0)
            continue;
        ModGridRow& row = day.Rows[w.row];
        row.ID = w.id;
        row.ReferID = -1;
        row.Changed = false;
    }
    day.NeedSave = false;
    return true;
}

bool Write(const QList<ModGridDay*>& days, const std::function<bool(SqlDatabase&)>& more)
{
    if (!ModShared::BackupFirst())
        return false;
    const QString place = QStringLiteral("ModulesListBox.SaveRecords");
    // Every grid saved together shows the same day.
    const QString notSaved = QStringLiteral("The module records of this day were not saved");
    QList<ModGridDay> written;
    for (const ModGridDay* day : days)
        written << *day;
    ModShared::Reports reports;
    const ModShared::Outcome outcome = ModShared::Transaction(place, [&](SqlDatabase& db) {
        for (ModGridDay& day : written)
            if (!WriteOn(db, day, reports))
                return false;
        return ModPropertyStore::WritePendingOn(db) && (!more || more(db));
    });
    if (outcome.committed) {
        ModPropertyStore::PendingWritten();
        for (qsizetype i = 0; i < days.size(); ++i)
            *days.at(i) = written.at(i);
    } else if (reports.isEmpty()) {
        ModShared::ShowFailure(outcome, place, notSaved);
    }
    reports.show(notSaved);
    return outcome.committed;
}

} // namespace ModDaySave
