// The date groups of the sub-toolbar: moving the shown day on the record pages, and the first
// and last day of the report range on the report page.
#include "app/Window_main.h"

#include "app/App.h"
#include "controls/GlobalFunctionsCalendar.h"
#include "controls/SubToolbar.h"
#include "modules/ModController.h"
#include "platform/BusyWork.h"
#include "platform/Dialogs.h"
#include "record/MerDate.h"
#include "support/GlobalFunctions.h"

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

// The recorded day of the form relative to the reference day, looked for by the move of the
// place behind the busy window (a diary that another program holds keeps the read waiting); when
// there is none the user is told, once (MerDate::FindRecordedDay).
std::optional<Date> recordedDay(Find form, const Date& reference, const QString& place, const QString& none)
{
    static const QString conditions[] = {QStringLiteral("DatMerrowin <= ?"), QStringLiteral("DatMerrowin < ?"),
                                         QStringLiteral("DatMerrowin >= ?"), QStringLiteral("DatMerrowin > ?"),
                                         QStringLiteral("DatMerrowin = ?")};
    const bool back = form == Find::OnOrBefore || form == Find::Before;
    std::optional<SqlHelpers::ReadAnswer<std::optional<Date>>> found;
    BusyWork::run(
        QStringLiteral("Merrowin is preparing the report."),
        [&] {
            found =
                MerDate::FindRecordedDay(conditions[int(form)], {GlobalFunctions::SQLDateStr(reference)},
                                         back ? MerDate::Order::Descending : MerDate::Order::Ascending, place, none);
        },
        Window_main::existing());
    // A diary that could not be read has been told: it has no day to move to.
    if (!found || !found->ok())
        return std::nullopt;
    return found->value();
}

// The place of a report-page move, named after its handler.
QString movePlace(const char* handler)
{
    return QStringLiteral("Window_main.SubBar.") + QLatin1String(handler);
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

void tell(const QString& text)
{
    Dialogs::message(text);
}

// Moves the day to the recorded day of the form relative to it; false, after telling the user,
// when there is none.
bool moveToRecorded(Find form, Date& day, const QString& place, const QString& none)
{
    const std::optional<Date> found = recordedDay(form, day, place, none);
    if (!found)
        return false;
    day = *found;
    return true;
}

} // namespace

// ---- From group -----------------------------------------------------------------------------

// The page for the From group: the notes page counts as the core data page.
int Window_main::RecordPage() const
{
    const int page = MerPanel->currentIndex();
    return page == 5 ? 0 : page;
}

// The calendar, as a sheet on the window, opened on the day.
Date Window_main::PickDay(const Date& start)
{
    App::ActiveChangeException = true;
    const Date chosen = GlobalFunctions::GetDateFromCalendar(start, this);
    App::ActiveChangeException = false;
    return chosen;
}

// A record page moves to the day: the core data and notes pages show it, the modules page
// shows it in its grids.
void Window_main::ShowRecordDay(int page, const Date& day)
{
    d = day;
    editDate = day;
    SubBar->setFromDateText(day.LongDate());
    if (page == 0)
        LoadDateForDay(d);
    else if (ModCtrl)
        ModCtrl->ShowDay();
}

void Window_main::SubBar_FromGoBack()
{
    const int page = RecordPage();
    if (page == 0 || page == 1) {
        const Date day = dayStep(editDate, -1);
        if (!IsContinue())
            return;
        ShowRecordDay(page, day);
        return;
    }
    if (page != 2)
        return;
    Date first = dayStep(reportDateStart, -1);
    if (moveToRecorded(Find::OnOrBefore, first, movePlace("FromGoBack"), kFirstRecord))
        StartReportRange(first);
}

void Window_main::SubBar_FromGoNext()
{
    const int page = RecordPage();
    if (page == 0 || page == 1) {
        const Date day = dayStep(editDate, 1);
        if (dayText(day) > dayText(Date())) {
            tell(kFuture);
            return;
        }
        if (!IsContinue())
            return;
        ShowRecordDay(page, day);
        return;
    }
    if (page != 2)
        return;
    Date first = dayStep(reportDateStart, 1);
    if (dayText(first) > dayText(reportDateEnd)) {
        tell(kRightFirst);
        return;
    }
    if (!moveToRecorded(Find::OnOrAfter, first, movePlace("FromGoNext"), kLastRecord))
        return;
    if (dayText(first) > dayText(reportDateEnd)) {
        tell(kRightFirst);
        return;
    }
    StartReportRange(first);
}

