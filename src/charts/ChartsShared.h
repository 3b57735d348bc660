#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "charts/ChartData.h"
#include "database/ReadAnswer.h"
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

// Makes the destination folders and copies each file of the set that the support folder lacks.
// A failure is shown in a message box; the caller learns nothing of it.
void CheckAnyChart();
// Makes the destination folders and replaces every file of the set. True only when every file
// was copied, so that the caller writes the "version" marker only after a whole update.
bool UpdateAnyCharts();
// The chart renderer needs no trust file: nothing to configure.
void ConfigureAnyChart();

// The folders the start-up's install works with, read on the event loop's thread.
struct InstallPlaces
{
    QString resources; // the resources folder the set is copied from; empty when missing
    QString support;   // the support folder
};
InstallPlaces CurrentPlaces();
// What the install found: the message due (empty when none), and the marker to write once the
// whole set was replaced (empty when none).
struct InstallOutcome
{
    QString problem;
    QString marker;
    QString markerFile;  // where the install found the set's marker
    QString explanation; // why the problem came (a full disk), with the system's words
};
// The start-up's install: the whole set when the installed marker does not name the resources'
// set, otherwise only the files the support folder lacks. It shows and writes nothing of its own
// and reads no setting, so it may run on a thread of its own; Finish then tells and marks.
InstallOutcome InstallSet(const InstallPlaces& places);
// Shows the outcome's message and writes its marker; on the event loop's thread.
void Finish(const InstallOutcome& outcome);
// Runs InstallSet on a thread of its own, then `whenDone` there with the outcome.
void InstallSetAhead(std::function<void(const InstallOutcome&)> whenDone);
// Waits for an install started ahead, if one runs: the charts read the files it copies.
void WaitForInstall();

// The day in the user's short date form ("28/01/2021" in a British locale); the program's own
// "1/28/21" where the system names no language (the C locale).
QString ShortDate(const Date& day);

// The rows of the recorded days from the first to the last day, both included, in day order;
// empty on failure (a failed connection is shown first, unless the reach is quiet, and noted in it).
QList<ChartData> GetDataForCharts(const Date& first, const Date& last, const SqlHelpers::Reach& reach = {});
// The same rows with their core values and stored day alone (ChartData::LoadValues): what the
// overviews draw.
QList<ChartData> GetValuesForCharts(const Date& first, const Date& last, const SqlHelpers::Reach& reach = {});

// The captions of the shown items of the strategies', the triggers' and the symptoms' lists, each
// in its order: the rows of the charts document's item tables.
struct ItemCaptions
{
    QStringList stay;
    QStringList trigger;
    QStringList symptom;
};
// The three lists, read through one connection, or why they could not be read.
SqlHelpers::ReadAnswer<ItemCaptions> ReadItemCaptions();

} // namespace ChartsShared
