#pragma once

#include <QString>
#include <QVariantList>

// The day record of table Merdate.
class MerDate
{
public:
    // Runs the query (values bound in order) and returns the column of row n as text: the
    // first row for n <= 1, the last row when there are fewer than n; empty when none.
    static QString SqlFirstItemvalue(const QString& sql, const QVariantList& values, const QString& column, int n);
};
