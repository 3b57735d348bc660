#include "record/ItemDefinition.h"

#include "database/SqlHelpers.h"
#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"
#include "support/KestrinAssert.h"

#include <QMutexLocker>

bool ItemDefinition::InsertTo(SqlDatabase* db, bool closeAfter) const
{
    if (!db)
        return false;
    const QString uiType = Type == 0 ? QStringLiteral("Stay")
                           : Type == 1 ? QStringLiteral("Trigger")
                           : Type == 2 ? QStringLiteral("Symptom")
                                       : QString();
    QString error;
    {
        QMutexLocker lock(&db->accessMutex());
        if (!db->Connect())
            return false;
        // A row without a group word would belong to no group and never be shown: refused.
        if (!uiType.isEmpty()) {
            DatabaseRecord record;
            record.Column(QStringLiteral("Caption"), Caption);
            record.IntegerColumn(QStringLiteral("ID"), ID);
            record.BooleanColumn(QStringLiteral("CanBeShowed"), CanBeShowed);
            record.BooleanColumn(QStringLiteral("CanBeMarked"), CanBeMarked);
            record.IntegerColumn(QStringLiteral("Type"), Type);
            record.Column(QStringLiteral("UIType"), uiType);
            record.IntegerColumn(QStringLiteral("Number"), Number);
            if (!db->InsertRecord(QStringLiteral("RecordItemDefine"), record) || !db->Commit())
                error = SqlHelpers::RollBack(*db, false).message;
        }
        if (closeAfter)
            db->Close();
    }
    if (uiType.isEmpty()) {
        Dialogs::message(QStringLiteral("ItemDefinition.InsertTo: No This Type."));
        return false;
    }
    if (!error.isEmpty())
        KestrinAssert::Assert(false, QStringLiteral("ItemDefinition.InsertTo"), QStringLiteral("Insert new record"),
                              error, false);
    return error.isEmpty();
}
