#include "isolate/QueryBox.h"

QList<QueryData> QueryBox::GetQueryData(int relation) const
{
    QList<QueryData> result = items;
    for (QueryData& item : result)
        item.Relation = relation;
    return result;
}

void QueryBox::SetByQueryData(const QList<QueryData>& criteria)
{
    items = criteria;
}

void QueryBox::Reset()
{
    items.clear();
}
