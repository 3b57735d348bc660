/*
 * Stores, looks up and deletes a user module: its modtable row, its properties and the rows that
 * hang on it. The module's ID ties these together and is -1 until the module is stored. Saving
 * passes a description of the row and a list of properties to ModPropertyStore, and goes ahead
 * only when the name check could be read and found the name free. Deletions make the backup copy
 * first, then run their statements in one transaction, where a false from the statements prevents
 * the commit. Lookups of names, orders and fields answer with a value or a failure, so a caller
 * can tell "none" from "could not be read".
 */
#include "modules/ModData.h"

#include "database/MerDatabase.h"
#include "modules/ModShared.h"
#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"

namespace {

// What still names module ids: a new module's id lies above them, so it never inherits stale rows.
const QStringList kModuleReferrers = {QStringLiteral("SELECT MAX(mprop_belongsto) FROM modprop WHERE mprop_type = 0"),
                                QStringLiteral("SELECT MAX(mfield_module_id) FROM modfield"),
                                QStringLiteral("SELECT MAX(mrecord_module_id) FROM modrecord")};

} // namespace

qint32 ModData::ModCustomID = 0;

ModData::ModData()
{
    // Marks a module without a stored row; nameUsed then leaves out no stored module that has a
    // real id.
    ID = -1;
}

// Pairs each stored property name with the address of its member. Loading and saving both use this
// list, so a property added here takes part in both. The pointers are good only while this object
// lives.
ModPropertyMembers ModData::properties()
{
    return {{QStringLiteral("Collapsed"), &Collapsed},
            {QStringLiteral("Hide"), &Hide},
            {QStringLiteral("Macro"), &Macro},
            {QStringLiteral("PreBuilt"), &PreBuilt},
            {QStringLiteral("ShowLastRecords"), &ShowLastRecords}};
}

bool ModData::Event_Load()
{
    // Kind 0 must match the kind in ownerRow and the mprop_type in Delete, or the properties would
    // be looked for under another owner.
    return ModPropertyStore::LoadCompleting(0, ID, QStringLiteral("ModData.LoadProperties"),
                                            QStringLiteral("ModData.SaveProperties"), properties());
}

SqlHelpers::Exists ModData::nameUsed(SqlDatabase& db, const QString& name, qint32 exceptID)
{
    auto rs = db.SQLSelect(QStringLiteral("SELECT module_id, module_name FROM modtable"));
    // An unreadable table must not pass for one without the name, so it is answered as a failure
    // and not as false.
    if (!rs || db.Error())
        return SqlHelpers::Exists::Failed({db.ErrorCode(), db.ErrorMessage()});
    // IdxField counts columns from 1. The names are compared here and not in SQL because SQLite's
    // own case folding covers only ASCII letters, while Qt also matches "Äpfel" with "äpfel".
    for (; !rs->IsEOF(); rs->MoveNext())
        if (rs->IdxField(1).IntegerValue() != exceptID &&
            rs->IdxField(2).StringValue().compare(name, Qt::CaseInsensitive) == 0)
            return SqlHelpers::Exists::Of(true);
    return SqlHelpers::Exists::Of(false);
}

ModPropertyStore::OwnerRow ModData::ownerRow() const
{
    ModPropertyStore::OwnerRow row;
    row.kind = 0;
    row.table = QStringLiteral("modtable");
    row.idColumn = QStringLiteral("module_id");
    row.columns = {QStringLiteral("module_name"), QStringLiteral("module_order")};
    // Values match the columns above by position, so both lists must change together.
    row.values = {Name, Order};
    row.referrers = kModuleReferrers;
    row.location = QStringLiteral("ModData.Save");
    row.propertiesLocation = QStringLiteral("ModData.SaveProperties");
    row.insertPosition = QStringLiteral("Insert new module");
    row.updatePosition = QStringLiteral("Update a module");
    row.notFound = QStringLiteral("A saved module couldn't be found.");
    return row;
}

bool ModData::SaveOn(SqlDatabase& db, ModShared::Reports& reports, bool& nameTaken)
{
    // A name that could not be checked is no free name: the save fails with the read's error.
    const SqlHelpers::Exists used = nameUsed(db, Name, ID);
    // Stays false when the check itself failed, so false together with a false return does not
    // mean that the name was free.
    nameTaken = used.ok() && used.value();
    return used.ok() && !nameTaken && ModPropertyStore::SaveOwnerOn(db, ownerRow(), ID, properties(), reports);
}

