/*
 * Stores one search template as a new database row: Row lays out the column values, and InsertTo
 * writes and commits them under the database's lock.
 */
#include "isolate/TemplateRecord.h"

#include "database/SqlHelpers.h"
#include "platform/SqlDatabase.h"

#include <QMutexLocker>

DatabaseRecord TemplateRecord::Row() const
{
    DatabaseRecord record;
    record.Column(QStringLiteral("template_name"), Name);
    // A missing date still names its column, with an empty value.
    if (DateTime)
        record.DateColumn(QStringLiteral("template_date"), *DateTime);
    else
        record.set(QStringLiteral("template_date"), QVariant());
    record.IntegerColumn(QStringLiteral("template_relation"), Relation);
    record.IntegerColumn(QStringLiteral("template_sort"), Sort);
    record.IntegerColumn(QStringLiteral("template_order"), Order);
    return record;
}

bool TemplateRecord::InsertTo(SqlDatabase* db, bool closeAfter) const
{
    if (!db)
        return false;
    QMutexLocker lock(&db->accessMutex());
    if (!SqlHelpers::ConnectOrShow(*db, QStringLiteral(" (TemplateRecord.InsertTo)")))
        return false;
    if (!db->InsertRecord(QStringLiteral("template"), Row())) {
        SqlHelpers::ShowFailedAssert({db->ErrorCode(), db->ErrorMessage()}, QStringLiteral("TemplateRecord.InsertTo"),
                                     QStringLiteral("Insert new record"), QStringLiteral("The template was not saved"));
        // The error has been read and shown before the connection closes. With closeAfter false
        // the connection stays open for the caller on failure too.
        if (closeAfter)
            db->Close();
        return false;
    }
    const bool committed = db->Commit();
    if (closeAfter)
        db->Close();
    // The row counts as written only once the commit has succeeded.
    return committed;
}
