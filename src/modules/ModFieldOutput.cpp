/*
 * Reads one field for the report with two queries on one connection: first its title and type,
 * then six named properties, whose stored texts become numbers, flags or strings. Whatever has no
 * row leaves its member as it was, and only a query that fails makes Load answer false.
 */
#include "modules/ModFieldOutput.h"

#include "database/MerDatabase.h"
#include "modules/ModShared.h"

bool ModFieldOutput::Load()
{
    ModShared::Connection conn(QStringLiteral("ModFieldOutput.Load"));
    if (!conn.ok())
        return false;
    {
        auto rs =
            conn->SQLSelect(QStringLiteral("SELECT mfield_title, mfield_type FROM modfield WHERE mfield_id = ?"), {ID});
        if (!rs)
            return false;
        // A missing field row is no failure: the properties are still read and the answer is true.
        if (!rs->IsEOF()) {
            Title = rs->Field(QStringLiteral("mfield_title")).StringValue();
            Type = rs->Field(QStringLiteral("mfield_type")).IntegerValue();
        }
    }
    const QStringList names = {QStringLiteral("Width"),   QStringLiteral("IsButton"),
                               QStringLiteral("Unit"),    QStringLiteral("DateContent"),
                               QStringLiteral("ReferID"), QStringLiteral("NotEditable")};
    // The bound values follow the placeholders: the six names for IN, then 1 for the field kind,
    // then the ID, eight in all. The ascending mprop_id makes the newest of two rows with one name
    // come last.
    auto rs = conn->SQLSelect(QStringLiteral("SELECT mprop_name, mprop_value FROM modprop WHERE mprop_name IN (") +
                                  ModShared::Placeholders(names.size()) +
                                  QStringLiteral(") AND mprop_type = ? AND mprop_belongsto = ? ORDER BY mprop_id"),
                              QVariantList(names.cbegin(), names.cend()) << 1 << ID);
    if (!rs)
        return false;
    // A property stored twice: the row read later counts.
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString name = rs->Field(QStringLiteral("mprop_name")).StringValue();
        const SqlField value = rs->Field(QStringLiteral("mprop_value"));
        // The number is taken from the leading digits, so the width "1*" that a new ModField
        // starts with becomes 1.
        if (name == QLatin1String("Width"))
            Width = value.IntegerValue();
        else if (name == QLatin1String("IsButton"))
            IsButton = ModShared::IsYes(value.StringValue());
        else if (name == QLatin1String("Unit"))
            Unit = value.StringValue();
        else if (name == QLatin1String("DateContent"))
            DateContent = value.IntegerValue();
        else if (name == QLatin1String("ReferID"))
            ReferID = value.StringValue();
        else if (name == QLatin1String("NotEditable"))
            NotEditable = ModShared::IsYes(value.StringValue());
    }
    return true;
}
