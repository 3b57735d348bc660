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
    QMutexLocker lock(&db->accessMutex());
    if (!db->Connect())
        return false;
    DatabaseRecord record;
    record.Column(QStringLiteral("Caption"), Caption);
    record.IntegerColumn(QStringLiteral("ID"), ID);
    record.BooleanColumn(QStringLiteral("CanBeShowed"), CanBeShowed);
    record.BooleanColumn(QStringLiteral("CanBeMarked"), CanBeMarked);
    record.IntegerColumn(QStringLiteral("Type"), Type);
    switch (Type) {
    case 0:
        record.Column(QStringLiteral("UIType"), QStringLiteral("Stay"));
        break;
    case 2:
        record.Column(QStringLiteral("UIType"), QStringLiteral("Symptom"));
        break;
    case 1:
        record.Column(QStringLiteral("UIType"), QStringLiteral("Trigger"));
        break;
    default:
        Dialogs::message(QStringLiteral("ItemDefinition.InsertTo: No This Type."));
        break;
    }
    record.IntegerColumn(QStringLiteral("Number"), Number);
    bool written = db->InsertRecord(QStringLiteral("RecordItemDefine"), record) && db->Commit();
    if (!written) {
        const QString error = SqlHelpers::RollBack(*db, false).message;
        KestrinAssert::Assert(false, QStringLiteral("ItemDefinition.InsertTo"), QStringLiteral("Insert new record"),
                              error, false);
    }
    if (closeAfter)
        db->Close();
    return written;
}
