/*
 * Keeps named text properties of an owner in modprop rows, by two routes. UpdateWithDaySave puts a
 * value into an in-memory map; a save then calls WritePendingOn inside its transaction and
 * PendingWritten after the commit. The direct route writes at once: Update for one stored row,
 * SaveOwner and LoadCompleting for whole sets through SaveOn. Load lays waiting values over the
 * rows it reads. Members receive new row ids before the commit, so a rollback must be followed by
 * RestoreIDs.
 */
#include "modules/ModProperty.h"

#include "database/MerDatabase.h"
#include "modules/ModShared.h"

#include <map>
#include <tuple>

namespace {

// SaveOn splits this text at comma plus space to get an insert's column list, so the separator
// must stay exactly that and the order must match the values given there.
const QString kPropertyColumns = QStringLiteral("mprop_type, mprop_belongsto, mprop_name, mprop_value, mprop_notes");

// The properties waiting for the day's save, by kind, owner and name; and those of them that the
// save under way writes.
using PendingKey = std::tuple<qint32, qint32, QString>;
std::map<PendingKey, ModProperty> pendingProperties;
std::map<PendingKey, ModProperty> writing;
QString pendingDiary;

// The waiting properties of the diary open now: those kept for another diary are dropped.
std::map<PendingKey, ModProperty>& pendingHere()
{
    // The functions here reach the map through pendingHere, so a change of diary is noticed at the
    // next access, whichever function makes it. Keys hold bare owner ids, and owner 3 of one diary
    // has nothing to do with owner 3 of another.
    const QString diary = ModShared::db() ? ModShared::db()->DatabaseFile() : QString();
    if (diary != pendingDiary) {
        pendingProperties.clear();
        writing.clear();
        pendingDiary = diary;
    }
    return pendingProperties;
}

PendingKey keyOf(const ModProperty& p)
{
    return {p.Type, p.BelongsTo, p.Name};
}

} // namespace

void ModProperty::UpdateWithDaySave() const
{
    if (BelongsTo > 0)
        pendingHere()[keyOf(*this)] = *this;
}

bool ModProperty::Update(bool close)
{
    if (BelongsTo <= 0 || !ModShared::BackupFirst())
        return false;
    ModShared::Reports reports;
    bool written = false;
    {
        ModShared::Connection conn{QString()};
        if (!conn.ok())
            return false;
        conn.closeAfter(close);
        // The id is read first because an UPDATE that matches no row still succeeds, which would
        // pass for a written property. A failed read is reported; an empty answer means no such
        // row and returns false without a report.
        const SqlHelpers::ReadAnswer<QString> row =
            ModShared::FirstValue(*conn,
                                  QStringLiteral("SELECT mprop_id FROM modprop WHERE mprop_type = ? AND "
                                                 "mprop_belongsto = ? AND mprop_name = ? ORDER BY "
                                                 "mprop_id LIMIT 1"),
                                  {Type, BelongsTo, Name});
        if (row.failed()) {
            // The property's row could not be looked up: nothing was written, and the user is told.
            reports.add(QStringLiteral("ModProperty.Update"), QStringLiteral("Find a property"),
                        row.failure().message, row.failure().code);
        } else if (row.value().isEmpty()) {
            return false;
        } else {
            written = conn->SQLExecute(
                          QStringLiteral("UPDATE modprop SET mprop_value = ?, mprop_notes = ? WHERE mprop_id = ?"),
                          {Value, Notes, row.value().toLongLong()}) &&
                      conn->Commit();
        }
        // row.ok() keeps a failed lookup, reported above, from being reported again as a failed
        // update. What remains is a failed UPDATE or Commit.
        if (!written && row.ok()) {
            const SqlHelpers::Failure failure = SqlHelpers::RollBack(*conn, false);
            reports.add(QStringLiteral("ModProperty.Update"), QStringLiteral("Update a property"), failure.message,
                        failure.code);
        }
    }
    reports.show();
    return written;
}

