// The charts window's range: the date rules of the views, the free-range date controls and the
// range navigation bar.
#include "charts/Window_charts.h"

#include "app/Window_main.h"
#include "charts/ChartDateRules.h"
#include "charts/ChartsShared.h"
#include "controls/GlobalFunctionsCalendar.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "platform/BusyWork.h"
#include "platform/Dialogs.h"
#include "record/MerDate.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/StoredDay.h"

#include <optional>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>

namespace {

// The conditions of the recorded days looked for, on DatMerrowin.
const QString kOnOrBefore = QStringLiteral("DatMerrowin <= ?");
// The conditions take their days as bound text from day(). This one and kOnOrBefore include the
// given day, so a caller that wants a neighbour of a day has to pass the day beside it.
const QString kOnOrAfter = QStringLiteral("DatMerrowin >= ?");
const QString kOnDay = QStringLiteral("DatMerrowin = ?");
// Both ends are left out, so pullIn counts just the days lying inside the range, not the start or
// the end.
const QString kBetween = QStringLiteral("DatMerrowin > ? AND DatMerrowin < ?");
const QString kBefore = QStringLiteral("DatMerrowin < ?");
// Ends in an open AND on purpose: GetRecordCount appends the StoredDay condition, and without it
// the statement is incomplete.
const QString kRangeCount = QStringLiteral("SELECT COUNT(*) AS RangeCount FROM Merdate WHERE DatMerrowin >= ? AND "
                                           "DatMerrowin <= ? AND ");

const QString kFirstRecord = QStringLiteral("You are already viewing the first record.");
const QString kLastRecord = QStringLiteral("You are already viewing the last record.");
const QString kNoDataToReview = QStringLiteral("There is no data to review for the date you selected.");
const QString kUnavailable = QStringLiteral("Data for the date you selected is unavailable.");

// Gives a day as the text used both for the bound values and for the < and > comparisons between
// days in this code. Those comparisons hold just as long as the text order of this form is the
// date order.
QString day(const Date& date)
{
    return GlobalFunctions::SQLDateStr(date);
}

// The place of an action of the user: the window, the control and the event.
QString actionPlace(const char* control, const char* event)
{
    return QStringLiteral("Window_charts.") + QLatin1String(control) + QLatin1Char('.') + QLatin1String(event);
}

} // namespace

void Window_charts::showStart()
{
    SttStartDate->setText(StartDate.LongDate());
}

void Window_charts::showEnd()
{
    SttEndDate->setText(EndDate.LongDate());
}

// Finds the first day matching `where`, from the newest when `latest` is set, else from the
// oldest. An empty result stands both for a failed read and for no matching day; just the failed
// read sets m_unread, so callers that must tell them apart look there. `none` is handed on as the
// text for finding nothing.
std::optional<Date> Window_charts::recordedDay(bool latest, const QString& where, const QVariantList& values,
                                               const QString& place, const QString& none)
{
    std::optional<SqlHelpers::ReadAnswer<std::optional<Date>>> found;
    readBehindBusyWindow([&] {
        found = MerDate::FindRecordedDay(where, values, latest ? MerDate::Order::Descending : MerDate::Order::Ascending,
                                         place, none);
    });
    // The outer optional is still empty if the read never ran, which counts as a failed read too.
    if (!found || !found->ok()) {
        m_unread = true;
        return std::nullopt;
    }
    return found->value();
}

// The callers' lambdas write to their locals by reference and the results are used right after
// this call, so it must not return before `read` has finished.
void Window_charts::readBehindBusyWindow(const std::function<void()>& read)
{
    BusyWork::run(QStringLiteral("Merrowin is preparing the charts."), read, this);
}

// Takes a snapshot of the view, the range and five control texts for putBackShown. The texts are
// read back there by index, so their order here must stay the same as there.
void Window_charts::keepShown()
{
    m_shown = Shown{ChartsShared::PopupChartsType,
                    StartDate,
                    EndDate,
                    {SttStartDate->text(), SttEndDate->text(), BbtStart->text(), BbtEnd->text(), SttStatus->text()}};
}

// Returns the window to the last snapshot, or does nothing when none was taken. The texts are
// restored as they were instead of being rebuilt from the dates, because they need not match them:
// InitStartDate, for one, leaves BbtStart alone in view 6.
void Window_charts::putBackShown()
{
    if (!m_shown)
        return;
    ChartsShared::PopupChartsType = m_shown->view;
    StartDate = m_shown->start;
    EndDate = m_shown->end;
    SttStartDate->setText(m_shown->texts.at(0));
    SttEndDate->setText(m_shown->texts.at(1));
    BbtStart->setText(m_shown->texts.at(2));
    BbtEnd->setText(m_shown->texts.at(3));
    SttStatus->setText(m_shown->texts.at(4));
    // The mode and title are set last, when the view, dates and texts are all back in place.
    SetMode();
    SetTitle();
}

