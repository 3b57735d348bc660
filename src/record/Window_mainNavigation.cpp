// The date groups of the sub-toolbar: moving the shown day on the record pages, and the first
// and last day of the report range on the report page.
#include "app/Window_main.h"

#include "app/App.h"
#include "controls/GlobalFunctionsCalendar.h"
#include "controls/SubToolbar.h"
#include "modules/ModController.h"
#include "platform/Dialogs.h"
#include "record/MerDate.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"

#include <QStackedWidget>

namespace {

const QString kFuture = QStringLiteral("Data cannot be recorded for future days.");
const QString kFirstRecord = QStringLiteral("You are already viewing the first record.");
const QString kLastRecord = QStringLiteral("You are already viewing the last record.");
const QString kUnavailable = QStringLiteral("Data for the date you selected is unavailable.");
// clang-format off
const QString kRightFirst = QStringLiteral("You have reached the last day in the date range you set. Please change the date on the right first.");
const QString kLeftFirst = QStringLiteral("You have reached the last day in the date range you set. Please change the date on the left first.");
// clang-format on

// The recorded day that a report-page move looks for, relative to a reference day.
enum class Find { OnOrBefore, Before, OnOrAfter, After, Itself };

QString recordedDay(Find form, const Date& reference)
{
    static const QString statements[] = {
        QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin <= ? ORDER BY DatMerrowin DESC LIMIT 1"),
        QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin < ? ORDER BY DatMerrowin DESC LIMIT 1"),
        QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin >= ? ORDER BY DatMerrowin ASC LIMIT 1"),
        QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin > ? ORDER BY DatMerrowin ASC LIMIT 1"),
        QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin = ?")};
    return MerDate::SqlFirstItemvalue(statements[int(form)], {GlobalFunctions::SQLDateStr(reference)},
                                      QStringLiteral("DatMerrowin"), -1);
}

QString dayText(const Date& day)
{
    return GlobalFunctions::SQLDateStr(day);
}

bool sameDay(const Date& a, const Date& b)
{
    return dayText(a) == dayText(b);
}

Date dayStep(const Date& day, int delta)
{
    Date moved = day;
    moved.setDay(moved.Day() + delta);
    return moved;
}

// Sets the working date to a found day. A text that does not parse is read by its fixed
// positions, or, where a location is given, reported and the date left as it was.
void takeFound(const QString& text, Date& date, const QString& assertLocation = QString())
{
    if (KestrinShared::ParseDateExt(text, date, QStringLiteral("-")))
        return;
    if (!assertLocation.isEmpty())
        KestrinAssert::LogAndAssert(false, assertLocation, QString(), QStringLiteral("Failed to parse date."), false);
    else
        date = MerDate::DayFromText(text);
}

void tell(const QString& text)
{
    Dialogs::message(text);
}

} // namespace

// ---- From group -----------------------------------------------------------------------------

void Window_main::SubBar_FromGoBack()
{
    int page = MerPanel->currentIndex();
    if (page == 5)
        page = 0;
    if (page == 0 || page == 1) {
        const Date day = dayStep(editDate, -1);
        if (!IsContinue())
            return;
        SubBar->setFromDateText(day.LongDate());
        editDate = day;
        d = day;
        if (page == 0)
            LoadDateForDay(d);
        else if (ModCtrl)
            ModCtrl->Refresh();
        return;
    }
    if (page != 2)
        return;
    Date first = dayStep(reportDateStart, -1);
    const QString found = recordedDay(Find::OnOrBefore, first);
    if (found.isEmpty()) {
        tell(kFirstRecord);
        return;
    }
    takeFound(found, first);
    SubBar->setFromDateText(first.LongDate());
    reportDateStart = first;
    Report(first, reportDateEnd, false);
}

void Window_main::SubBar_FromGoNext()
{
    int page = MerPanel->currentIndex();
    if (page == 5)
        page = 0;
    if (page == 0 || page == 1) {
        const Date day = dayStep(editDate, 1);
        if (dayText(day) > dayText(Date())) {
            tell(kFuture);
            return;
        }
        if (!IsContinue())
            return;
        SubBar->setFromDateText(day.LongDate());
        editDate = day;
        d = day;
        if (page == 0)
            LoadDateForDay(d);
        else if (ModCtrl)
            ModCtrl->Refresh();
        return;
    }
    if (page != 2)
        return;
    Date first = dayStep(reportDateStart, 1);
    if (dayText(first) > dayText(reportDateEnd)) {
        tell(kRightFirst);
        return;
    }
    const QString found = recordedDay(Find::OnOrAfter, first);
    if (found.isEmpty()) {
        tell(kLastRecord);
        return;
    }
    takeFound(found, first);
    if (dayText(first) > dayText(reportDateEnd)) {
        tell(kRightFirst);
        return;
    }
    SubBar->setFromDateText(first.LongDate());
    reportDateStart = first;
    Report(first, reportDateEnd, false);
}

void Window_main::SubBar_FromSelectDate()
{
    int page = MerPanel->currentIndex();
    if (page == 5)
        page = 0;
    if (page == 0 || page == 1) {
        App::ActiveChangeException = true;
        const Date chosen = GlobalFunctions::GetDateFromCalendar(d, this);
        App::ActiveChangeException = false;
        if (sameDay(chosen, d))
            return;
        if (!IsContinue())
            return;
        if (dayText(chosen) > dayText(Date())) {
            tell(kFuture);
            return;
        }
        d = chosen;
        if (page == 0)
            LoadDateForDay(d);
        else if (ModCtrl)
            ModCtrl->Refresh();
        SubBar->setFromDateText(d.LongDate());
        editDate = d;
        return;
    }
    if (page != 2)
        return;
    App::ActiveChangeException = true;
    const Date chosen = GlobalFunctions::GetDateFromCalendar(reportDateStart, this);
    App::ActiveChangeException = false;
    if (sameDay(chosen, reportDateStart))
        return;
    if (!IsContinue())
        return;
    MoveReportEnd(true, chosen, QString());
}

void Window_main::SubBar_FromGoToday()
{
    int page = MerPanel->currentIndex();
    if (page == 5)
        page = 0;
    const Date today;
    if (page == 0 || page == 1) {
        if (sameDay(d, today))
            return;
        if (!IsContinue())
            return;
        d = today;
        if (page == 0)
            LoadDateForDay(d);
        else if (ModCtrl)
            ModCtrl->Refresh();
        SubBar->setFromDateText(d.LongDate());
        editDate = d;
        return;
    }
    if (page != 2)
        return;
    if (sameDay(reportDateStart, today))
        return;
    if (!IsContinue())
        return;
    MoveReportEnd(true, today, QStringLiteral("Window_main.SubBar.FromGoToday"));
}

// One end of the report range moves to the recorded day nearest the chosen one on its side
// (the first day to the earliest on or after it, the last day to the latest on or before it);
// when that passes the other end, the range becomes the chosen day alone.
void Window_main::MoveReportEnd(bool firstDay, const Date& chosen, const QString& assertLocation)
{
    const QString found = recordedDay(firstDay ? Find::OnOrAfter : Find::OnOrBefore, chosen);
    if (found.isEmpty()) {
        tell(QStringLiteral("There is no data to review if you set the date to ") + chosen.ShortDate() +
             QStringLiteral("."));
        return;
    }
    Date moved = chosen;
    takeFound(found, moved, assertLocation);
    const bool passes =
        firstDay ? dayText(moved) > dayText(reportDateEnd) : dayText(moved) < dayText(reportDateStart);
    if (passes) {
        if (recordedDay(Find::Itself, chosen).isEmpty()) {
            tell(kUnavailable);
            return;
        }
        moved = chosen;
        if (firstDay) {
            SubBar->setToDateText(chosen.LongDate());
            reportDateEnd = chosen;
        } else {
            SubBar->setFromDateText(chosen.LongDate());
            reportDateStart = chosen;
        }
    } else if (!sameDay(moved, chosen)) {
        tell(kUnavailable);
    }
    if (firstDay) {
        SubBar->setFromDateText(moved.LongDate());
        reportDateStart = moved;
        Report(moved, reportDateEnd, false);
    } else {
        EndReportRange(moved);
    }
}

// ---- To group -------------------------------------------------------------------------------

void Window_main::SubBar_ToGoBack()
{
    Date last = reportDateEnd;
    const QString found = recordedDay(Find::Before, last);
    if (found.isEmpty()) {
        tell(kFirstRecord);
        return;
    }
    takeFound(found, last, QStringLiteral("Window_main.SubBar.ToGoBack"));
    if (dayText(last) < dayText(reportDateStart)) {
        tell(kLeftFirst);
        return;
    }
    EndReportRange(last);
}

void Window_main::SubBar_ToGoNext()
{
    if (dayText(reportDateEnd) < dayText(reportDateStart))
        return;
    Date last = reportDateEnd;
    const QString found = recordedDay(Find::After, last);
    if (found.isEmpty()) {
        tell(kLastRecord);
        return;
    }
    takeFound(found, last);
    EndReportRange(last);
}

void Window_main::SubBar_ToSelectDate()
{
    // The calendar opens on the range's last day, so that cancelling it changes nothing.
    App::ActiveChangeException = true;
    const Date chosen = GlobalFunctions::GetDateFromCalendar(reportDateEnd, this);
    App::ActiveChangeException = false;
    if (sameDay(chosen, reportDateEnd))
        return;
    MoveReportEnd(false, chosen, QStringLiteral("Window_main.SubBar.ToSelectDate"));
}

void Window_main::SubBar_ToGoToday()
{
    const Date today;
    if (sameDay(reportDateEnd, today))
        return;
    MoveReportEnd(false, today, QStringLiteral("Window_main.SubBar.ToGoToday"));
}

void Window_main::EndReportRange(const Date& last)
{
    d = last;
    SubBar->setToDateText(last.LongDate());
    reportDateEnd = last;
    Report(reportDateStart, last, false);
}
