#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "charts/ChartData.h"
#include "platform/Date.h"

// The chart component's files in the support folder's "Charts" folder, the charts window's
// current view and the once-per-run charts alert, and the chart rows of a date range.
namespace ChartsShared {

// True while the charts alert is still due in this run.
extern bool FirstTimeShowCharts;
// The charts window's current view, 0 to 6 ("2 Weeks" … "Free Range").
extern qint32 PopupChartsType;

// The component set: the renderer with its libraries, pictures and style sheet, as paths
// relative to the "Charts" folder, in the order both operations handle them.
const QStringList& ComponentFiles();

// The "version" marker of the set the resources hold: a digest of the names and contents of its
// files, so that a program whose renderer or libraries changed replaces the installed set. Empty
// when the resources lack a file of the set.
QString ComponentSetMarker();
// The first line of the support folder's "version" marker; empty when there is none.
QString InstalledMarker();
// The path of the "version" marker in the support folder's "Charts" folder.
QString MarkerFile();

// Makes the destination folders and copies each file of the set that the support folder lacks.
// A failure is shown in a message box; the caller learns nothing of it.
void CheckAnyChart();
// Makes the destination folders and replaces every file of the set. True only when every file
// was copied, so that the caller writes the "version" marker only after a whole update.
bool UpdateAnyCharts();
// The chart renderer needs no trust file: nothing to configure.
void ConfigureAnyChart();

// The day in the user's short date form ("28/01/2021" in a British locale); the program's own
// "1/28/21" where the system names no language (the C locale).
QString ShortDate(const Date& day);

// The rows of the recorded days from the first to the last day, both included, in day order;
// empty on failure (a failed connection is shown first).
QList<ChartData> GetDataForCharts(const Date& first, const Date& last);
// The same rows with their core values and stored day alone (ChartData::LoadValues): what the
// overviews draw.
QList<ChartData> GetValuesForCharts(const Date& first, const Date& last);

} // namespace ChartsShared