bool ModData::Save()
{
    bool taken = false;
    std::optional<SqlHelpers::Failure> unchecked;
    // The check runs on the connection that SaveOwner hands over. Its result leaves the lambda
    // through the two captured locals, and the message is shown only after SaveOwner has returned.
    const bool saved = ModPropertyStore::SaveOwner(ownerRow(), ID, properties(), [&](SqlDatabase& db) {
        const SqlHelpers::Exists used = nameUsed(db, Name, ID);
        if (used.failed())
            unchecked = used.failure();
        taken = used.ok() && used.value();
        return used.ok() && !taken;
    });
    if (unchecked)
        ModShared::ShowFailure({false, true, *unchecked}, QStringLiteral("ModData.Save"));
    else if (taken)
        Dialogs::message(QStringLiteral("A module with this name already exists."),
                         QStringLiteral("Module names must differ in more than letter case: ") + Name);
    return saved;
}

bool ModData::Delete()
{
    if (!ModShared::BackupFirst())
        return false;
    const QString place = QStringLiteral("ModData.Delete");
    const qint32 id = ID;
    const ModShared::Outcome outcome = ModShared::Transaction(place, [id](SqlDatabase& db) {
        const QString records = QStringLiteral("(SELECT mrecord_id FROM modrecord WHERE mrecord_module_id = ?)");
        // The order matters: the values are found through the module's records, so they must go
        // while those records still exist. Say module 3 owns record 10 and module 5 has a row
        // referring to 10: the first statement removes the values of 10, the second the row of
        // module 5, the third record 10 itself.
        if (!db.SQLExecute(QStringLiteral("DELETE FROM modrecordvalue WHERE mvalue_record_id IN ") + records, {id}) ||
            !db.SQLExecute(QStringLiteral("DELETE FROM modrecord WHERE mrecord_refer_id IN ") + records +
                               QStringLiteral(" AND mrecord_module_id <> ?"),
                           {id, id}) ||
            !db.SQLExecute(QStringLiteral("DELETE FROM modrecord WHERE mrecord_module_id = ?"), {id}))
            return false;
        auto fields = db.SQLSelect(QStringLiteral("SELECT mfield_id FROM modfield WHERE mfield_module_id = ?"), {id});
        if (!fields)
            return false;
        for (; !fields->IsEOF(); fields->MoveNext()) {
            // The field is not loaded: DeleteOn gets an object with nothing but its ID set.
            ModField field;
            field.ID = fields->IdxField(1).IntegerValue();
            if (!field.DeleteOn(db))
                return false;
        }
        // The kind is part of the condition because owner numbers are told apart by kind: a row of
        // another kind may carry the same number.
        return db.SQLExecute(QStringLiteral("DELETE FROM modprop WHERE mprop_type = 0 AND mprop_belongsto = ?"),
                             {id}) &&
               db.SQLExecute(QStringLiteral("DELETE FROM modtable WHERE module_id = ?"), {id});
    });
    ModShared::ShowFailure(outcome, place);
    return outcome.committed;
}

SqlHelpers::ReadAnswer<QList<ModField>> ModData::GetAllFields()
{
    // A failed list passes its own error on, while a field that fails to load gives an empty
    // failure, so callers should test the answer and not rely on its text.
    const SqlHelpers::ReadAnswer<QList<qint32>> ids = GetAllFieldsID();
    if (!ids.ok())
        return ids.as<QList<ModField>>();
    QList<ModField> fields;
    for (const qint32 id : ids.value()) {
        ModField field;
        field.ID = id;
        // The first field that could not be read ends the reading: the list is no list then, and
        // the database's error stays for the caller to tell.
        if (!field.Load())
            return SqlHelpers::ReadAnswer<QList<ModField>>::Failed({});
        fields << field;
    }
    return SqlHelpers::ReadAnswer<QList<ModField>>::Of(fields);
}

SqlHelpers::Exists ModData::IsFilledData()
{
    return ModShared::RowExists(QStringLiteral("SELECT mrecord_id FROM modrecord WHERE mrecord_module_id = ? LIMIT 1"),
                                {ID});
}