// Settles the end of the range for the current view. Call it before InitStartDate, which works the
// start out from EndDate.
void Window_charts::InitEndDate()
{
    // Just the first call takes the main window's day; later calls go on from the EndDate already
    // there. The flag is cleared even when no main window exists.
    if (FirstTimeShowed)
        if (Window_main* main = Window_main::existing())
            EndDate = main->d;
    FirstTimeShowed = false;
    const int view = ChartsShared::PopupChartsType;
    // Views 2 to 4 get their end from the date rules and view 5 ends on the latest recorded day.
    // Any other view, and view 5 when no day is found, keeps EndDate as it is.
    if (view >= 2 && view <= 4) {
        EndDate = ChartDateRules::EndForView(view, EndDate);
    } else if (view == 5) {
        if (const std::optional<Date> last = recordedDay(
                true, QString(), {}, QStringLiteral("Window_charts.InitEndDate"), QStringLiteral("No data found.")))
            EndDate = *last;
    }
    showEnd();
    BbtEnd->setText(EndDate.LongDate());
}

// Works out StartDate from EndDate: by counting recorded days in view 6, by the earliest recorded
// day in view 5, and by the date rules in the other views. View 6 shows the result in
// SttStartDate, the others in BbtStart.
void Window_charts::InitStartDate()
{
    const QString location = QStringLiteral("Window_charts.InitStartDate");
    // The fallback for the paths below that find no day or cannot read: the range is then the end
    // day alone.
    StartDate = EndDate;
    try {
        // Checked before any query, so that a missing file is reported as such in each view,
        // including those that need no read to find their start.
        if (!QFileInfo::exists(GlobalFunctions::DatabaseFilePath())) {
            showStart();
            BbtStart->setText(StartDate.LongDate());
            // A diary moved or removed while the program runs is told as every read it refuses.
            SqlHelpers::ShowUnread({SqlDatabase::CantOpenErrorCode, QStringLiteral("Database file couldn't be found.")},
                                   location, QStringLiteral("The charts could not be shown"));
            return;
        }
        const int view = ChartsShared::PopupChartsType;
        if (view == 6) {
            // The earliest of the (MostDaysShowed - 1) recorded days before the end; every one
            // of them while the window has not yet counted the days it can show.
            bool connected = false;
            // The read is asked to be quiet and hands its failure back here, to be reported once
            // the busy window's call has returned.
            SqlHelpers::Failure failure;
            QList<Date> before;
            readBehindBusyWindow([&] {
                before = MerDate::RecordedDays(kBefore, {day(EndDate)}, MerDate::Order::Descending, MostDaysShowed - 1,
                                               {.connected = &connected, .quiet = true, .failure = &failure});
            });
            if (!connected) {
                m_unread = true;
                showStart();
                // Another program's hold, a moved or damaged diary: in plain words; anything else
                // is a fault of the program.
                SqlHelpers::ShowFailedReadAssert(failure, location, QString(),
                                                 QStringLiteral("Database couldn't be connected."),
                                                 QStringLiteral("The charts could not be shown"));
                return;
            }
            // The days come newest first, so the last one is the earliest. With MostDaysShowed at
            // 31, up to 30 days before the end are read, which with the end day makes 31.
            if (!before.isEmpty())
                StartDate = before.last();
            showStart();
            return;
        }
        if (view == 5) {
            if (const std::optional<Date> first =
                    recordedDay(false, QString(), {}, location, QStringLiteral("No data found.")))
                StartDate = *first;
        } else {
            StartDate = ChartDateRules::StartForEnd(view, EndDate);
        }
        BbtStart->setText(StartDate.LongDate());
    } catch (...) {
        // An exception is logged instead of leaving the method; StartDate keeps whatever it held
        // by then, at least the end day.
        KestrinAssert::LogAndAssert(false, location, QString(), QStringLiteral("Unknown Error Occurred"), false);
    }
}

// navigate calls this after putting a new day into StartDate, and FindEnd after a new EndDate, so
// that the rules of the view can settle the range around that day.
void Window_charts::FindStart()
{
    ChartDateRules::FindStart(ChartsShared::PopupChartsType, StartDate, EndDate);
}

void Window_charts::FindEnd()
{
    ChartDateRules::FindEnd(ChartsShared::PopupChartsType, StartDate, EndDate);
}

