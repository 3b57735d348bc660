#pragma once

#include <QString>

// The seven fixed texts from which the chart page files are made. Their lines are separated by a
// single carriage return, and the last line has no line end; placeholders such as
// "#MOODDATAHERE#" occur once each.
namespace ChartPageTemplates {

QString Dashboard();      // "popmaincharts.xml", written unchanged
QString FirstChart();     // "popfirstcharts.xml": mood, coping, exercise
QString SecondChart();    // "popsecondcharts.xml": sleep quality, sleep hours
QString DayTablePage();   // "popcharts.html" with the day table and its pop-ups
QString ChartsOnlyPage(); // "popcharts.html" with the month row alone
QString StyleSheet();     // "styles/popstyle.css", written unchanged
QString PageScript();     // "js/main.js", with the three group headings to fill

} // namespace ChartPageTemplates
