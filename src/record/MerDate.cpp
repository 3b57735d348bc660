#include "record/MerDate.h"

QString MerDate::SqlFirstItemvalue(const QString&, const QVariantList&, const QString&, int)
{
    // The day record's queries come with the record page; until then no day is found.
    return {};
}
