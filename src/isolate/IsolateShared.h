#pragma once

#include <QList>

#include "isolate/QueryData.h"

// The isolate search.
namespace IsolateShared {

// Fills the main window's result list with the days matching the criteria.
void Query(const QList<QueryData>& items, bool descending);

} // namespace IsolateShared
