#pragma once

#include <QString>

#include "platform/Date.h"

class PDFListener;
class QPainter;

// The charts document: landscape pages of chart panels and item tables for a range of days,
// drawn for the printer or written as a PDF file. The end date comes before the start date.
namespace PrintPdfShared {

// Draws the whole charts document of the days from start to end on the printer's page surface.
void PrintFlashCharts(QPainter& page, const Date& endDate, const Date& startDate);
// Writes the charts document of the days from start to end to the PDF file, reporting progress
// to the listener (which may be absent), and opens the written file.
void ExportFlashChartsToPDF(const Date& endDate, const QString& file, const Date& startDate, PDFListener* listener);

} // namespace PrintPdfShared