// Counts the records from StartDate to EndDate, both included. A failed read comes back as a
// failure and not as 0, so callers must test ok() before they take the count for an empty range.
SqlHelpers::ReadAnswer<qint32> Window_charts::GetRecordCount(const QString& place)
{
    std::optional<SqlHelpers::ReadAnswer<QString>> count;
    readBehindBusyWindow([&] {
        count = MerDate::SqlFirstItemvalue(kRangeCount + StoredDay::SqlCondition(QStringLiteral("DatMerrowin")),
                                           {day(StartDate), day(EndDate)}, QStringLiteral("RangeCount"), -1, {}, place);
    });
    // Nothing was read at all, so there are no failure details to pass on.
    if (!count)
        return SqlHelpers::ReadAnswer<qint32>::Failed({});
    if (!count->ok())
        return SqlHelpers::ReadAnswer<qint32>::Failed(count->failure());
    return SqlHelpers::ReadAnswer<qint32>::Of(count->value().toInt());
}

// Shortens an overlong range by moving its end; the start stays.
void Window_charts::ResetEndDate()
{
    pullIn(true);
}

// Shortens an overlong range by moving its start; the end stays.
void Window_charts::ResetStartDate()
{
    pullIn(false);
}

void Window_charts::pullIn(bool end)
{
    // With (MostDaysShowed - 1) recorded days or more between the two ends, the moving end comes
    // to the (MostDaysShowed - 1)-th of them from the end that stays.
    const int limit = MostDaysShowed - 1;
    // No usable limit, as when the window has not yet counted the days it can show: the range
    // stays as it is.
    if (limit < 1)
        return;
    bool read = false;
    QList<Date> between;
    // The days are read outwards from the end that stays, so the last one read is where the moving
    // end goes. With MostDaysShowed at 5, the limit is 4: for a range from the 1st to the 10th
    // with each day recorded, a moving end reads the 2nd to the 5th and stops on the 5th, leaving
    // five days.
    readBehindBusyWindow([&] {
        between = MerDate::RecordedDays(
            kBetween, {day(StartDate), day(EndDate)}, end ? MerDate::Order::Ascending : MerDate::Order::Descending,
            limit, {.connected = &read},
            end ? QStringLiteral("Window_charts.ResetEndDate") : QStringLiteral("Window_charts.ResetStartDate"));
    });
    if (!read)
        m_unread = true;
    // Fewer days than the limit lie inside, so the range already fits. From the 1st to the 5th
    // just three lie between, and nothing moves. A failed read that returned no days ends here as
    // well.
    if (between.size() < limit)
        return;
    const Date moved = between.last();
    if (end) {
        EndDate = moved;
        showEnd();
    } else {
        StartDate = moved;
        showStart();
    }
}

// ---- Free-range date controls -------------------------------------------------------------

void Window_charts::stepAway(bool endRow)
{
    // Lives until the method returns, so the search, the shortening and the loading of the charts
    // all fall within one action.
    const SqlHelpers::OneAction acting;
    // Starts one day beyond the current end, because the conditions include the given day and
    // would otherwise find the same day again.
    const Date from = ChartDateRules::AddDays(endRow ? EndDate : StartDate, endRow ? 1 : -1);
    const std::optional<Date> found =
        endRow ? recordedDay(false, kOnOrAfter, {day(from)}, actionPlace("ArrForwardED", "MouseDown"), kLastRecord)
               : recordedDay(true, kOnOrBefore, {day(from)}, actionPlace("ArrBack", "MouseDown"), kFirstRecord);
    if (!found)
        return;
    const Date work = *found;
    if (endRow) {
        EndDate = work;
        showEnd();
    } else {
        StartDate = work;
        showStart();
    }
    // The opposite end gives way when the range has grown too long, so the day just reached stays
    // in view.
    pullIn(!endRow);
    LoadCharts();
}

bool Window_charts::ArrBack_MouseDown(int, int)
{
    stepAway(false);
    return false;
}

// Moves the start one recorded day towards the end. This can only narrow the range, so unlike
// stepAway it needs no pullIn.
bool Window_charts::ArrForward_MouseDown(int, int)
{
    const QString rightFirst = QStringLiteral(
        "You have reached the last day in the date range you set. Please change the date on the right first.");
    const Date next = ChartDateRules::AddDays(StartDate, 1);
    // Start and end on the same day are refused here without a read.
    if (day(next) > day(EndDate)) {
        Dialogs::message(rightFirst);
        return false;
    }
    const SqlHelpers::OneAction acting;
    const std::optional<Date> found =
        recordedDay(false, kOnOrAfter, {day(next)}, actionPlace("ArrForward", "MouseDown"), kLastRecord);
    if (!found)
        return false;
    const Date work = *found;
    // The next recorded day may still lie past the end. With the range from the 3rd to the 5th and
    // records on the 3rd and 8th, the 4th passes the first test, but the 8th is found and refused,
    // leaving StartDate unchanged.
    if (day(work) > day(EndDate)) {
        Dialogs::message(rightFirst);
        return false;
    }
    StartDate = work;
    showStart();
    LoadCharts();
    return false;
}

