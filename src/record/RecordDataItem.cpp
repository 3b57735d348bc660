#include "record/RecordDataItem.h"

#include "database/SqlHelpers.h"
#include "platform/SqlDatabase.h"
#include "support/KestrinAssert.h"

#include <QMutexLocker>

bool RecordDataItem::InsertTo(SqlDatabase* db, bool closeAfter) const
{
    if (!db)
        return false;
    QString error;
    {
        QMutexLocker lock(&db->accessMutex());
        if (!db->Connect())
            return false;
        DatabaseRecord record;
        record.Column(QStringLiteral("NoteDate"), NoteDate);
        record.IntegerColumn(QStringLiteral("ItemID"), ID);
        record.IntegerColumn(QStringLiteral("ItemValue"), Mark);
        record.BooleanColumn(QStringLiteral("IsCheck"), HasChecked);
        if (!db->InsertRecord(QStringLiteral("RecordItem"), record) || !db->Commit())
            error = SqlHelpers::RollBack(*db, false).message;
        if (closeAfter)
            db->Close();
    }
    if (!error.isEmpty())
        KestrinAssert::Assert(false, QStringLiteral("RecordDataItem.InsertTo"), QStringLiteral("Insert new record"),
                              error, false);
    return error.isEmpty();
}
