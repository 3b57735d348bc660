/*
 * Keeps one field's modfield row and its kind 1 modprop rows in step. Load reads the row and then
 * lets ModPropertyStore fill the members listed by properties(), while Save and SaveOn give the
 * store that list plus the row described by ownerRow(). Delete wraps DeleteOn in a backup and a
 * transaction of its own; DeleteOn and SaveOn work on the caller's connection, so that several
 * changes can stand or fall together.
 */
#include "modules/ModField.h"

#include "database/MerDatabase.h"
#include "modules/ModShared.h"

namespace {

// ownerRow() lists its values in this same order, so a column added here needs its value at the
// same place there.
const QStringList kColumns = {QStringLiteral("mfield_module_id"), QStringLiteral("mfield_title"),
                              QStringLiteral("mfield_type"), QStringLiteral("mfield_order")};
// What still names field ids: a new field's id lies above them, so it never inherits stale rows.
const QStringList kFieldReferrers = {QStringLiteral("SELECT MAX(mvalue_field_id) FROM modrecordvalue"),
                                QStringLiteral("SELECT MAX(mprop_belongsto) FROM modprop WHERE mprop_type = 1")};

} // namespace

ModField::ModField()
{
    DateContent.Value = QStringLiteral("0");
    Width.Value = QStringLiteral("1*");
}

// The position in the list is the number stored in mfield_type and the value in FieldType: index
// 3, "Date/Time", is DateTime. Reordering the names would relabel stored fields.
QStringList ModField::TypeNames()
{
    return {QStringLiteral("Text"), QStringLiteral("List"), QStringLiteral("Check Box"), QStringLiteral("Date/Time"),
            QStringLiteral("Space")};
}

// The entries point into this object, so loading writes straight to the members and the list must
// not outlive the field. The names are the stored mprop_name texts; ModFieldOutput looks up six of
// them under the same spelling.
ModPropertyMembers ModField::properties()
{
    return {{QStringLiteral("DateContent"), &DateContent},
            {QStringLiteral("DefaultValue"), &DefaultValue},
            {QStringLiteral("IsButton"), &IsButton},
            {QStringLiteral("IsUseLast"), &IsUseLast},
            {QStringLiteral("LastValue"), &LastValue},
            {QStringLiteral("NotEditable"), &NotEditable},
            {QStringLiteral("Options"), &Options},
            {QStringLiteral("ReferID"), &ReferID},
            {QStringLiteral("Unit"), &Unit},
            {QStringLiteral("Width"), &Width}};
}

bool ModField::StoresValues() const
{
    return !ModShared::IsYes(IsButton.Value) && !ModShared::IsYes(NotEditable.Value) && Type != Space;
}

bool ModField::DeleteOn(SqlDatabase& db) const
{
    // The chain stops at the first failed statement with the earlier deletions already made, so
    // the caller must roll back on false. The mprop_type condition matters because modules keep
    // properties under type 0, and a module's id may equal this field's.
    return db.SQLExecute(QStringLiteral("DELETE FROM modrecordvalue WHERE mvalue_field_id = ?"), {ID}) &&
           db.SQLExecute(QStringLiteral("DELETE FROM modprop WHERE mprop_type = 1 AND mprop_belongsto = ?"), {ID}) &&
           db.SQLExecute(QStringLiteral("DELETE FROM modfield WHERE mfield_id = ?"), {ID});
}

bool ModField::Delete()
{
    if (!ModShared::BackupFirst())
        return false;
    const QString place = QStringLiteral("ModField.Delete");
    const ModShared::Outcome outcome = ModShared::Transaction(place, [this](SqlDatabase& db) { return DeleteOn(db); });
    ModShared::ShowFailure(outcome, place);
    return outcome.committed;
}

// One row is enough to answer, whatever its text: a stored empty value also counts as filled.
SqlHelpers::Exists ModField::IsFilledData()
{
    return ModShared::RowExists(
        QStringLiteral("SELECT mvalue_id FROM modrecordvalue WHERE mvalue_field_id = ? LIMIT 1"), {ID});
}

bool ModField::Load()
{
    {
        // The enclosing block ends the result set and the connection before LoadCompleting runs,
        // which may itself write missing properties. If that later step fails, the four members
        // below have already been replaced.
        ModShared::Connection conn(QStringLiteral("ModField.Load"));
        if (!conn.ok())
            return false;
        auto rs = conn->SQLSelect(QStringLiteral("SELECT * FROM modfield WHERE mfield_id = ?"), {ID});
        if (!rs || rs->IsEOF())
            return false;
        if (const SqlField f = rs->Field(QStringLiteral("mfield_module_id")))
            ModuleID = f.IntegerValue();
        if (const SqlField f = rs->Field(QStringLiteral("mfield_title")))
            Title = f.StringValue();
        if (const SqlField f = rs->Field(QStringLiteral("mfield_type")))
            Type = f.IntegerValue();
        if (const SqlField f = rs->Field(QStringLiteral("mfield_order")))
            Order = f.IntegerValue();
    }
    return ModPropertyStore::LoadCompleting(1, ID, QStringLiteral("ModField.LoadProperties"),
                                            QStringLiteral("ModField.SaveProperties"), properties());
}

// A snapshot of the members at the time of the call; the ID is not in it and is passed beside it.
ModPropertyStore::OwnerRow ModField::ownerRow() const
{
    ModPropertyStore::OwnerRow row;
    // The same kind number as in Load, DeleteOn and the modprop referrer query; they must agree
    // for the properties to be found again.
    row.kind = 1;
    row.table = QStringLiteral("modfield");
    row.idColumn = QStringLiteral("mfield_id");
    row.columns = kColumns;
    row.values = {ModuleID, Title, Type, Order};
    row.referrers = kFieldReferrers;
    row.location = QStringLiteral("ModField.Save");
    row.propertiesLocation = QStringLiteral("ModField.SaveProperties");
    row.insertPosition = QStringLiteral("Insert new field");
    row.updatePosition = QStringLiteral("Update a field");
    row.notFound = QStringLiteral("A saved field couldn't be found.");
    return row;
}

bool ModField::SaveOn(SqlDatabase& db, ModShared::Reports& reports)
{
    return ModPropertyStore::SaveOwnerOn(db, ownerRow(), ID, properties(), reports);
}

bool ModField::Save()
{
    return ModPropertyStore::SaveOwner(ownerRow(), ID, properties());
}
