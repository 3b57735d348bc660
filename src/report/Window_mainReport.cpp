// The report page's output side of the main window.
#include "app/Window_main.h"

void Window_main::Report(const Date& first, const Date& last, bool)
{
    reportDateStart = first;
    reportDateEnd = last;
}

void Window_main::ShowReport(const Date& start, const Date& end)
{
    d = end;
    VReport(true);
    Report(start, d, false);
}

bool Window_main::ExportDataToCSV()
{
    return false;
}
