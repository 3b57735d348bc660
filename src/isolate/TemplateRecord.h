#pragma once

#include "platform/Date.h"

#include <QString>
#include <optional>

class DatabaseRecord;
class SqlDatabase;

// One saved Isolate search template: a row of table template.
class TemplateRecord
{
public:
    std::optional<Date> DateTime; // when it was saved; missing when the stored date cannot be read
    QString Name;
    qint32 Order = 0;
    qint32 Relation = 0; // 0 all, 1 any
    qint32 Sort = 0;     // 0 ascending, 1 descending

    // The record as the values of a new row of table template.
    DatabaseRecord Row() const;
    // Writes the record as a new row of table template into `db`; true when it was written.
    bool InsertTo(SqlDatabase* db, bool closeAfter) const;
};
