// The one part of the Isolate search that touches a window: showing its days in the main
// window's result list.
#include "isolate/IsolateShared.h"

#include "app/Window_main.h"
#include "database/GlobalFunctionsDB.h"
#include "database/SqlHelpers.h"
#include "platform/Date.h"
#include "platform/SqlDatabase.h"
#include "support/StoredDay.h"

#include <QFileInfo>
#include <QTreeWidget>

namespace IsolateShared {

void Query(const QList<QueryData>& items, bool descending)
{
    // "Merrowin.rsd" in the database folder. A diary that is not there has nothing to search; one
    // that is there but cannot be opened (a folder in its place) says so, and is no search
    // without matches.
    const QString file = GlobalFunctions::DatabaseFilePath();
    if (!QFileInfo::exists(file))
        return;
    SqlDatabase db(file);
    if (!SqlHelpers::ConnectOrShow(db, SqlHelpers::At(QStringLiteral("IsolateShared.Query"))))
        return;
    Window_main* main = Window_main::existing();
    QTreeWidget* list = main ? main->ResultList() : nullptr;
    if (!list)
        return;
    list->clear();
    const QStringList days = SearchDays(db, items, descending);
    db.Close();

    // The rows go in as one batch, so the list lays itself out once.
    QList<QTreeWidgetItem*> rows;
    rows.reserve(days.size());
    Date day; // one date object, set from each day's text in turn
    StoredDay::Reading reading(QStringLiteral("IsolateShared.Query"));
    for (const QString& text : days) {
        if (!reading.Take(text, day))
            continue;
        auto* row = new QTreeWidgetItem;
        row->setText(0, day.LongDate());
        row->setData(0, Qt::UserRole, day.SQLDate());
        rows.append(row);
    }
    list->addTopLevelItems(rows);
}

} // namespace IsolateShared
