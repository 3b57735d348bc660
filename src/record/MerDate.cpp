#include "record/MerDate.h"

#include "database/GlobalFunctionsDB.h"

#include <QStringList>

QString MerDate::SqlFirstItemvalue(const QString& sql, const QVariantList& values, const QString& column, int n)
{
    const QStringList rows = GlobalFunctions::GetSqlToValues(sql, column, values);
    if (rows.isEmpty())
        return {};
    if (n <= 1)
        return rows.first();
    return n > rows.size() ? rows.last() : rows.at(n - 1);
}
