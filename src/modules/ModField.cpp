#include "modules/ModField.h"

#include "database/MerDatabase.h"
#include "modules/ModShared.h"

namespace {

const QStringList kColumns = {QStringLiteral("mfield_module_id"), QStringLiteral("mfield_title"),
                              QStringLiteral("mfield_type"), QStringLiteral("mfield_order")};
// What still names field ids: a new field's id lies above them, so it never inherits stale rows.
const QStringList kReferrers = {QStringLiteral("SELECT MAX(mvalue_field_id) FROM modrecordvalue"),
                                QStringLiteral("SELECT MAX(mprop_belongsto) FROM modprop WHERE mprop_type = 1")};

} // namespace

ModField::ModField()
{
    DateContent.Value = QStringLiteral("0");
    Width.Value = QStringLiteral("1*");
}

QStringList ModField::TypeNames()
{
    return {QStringLiteral("Text"), QStringLiteral("List"), QStringLiteral("Check Box"), QStringLiteral("Date/Time"),
            QStringLiteral("Space")};
}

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

bool ModField::IsFilledData()
{
    ModShared::Connection conn(QStringLiteral("MerDatabase.SqlIsExisted"));
    return conn.ok() &&
           ModShared::Exists(*conn,
                             QStringLiteral("SELECT mvalue_id FROM modrecordvalue WHERE mvalue_field_id = ? "
                                            "LIMIT 1"),
                             {ID});
}

bool ModField::Load()
{
    {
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

bool ModField::Save()
{
    if (!ModShared::BackupFirst())
        return false;
    const QString location = QStringLiteral("ModField.Save");
    const ModPropertyMembers members = properties();
    const qint32 idBefore = ID;
    const QList<qint32> propertyIds = ModPropertyStore::IDs(members);
    ModShared::Reports reports;
    const QVariantList values = {ModuleID, Title, Type, Order};
    const ModShared::Outcome outcome = ModShared::Transaction(location, [&](SqlDatabase& db) {
        if (ID == -1) {
            const qint64 id = ModShared::InsertRow(db, QStringLiteral("modfield"), QStringLiteral("mfield_id"),
                                                   kColumns, values, -1, kReferrers);
            if (id < 0) {
                reports.add(location, QStringLiteral("Insert new field"), db.ErrorMessage());
                return false;
            }
            ID = qint32(id);
        } else if (!ModShared::Exists(db, QStringLiteral("SELECT mfield_id FROM modfield WHERE mfield_id = ?"), {ID})) {
            reports.add(location, QString(), QStringLiteral("A saved field couldn't be found."));
            return false;
        } else if (!db.SQLExecute(QStringLiteral("UPDATE modfield SET mfield_module_id = ?, mfield_title = ?, "
                                                 "mfield_type = ?, mfield_order = ? WHERE mfield_id = ?"),
                                  values + QVariantList{ID})) {
            reports.add(location, QStringLiteral("Update a field"), db.ErrorMessage());
            return false;
        }
        return ModPropertyStore::SaveOn(db, 1, ID, QStringLiteral("ModField.SaveProperties"), members, reports);
    });
    if (!outcome.committed) {
        ID = idBefore;
        ModPropertyStore::RestoreIDs(members, propertyIds);
        if (reports.isEmpty())
            ModShared::ShowFailure(outcome, location);
    }
    reports.show();
    return outcome.committed;
}