// Moves the end one recorded day towards the start. The check against the start comes only after
// the read, so with no earlier record at all the user gets the first-record text instead of the
// range message.
bool Window_charts::ArrBackED_MouseDown(int, int)
{
    const SqlHelpers::OneAction acting;
    const std::optional<Date> found = recordedDay(true, kOnOrBefore, {day(ChartDateRules::AddDays(EndDate, -1))},
                                                  actionPlace("ArrBackED", "MouseDown"), kFirstRecord);
    if (!found)
        return false;
    const Date work = *found;
    if (day(work) < day(StartDate)) {
        Dialogs::message(QStringLiteral(
            "You have reached the last day in the date range you set. Please change the date on the left first."));
        return false;
    }
    EndDate = work;
    showEnd();
    LoadCharts();
    return false;
}

bool Window_charts::ArrForwardED_MouseDown(int, int)
{
    stepAway(true);
    return false;
}

// Moves one end of the free range to the asked-for day or the nearest recorded day on its inner
// side, then shortens the range from the other end if needed. Both dates stay untouched until the
// searches have succeeded, so each early return leaves the range as it was.
void Window_charts::moveFreeEnd(bool endRow, const Date& asked, bool fromCalendar)
{
    const Date& row = endRow ? EndDate : StartDate;
    const bool same = fromCalendar ? ChartDateRules::SameDay(asked, row) : day(asked) == day(row);
    if (same)
        return;
    const SqlHelpers::OneAction acting;
    const QString place = actionPlace(endRow ? (fromCalendar ? "PushButtonED" : "PushTodayED")
                                             : (fromCalendar ? "PbnCalendar" : "PbnToday"),
                                      "Action");
    const QString askedDay = day(asked);
    // The end row looks back from the asked-for day, the start row forward.
    const std::optional<Date> found = endRow ? recordedDay(true, kOnOrBefore, {askedDay}, place, kNoDataToReview)
                                             : recordedDay(false, kOnOrAfter, {askedDay}, place, kNoDataToReview);
    if (!found)
        return;
    Date work = *found;
    // The day found may lie past the other end. For the end row with the start on the 10th: asking
    // for a recorded 5th finds the 5th, and the range becomes that one day; asking for an
    // unrecorded 12th and finding the 8th fails the lookup below, and nothing changes.
    const bool beyond = endRow ? day(work) < day(StartDate) : day(work) > day(EndDate);
    if (beyond) {
        // No recorded day between the other end and the asked-for day: the range collapses onto
        // the asked-for day when it is a recorded day.
        work = asked;
        // Only whether the day exists matters here; the day returned is not used.
        if (!recordedDay(false, kOnDay, {askedDay}, place, kUnavailable))
            return;
        if (endRow) {
            StartDate = work;
            showStart();
        } else {
            EndDate = work;
            showEnd();
        }
    }
    // A nearby day is standing in for the one asked for, so the user is told before the range
    // moves: asked for the 12th with the 11th found, it goes on with the 11th. After a collapse
    // the two are equal and no message appears.
    if (day(work) != askedDay)
        Dialogs::message(kUnavailable);
    if (endRow) {
        EndDate = work;
        showEnd();
        ResetStartDate();
    } else {
        StartDate = work;
        showStart();
        ResetEndDate();
    }
    LoadCharts();
}

// Choosing the day already shown changes nothing, since moveFreeEnd returns at once for the same
// day.
void Window_charts::PbnCalendar_Action()
{
    moveFreeEnd(false, GlobalFunctions::GetDateFromCalendar(StartDate, this), true);
}

void Window_charts::PbnToday_Action()
{
    moveFreeEnd(false, Date(), false);
}

void Window_charts::PushButtonED_Action()
{
    moveFreeEnd(true, GlobalFunctions::GetDateFromCalendar(EndDate, this), true);
}

void Window_charts::PushTodayED_Action()
{
    moveFreeEnd(true, Date(), false);
}

// ---- Range navigation bar -----------------------------------------------------------------

