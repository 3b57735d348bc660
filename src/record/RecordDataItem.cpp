/*
 * Turns one item value into a row by handing a lambda to RecordShared::InsertInto, which connects,
 * runs it, commits or rolls back, and shows a failure.
 */
#include "record/RecordDataItem.h"

#include "platform/SqlDatabase.h"
#include "record/RecordShared.h"

bool RecordDataItem::InsertTo(SqlDatabase* db, bool closeAfter) const
{
    return RecordShared::InsertInto(db, closeAfter, QStringLiteral("RecordDataItem.InsertTo"),
                                    [this](SqlDatabase& target) {
                                        DatabaseRecord record;
                                        record.Column(QStringLiteral("NoteDate"), NoteDate);
                                        record.IntegerColumn(QStringLiteral("ItemID"), ID);
                                        record.IntegerColumn(QStringLiteral("ItemValue"), Mark);
                                        // The flag is stored as it stands: an unchecked item is
                                        // not skipped here, as it is in WriteDayRows.
                                        record.BooleanColumn(QStringLiteral("IsCheck"), HasChecked);
                                        return target.InsertRecord(QStringLiteral("RecordItem"), record);
                                    });
}
