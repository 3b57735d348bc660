/*
 * Writes an item definition as one row of RecordItemDefine, into whichever database the caller
 * hands over. The group word stored in UIType is worked out from Type before the database is used,
 * so a refused type writes nothing. The row itself is built in the callback given to
 * RecordShared::InsertInto, which also receives the close flag and the place.
 */
#include "record/ItemDefinition.h"

#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"
#include "record/RecordShared.h"

bool ItemDefinition::InsertTo(SqlDatabase* db, bool closeAfter) const
{
    if (!db)
        return false;
    // The word comes from Type and the UIType member is not read, so the two columns agree: Type 1
    // stores "Trigger" whatever UIType holds.
    const QString uiType = Type == 0   ? QStringLiteral("Stay")
                           : Type == 1 ? QStringLiteral("Trigger")
                           : Type == 2 ? QStringLiteral("Symptom")
                                       : QString();
    // A row without a group word would belong to no group and never be shown: refused.
    if (uiType.isEmpty()) {
        Dialogs::message(QStringLiteral("ItemDefinition.InsertTo: No This Type."));
        return false;
    }
    return RecordShared::InsertInto(db, closeAfter, QStringLiteral("ItemDefinition.InsertTo"),
                                    [&](SqlDatabase& target) {
                                        DatabaseRecord record;
                                        record.Column(QStringLiteral("Caption"), Caption);
                                        record.IntegerColumn(QStringLiteral("ID"), ID);
                                        record.BooleanColumn(QStringLiteral("CanBeShowed"), CanBeShowed);
                                        record.BooleanColumn(QStringLiteral("CanBeMarked"), CanBeMarked);
                                        record.IntegerColumn(QStringLiteral("Type"), Type);
                                        record.Column(QStringLiteral("UIType"), uiType);
                                        record.IntegerColumn(QStringLiteral("Number"), Number);
                                        return target.InsertRecord(QStringLiteral("RecordItemDefine"), record);
                                    });
}
