#pragma once

#include <QString>
#include <memory>

class SqlDatabase;

// One user-defined item of a group (a row of RecordItemDefine), shared by reference between
// the lists that hold it.
class ItemDefinition
{
public:
    ItemDefinition() = default;

    bool CanBeMarked = true;
    bool CanBeShowed = true;
    QString Caption;
    qint32 ID = -1;
    qint32 Number = 0;
    qint32 Type = -1; // 0 stay well, 1 trigger, 2 symptom
    QString UIType;   // "Stay", "Trigger", "Symptom"

    // Inserts the definition as a new row of RecordItemDefine in `db`; true when it was written.
    // A failed insert is also reported by an assertion box; a Type outside 0 to 2 is refused
    // with a message.
    bool InsertTo(SqlDatabase* db, bool closeAfter) const;
};

using ItemDefinitionPtr = std::shared_ptr<ItemDefinition>;
