#pragma once

#include <QString>

// The chart component's files in the support folder and the charts window's mode.
namespace ChartsShared {

// True while the charts alert is still due in this run.
extern bool FirstTimeShowCharts;
// The charts window's mode, 0 to 6.
extern int PopupChartsType;

// Copies each chart file missing from the support folder's "Charts" folder.
void CheckAnyChart();
// Copies every chart file again.
void UpdateAnyCharts();
// Records where the chart files are for the chart viewer.
void ConfigureAnyChart();

} // namespace ChartsShared