bool ModData::RemoveRecordsOn(SqlDatabase& db, const QString& sqlDate, bool keepMarkers) const
{
    const QString day = QStringLiteral("mrecord_date = ? AND mrecord_module_id = ?");
    // Values go first, since the subquery finds them through the day's records. Both statements
    // bind the date before the module ID, in the order of the placeholders in `day`.
    return db.SQLExecute(QStringLiteral("DELETE FROM modrecordvalue WHERE mvalue_record_id IN (SELECT mrecord_id "
                                        "FROM modrecord WHERE ") +
                             day + QLatin1Char(')'),
                         {sqlDate, ID}) &&
           db.SQLExecute(QStringLiteral("DELETE FROM modrecord WHERE ") + day +
                             (keepMarkers ? QStringLiteral(" AND mrecord_removed <> 0") : QString()),
                         {sqlDate, ID});
}

bool ModData::RemoveRecords(const QString& sqlDate, bool keepMarkers)
{
    if (!ModShared::BackupFirst())
        return false;
    const ModShared::Outcome outcome =
        ModShared::Transaction(QStringLiteral("ModData.RemoveRecords: DB Not Connect"),
                               [&](SqlDatabase& db) { return RemoveRecordsOn(db, sqlDate, keepMarkers); });
    // Only a failure after connecting is shown here; without a connection the method just returns
    // false from this point.
    if (outcome.connected && !outcome.committed)
        SqlHelpers::ShowWriteError(outcome.failure,
                                   SqlHelpers::At(QStringLiteral("ModData.RemoveRecords: Delete Values")));
    return outcome.committed;
}

SqlHelpers::ReadAnswer<qint32> ModData::GetNewOrder()
{
    using Answer = SqlHelpers::ReadAnswer<qint32>;
    SqlHelpers::Failure unopened;
    ModShared::Connection conn(QStringLiteral("ModData.GetNewOrder"), {.quiet = true, .failure = &unopened});
    if (!conn.ok())
        return Answer::Failed(unopened);
    auto rs = conn->SQLSelect(QStringLiteral("SELECT MAX(module_order) AS max_order FROM modtable"));
    // MAX without GROUP BY gives one row even for an empty table, so a result without a row counts
    // as a failed read and not as "no modules".
    if (!rs || rs->IsEOF() || conn->Error())
        return Answer::Failed({conn->ErrorCode(), conn->ErrorMessage()});
    // NULL means that there is no order to follow, and the first module gets 0. Orders 0, 1 and 4
    // give 5: gaps are not filled.
    const SqlField max = rs->IdxField(1);
    return Answer::Of(max.IsNull() ? 0 : max.IntegerValue() + 1);
}

SqlHelpers::Exists ModData::IsExisted(const QString& name, qint32 exceptID)
{
    // Set beforehand so that the answer has an error to tell even if the connection leaves it
    // untouched.
    SqlHelpers::Failure unopened{SqlDatabase::MisuseErrorCode, QStringLiteral("The diary is not open.")};
    ModShared::Connection conn(QStringLiteral("MerDatabase.SqlIsExisted"), {.quiet = true, .failure = &unopened});
    if (!conn.ok())
        return SqlHelpers::Exists::Failed(unopened);
    return nameUsed(*conn, name, exceptID);
}

bool ModData::IsName(const QString& name)
{
    return !name.isEmpty();
}

SqlHelpers::ReadAnswer<QStringList> ModData::ListAllModules()
{
    SqlHelpers::Failure failure{SqlDatabase::MisuseErrorCode, QStringLiteral("The diary is not open.")};
    ModShared::Connection conn(QStringLiteral("ModData.ListAllModules"), {.quiet = true, .failure = &failure});
    if (!conn.ok())
        return SqlHelpers::ReadAnswer<QStringList>::Failed(failure);
    // Modules with an equal module_order come in no guaranteed order among themselves.
    auto rs = conn->SQLSelect(QStringLiteral("SELECT module_name FROM modtable ORDER BY module_order"));
    if (!rs || conn->Error())
        return SqlHelpers::ReadAnswer<QStringList>::Failed({conn->ErrorCode(), conn->ErrorMessage()});
    QStringList names;
    for (; !rs->IsEOF(); rs->MoveNext())
        names << rs->IdxField(1).StringValue();
    return SqlHelpers::ReadAnswer<QStringList>::Of(std::move(names));
}