void Window_charts::navigate(Move move)
{
    // The bar serves views 0 to 5 only; the free range of view 6 has its own controls.
    const int view = ChartsShared::PopupChartsType;
    if (view < 0 || view > 5)
        return;
    // Indexed by the value of `move`, so the names must stay in the order of the Move enumerators.
    static const char* const controls[] = {"BbtFirst", "BbtBack", "BbtStart", "BbtEnd", "BbtFore", "BbtLast"};
    const QString place = actionPlace(controls[int(move)], "Action");
    const SqlHelpers::OneAction acting;
    // The moves below work directly on the members, so the old range is kept for refuse to put
    // back.
    const Date keptStart = StartDate;
    const Date keptEnd = EndDate;
    // Restores the dates only. The bar's texts need no restoring, as they are not written until
    // the new range has been accepted. An empty message means the user has been told already or
    // needs no telling.
    const auto refuse = [&](const QString& message) {
        StartDate = keptStart;
        EndDate = keptEnd;
        if (!message.isEmpty())
            Dialogs::message(message);
    };
    // The earliest or latest recorded day into `date`; false (after the refusal, told) when there
    // is none.
    const auto lookUp = [&](bool last, Date& date) {
        const std::optional<Date> found = recordedDay(last, QString(), {}, place, last ? kLastRecord : kFirstRecord);
        if (!found) {
            refuse(QString());
            return false;
        }
        date = *found;
        return true;
    };

    const bool towardsStart = move == Move::First || move == Move::Back || move == Move::Start;
    // View 5 runs from the earliest to the latest recorded day, so it has nothing to step through:
    // Back and Start act there as First, Fore and End as Last.
    const bool viewFive = view == 5;
    if (move == Move::First || (viewFive && towardsStart)) {
        if (!lookUp(false, StartDate))
            return;
        FindStart();
        // The start is compared after FindStart has settled it, so landing in the period already
        // shown counts as no move.
        if (ChartDateRules::SameDay(StartDate, keptStart))
            return refuse(kFirstRecord);
    } else if (move == Move::Last || viewFive) {
        if (!lookUp(true, EndDate))
            return;
        FindEnd();
        if (ChartDateRules::SameDay(EndDate, keptEnd))
            return refuse(kLastRecord);
    } else if (move == Move::Back) {
        // Stepping does not look for records; an empty period is caught by the count below.
        ChartDateRules::StepBack(view, StartDate, EndDate);
    } else if (move == Move::Fore) {
        ChartDateRules::StepForward(view, StartDate, EndDate);
    } else if (move == Move::Start) {
        StartDate = GlobalFunctions::GetDateFromCalendar(keptStart, this);
        FindStart();
        // The calendar gave back a day that leads to the same start, so the move ends without a
        // message.
        if (ChartDateRules::SameDay(StartDate, keptStart))
            return refuse(QString());
    } else {
        EndDate = GlobalFunctions::GetDateFromCalendar(keptEnd, this);
        FindEnd();
        if (ChartDateRules::SameDay(EndDate, keptEnd))
            return refuse(QString());
    }

    // The new range is tested before any text or chart changes, which lets every refusal from here
    // on simply put the dates back.
    const SqlHelpers::ReadAnswer<qint32> count = GetRecordCount(place);
    // A count that could not be read has been told, and is no range without data.
    if (!count.ok())
        return refuse(QString());
    if (count.value() < 1) {
        // A diary that cannot be opened has been told, and is no range without data.
        if (SqlHelpers::ToldUnopened())
            return refuse(QString());
        switch (move) {
        case Move::First:
            return refuse(kFirstRecord);
        case Move::Last:
            return refuse(kLastRecord);
        case Move::Back:
        case Move::Fore:
            return refuse(QStringLiteral("Sorry, no data could be found in the range."));
        default:
            return refuse(
                QStringLiteral("You are already viewing the first record or no data could be found in the range."));
        }
    }
    // The range is accepted: the texts follow the dates first, then the charts are loaded for
    // them.
    BbtStart->setText(StartDate.LongDate());
    BbtEnd->setText(EndDate.LongDate());
    LoadCharts();
}

void Window_charts::BbtFirst_Action()
{
    navigate(Move::First);
}
void Window_charts::BbtBack_Action()
{
    navigate(Move::Back);
}
void Window_charts::BbtStart_Action()
{
    navigate(Move::Start);
}
void Window_charts::BbtEnd_Action()
{
    navigate(Move::End);
}
void Window_charts::BbtFore_Action()
{
    navigate(Move::Fore);
}
void Window_charts::BbtLast_Action()
{
    navigate(Move::Last);
}
