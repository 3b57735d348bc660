#include "charts/PrintPdfShared.h"

// Stand-ins until the charts document is built: the commands that call them work end to end,
// and nothing is drawn or written.
namespace PrintPdfShared {

void PrintFlashCharts(QPainter&, const Date&, const Date&) {}

void ExportFlashChartsToPDF(const Date&, const QString&, const Date&, PDFListener*) {}

} // namespace PrintPdfShared
