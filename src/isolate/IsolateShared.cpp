#include "isolate/IsolateShared.h"

#include "app/Window_main.h"

#include <QTreeWidget>

namespace IsolateShared {

void Query(const QList<QueryData>&, bool)
{
    // The translation of criteria into SQL comes with the isolate filter; no day matches yet.
    if (auto* w = Window_main::existing())
        w->ResultList->clear();
}

} // namespace IsolateShared