namespace ModPropertyStore {

bool HasPending()
{
    return !pendingHere().empty();
}

bool WritePendingOn(SqlDatabase& db)
{
    // This is a copy: the waiting map stays as it is until PendingWritten, so after a failed
    // statement or a rollback the values still wait for the next save.
    writing = pendingHere();
    for (const auto& [key, p] : writing)
        if (!db.SQLExecute(QStringLiteral("UPDATE modprop SET mprop_value = ?, mprop_notes = ? WHERE mprop_id = "
                                          "(SELECT mprop_id FROM modprop WHERE mprop_type = ? AND mprop_belongsto = ? "
                                          "AND mprop_name = ? ORDER BY mprop_id LIMIT 1)"),
                           {p.Value, p.Notes, p.Type, p.BelongsTo, p.Name}))
            return false;
    return true;
}

void PendingWritten()
{
    // A property kept again since the write started waits for the next save.
    std::map<PendingKey, ModProperty>& pending = pendingHere();
    for (const auto& [key, p] : writing) {
        const auto now = pending.find(key);
        // If 80 was copied and written and 95 is kept before this call, the values differ and 95
        // stays. If 80 was kept again, the entry goes, as the row already holds it.
        if (now != pending.end() && now->second.Value == p.Value && now->second.Notes == p.Notes)
            pending.erase(now);
    }
    writing.clear();
}

Loaded Load(qint32 kind, qint32 owner, const QString& location, const ModPropertyMembers& members)
{
    ModShared::Connection conn(location);
    if (!conn.ok())
        return Loaded::Unread;
    auto rs = conn->SQLSelect(QStringLiteral("SELECT mprop_id, mprop_name, mprop_value, mprop_notes FROM modprop "
                                             "WHERE mprop_type = ? AND mprop_belongsto = ? ORDER BY mprop_id"),
                              {kind, owner});
    if (!rs)
        return Loaded::Unread;
    Loaded loaded = Loaded::Complete;
    // One result set is walked from its start for each member. Rows come in mprop_id order and the
    // walk ends at the first match, so of rows 4 and 9 with one name, row 4 is taken, as in Update
    // and WritePendingOn.
    for (const auto& [name, member] : members) {
        bool found = false;
        for (rs->MoveFirst(); !rs->IsEOF() && !found; rs->MoveNext()) {
            if (rs->Field(QStringLiteral("mprop_name")).StringValue() != name)
                continue;
            found = true;
            member->ID = rs->Field(QStringLiteral("mprop_id")).IntegerValue();
            member->Value = rs->Field(QStringLiteral("mprop_value")).StringValue();
            member->Notes = rs->Field(QStringLiteral("mprop_notes")).StringValue();
            member->Type = kind;
            member->BelongsTo = owner;
            member->Name = name;
            const auto kept = pendingHere().find(keyOf(*member));
            if (kept != pendingHere().end()) {
                member->Value = kept->second.Value;
                member->Notes = kept->second.Notes;
            }
        }
        if (!found)
            loaded = Loaded::Missing;
    }
    return loaded;
}

// Each return of false comes after a report, so a caller that finds reports empty knows the
// failure lies in the transaction itself. A vanished row is reported too, but the other members
// are still written and the result stays true, so reports can hold text after a successful save.
bool SaveOn(SqlDatabase& db, qint32 kind, qint32 owner, const QString& location, const ModPropertyMembers& members,
            ModShared::Reports& reports)
{
    if (owner <= 0) {
        reports.add(location, QStringLiteral("Insert new property"),
                    QStringLiteral("No property is saved for an owner that isn't stored (id %1).").arg(owner));
        return false;
    }
    for (const auto& [name, p] : members) {
        if (p->ID == -1) {
            const qint64 id = ModShared::InsertRow(db, QStringLiteral("modprop"), QStringLiteral("mprop_id"),
                                                   kPropertyColumns.split(QStringLiteral(", ")),
                                                   {kind, owner, name, p->Value, p->Notes});
            if (id < 0) {
                reports.add(location, QStringLiteral("Insert new property"), db.ErrorMessage(), db.ErrorCode());
                return false;
            }
            // Set before the caller's commit. If a rollback left the member at, say, 57, the next
            // save would look for row 57, find none and skip the value instead of inserting it.
            p->ID = qint32(id);
        } else {
            const SqlHelpers::Exists stored =
                ModShared::Exists(db, QStringLiteral("SELECT mprop_id FROM modprop WHERE mprop_id = ?"), {p->ID});
            if (stored.failed()) {
                // The property is not skipped as if it had gone: the save stops.
                reports.add(location, QStringLiteral("Update a property"), stored.failure().message,
                            stored.failure().code);
                return false;
            }
            if (!stored.value()) {
                reports.add(location, QString(), QStringLiteral("A saved property couldn't be found."));
                continue;
            }
            if (!db.SQLExecute(QStringLiteral("UPDATE modprop SET mprop_type = ?, mprop_belongsto = ?, mprop_name = ?, "
                                              "mprop_value = ?, mprop_notes = ? WHERE mprop_id = ?"),
                               {kind, owner, name, p->Value, p->Notes, p->ID})) {
                reports.add(location, QStringLiteral("Update a property"), db.ErrorMessage(), db.ErrorCode());
                return false;
            }
        }
        // These three are set first because keyOf reads them: a new member still at BelongsTo 0
        // would miss the entry kept for its owner.
        p->Type = kind;
        p->BelongsTo = owner;
        p->Name = name;
        // What the owner's save wrote is newer than a value kept for the day's save.
        pendingHere().erase(keyOf(*p));
    }
    return true;
}

QList<qint32> IDs(const ModPropertyMembers& members)
{
    QList<qint32> ids;
    for (const auto& member : members)
        ids << member.second->ID;
    return ids;
}

// Ids go back by position, so members must be in the order IDs saw.
void RestoreIDs(const ModPropertyMembers& members, const QList<qint32>& ids)
{
    for (qsizetype i = 0; i < members.size() && i < ids.size(); ++i)
        members.at(i).second->ID = ids.at(i);
}

bool LoadCompleting(qint32 kind, qint32 owner, const QString& loadLocation, const QString& saveLocation,
                    const ModPropertyMembers& members)
{
    const Loaded loaded = Load(kind, owner, loadLocation, members);
    // A Complete load ends here without a backup copy. If BackupFirst refuses after a Missing one,
    // the answer is still true: it tells whether rows could be read, not whether the gaps were
    // filled.
    if (loaded != Loaded::Missing || !ModShared::BackupFirst())
        return loaded != Loaded::Unread;
    const QList<qint32> ids = IDs(members);
    ModShared::Reports reports;
    const ModShared::Outcome outcome = ModShared::Transaction(
        saveLocation, [&](SqlDatabase& db) { return SaveOn(db, kind, owner, saveLocation, members, reports); });
    if (!outcome.committed) {
        if (reports.isEmpty())
            ModShared::ShowFailure(outcome, saveLocation);
        RestoreIDs(members, ids);
    }
    reports.show();
    return true;
}

bool SaveOwnerOn(SqlDatabase& db, const OwnerRow& row, qint32& id, const ModPropertyMembers& members,
                 ModShared::Reports& reports)
{
    const QString exists = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(row.idColumn, row.table);
    if (id == -1) {
        const qint64 inserted =
            ModShared::InsertRow(db, row.table, row.idColumn, row.columns, row.values, -1, row.referrers);
        if (inserted < 0) {
            reports.add(row.location, row.insertPosition, db.ErrorMessage(), db.ErrorCode());
            return false;
        }
        id = qint32(inserted);
    } else if (const SqlHelpers::Exists stored = ModShared::Exists(db, exists, {id}); stored.failed()) {
        reports.add(row.location, row.updatePosition, stored.failure().message, stored.failure().code);
        return false;
    } else if (!stored.value()) {
        // Unlike a vanished property row, a vanished owner row ends the save, before any property
        // is written for it.
        reports.add(row.location, QString(), row.notFound);
        // Columns a and b give "SET a = ?, b = ? WHERE": join fills in every placeholder but the
        // last, which the next piece adds. row.values must follow the order of row.columns, and
        // the id binds last.
        return false;
    } else if (!db.SQLExecute(QStringLiteral("UPDATE ") + row.table + QStringLiteral(" SET ") +
                                  row.columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE ") +
                                  row.idColumn + QStringLiteral(" = ?"),
                              row.values + QVariantList{id})) {
        reports.add(row.location, row.updatePosition, db.ErrorMessage(), db.ErrorCode());
        return false;
    }
    return SaveOn(db, row.kind, id, row.propertiesLocation, members, reports);
}

bool SaveOwner(const OwnerRow& row, qint32& id, const ModPropertyMembers& members,
               const std::function<bool(SqlDatabase&)>& check)
{
    if (!ModShared::BackupFirst())
        return false;
    const qint32 idBefore = id;
    const QList<qint32> propertyIds = IDs(members);
    ModShared::Reports reports;
    bool refused = false;
    const ModShared::Outcome outcome = ModShared::Transaction(row.location, [&](SqlDatabase& db) {
        // An empty check is skipped, since calling an empty std::function throws. refused is
        // remembered so that a refusal is not shown below as a failure.
        refused = check && !check(db);
        return !refused && SaveOwnerOn(db, row, id, members, reports);
    });
    if (!outcome.committed) {
        id = idBefore;
        RestoreIDs(members, propertyIds);
        if (reports.isEmpty() && !refused)
            ModShared::ShowFailure(outcome, row.location);
    }
    reports.show();
    return outcome.committed;
}

} // namespace ModPropertyStore