void Window_main::SubBar_FromSelectDate()
{
    const int page = RecordPage();
    if (page == 0 || page == 1) {
        const Date chosen = PickDay(d);
        if (sameDay(chosen, d))
            return;
        if (!IsContinue())
            return;
        if (dayText(chosen) > dayText(Date())) {
            tell(kFuture);
            return;
        }
        ShowRecordDay(page, chosen);
        return;
    }
    if (page != 2)
        return;
    const Date chosen = PickDay(reportDateStart);
    if (sameDay(chosen, reportDateStart))
        return;
    if (!IsContinue())
        return;
    MoveReportEnd(true, chosen, movePlace("FromSelectDate"));
}

void Window_main::SubBar_FromGoToday()
{
    const int page = RecordPage();
    const Date today;
    if (page == 0 || page == 1) {
        if (sameDay(d, today))
            return;
        if (!IsContinue())
            return;
        ShowRecordDay(page, today);
        return;
    }
    if (page != 2)
        return;
    if (sameDay(reportDateStart, today))
        return;
    if (!IsContinue())
        return;
    MoveReportEnd(true, today, movePlace("FromGoToday"));
}

// One end of the report range moves to the recorded day nearest the chosen one on its side
// (the first day to the earliest on or after it, the last day to the latest on or before it);
// when that passes the other end, the range becomes the chosen day alone.
void Window_main::MoveReportEnd(bool firstDay, const Date& chosen, const QString& place)
{
    Date moved = chosen;
    if (!moveToRecorded(firstDay ? Find::OnOrAfter : Find::OnOrBefore, moved, place,
                        QStringLiteral("There is no data to review if you set the date to ") + chosen.ShortDate() +
                            QStringLiteral(".")))
        return;
    const bool passes = firstDay ? dayText(moved) > dayText(reportDateEnd) : dayText(moved) < dayText(reportDateStart);
    if (passes) {
        if (!recordedDay(Find::Itself, chosen, place, kUnavailable))
            return;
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
    if (firstDay)
        StartReportRange(moved);
    else
        EndReportRange(moved);
}

// ---- To group -------------------------------------------------------------------------------

void Window_main::SubBar_ToGoBack()
{
    Date last = reportDateEnd;
    if (!moveToRecorded(Find::Before, last, movePlace("ToGoBack"), kFirstRecord))
        return;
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
    if (moveToRecorded(Find::After, last, movePlace("ToGoNext"), kLastRecord))
        EndReportRange(last);
}

void Window_main::SubBar_ToSelectDate()
{
    // The calendar opens on the range's last day, so that cancelling it changes nothing.
    const Date chosen = PickDay(reportDateEnd);
    if (sameDay(chosen, reportDateEnd))
        return;
    MoveReportEnd(false, chosen, movePlace("ToSelectDate"));
}

void Window_main::SubBar_ToGoToday()
{
    const Date today;
    if (sameDay(reportDateEnd, today))
        return;
    MoveReportEnd(false, today, movePlace("ToGoToday"));
}

// A report that could not be made (told) leaves the range, the shown day and the captions as they
// were, as the page is.
void Window_main::StartReportRange(const Date& first)
{
    const QString keptText = SubBar->FromDateText();
    const Date keptStart = reportDateStart;
    const Date keptDay = d;
    SubBar->setFromDateText(first.LongDate());
    reportDateStart = first;
    if (Report(first, reportDateEnd, false))
        return;
    SubBar->setFromDateText(keptText);
    reportDateStart = keptStart;
    d = keptDay;
}

void Window_main::EndReportRange(const Date& last)
{
    const QString keptText = SubBar->ToDateText();
    const Date keptEnd = reportDateEnd;
    const Date keptDay = d;
    d = last;
    SubBar->setToDateText(last.LongDate());
    reportDateEnd = last;
    if (Report(reportDateStart, last, false))
        return;
    SubBar->setToDateText(keptText);
    reportDateEnd = keptEnd;
    d = keptDay;
}
