// The charts window's range: the date rules of the views, the free-range date controls and the
// range navigation bar.
#include "charts/Window_charts.h"

#include "app/Window_main.h"
#include "charts/ChartDateRules.h"
#include "charts/ChartsShared.h"
#include "controls/GlobalFunctionsCalendar.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "platform/Dialogs.h"
#include "record/MerDate.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"

#include <QFileInfo>
#include <QLabel>
#include <QMutexLocker>
#include <QToolButton>
#include <climits>

namespace {

const QString kColumn = QStringLiteral("DatMerrowin");
const QString kLatest = QStringLiteral("SELECT DatMerrowin FROM Merdate ORDER BY DatMerrowin DESC LIMIT 1");
const QString kEarliest = QStringLiteral("SELECT DatMerrowin FROM Merdate ORDER BY DatMerrowin ASC LIMIT 1");
const QString kOnOrBefore =
    QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin <= ? ORDER BY DatMerrowin DESC LIMIT 1");
const QString kOnOrAfter =
    QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin >= ? ORDER BY DatMerrowin ASC LIMIT 1");
const QString kOnDay = QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin = ?");
const QString kBetweenCount =
    QStringLiteral("SELECT COUNT(*) AS RangeCount FROM Merdate WHERE DatMerrowin > ? AND DatMerrowin < ?");
const QString kBetweenAscending =
    QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin > ? AND DatMerrowin < ? "
                   "ORDER BY DatMerrowin ASC LIMIT ?");
const QString kBetweenDescending =
    QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin > ? AND DatMerrowin < ? "
                   "ORDER BY DatMerrowin DESC LIMIT ?");
const QString kRangeCount =
    QStringLiteral("SELECT COUNT(*) AS RangeCount FROM Merdate WHERE DatMerrowin >= ? AND DatMerrowin <= ?");
const QString kBefore =
    QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin < ? ORDER BY DatMerrowin DESC LIMIT ?");

const QString kParseFailed = QStringLiteral("Failed to parse date.");
const QString kFirstRecord = QStringLiteral("You are already viewing the first record.");
const QString kLastRecord = QStringLiteral("You are already viewing the last record.");
const QString kNoDataToReview = QStringLiteral("There is no data to review for the date you selected.");
const QString kUnavailable = QStringLiteral("Data for the date you selected is unavailable.");

QString day(const Date& date)
{
    return GlobalFunctions::SQLDateStr(date);
}

QString first(const QString& sql, const QVariantList& values = {})
{
    return MerDate::SqlFirstItemvalue(sql, values, kColumn, -1);
}

// Sets the date's day from a found day text; reports a text that does not parse.
bool take(const QString& text, Date& date, const QString& location)
{
    if (KestrinShared::ParseDateExt(text, date, QStringLiteral("-")))
        return true;
    KestrinAssert::LogAndAssert(false, location, QString(), kParseFailed, false);
    return false;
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

void Window_charts::InitEndDate()
{
    if (FirstTimeShowed)
        if (Window_main* main = Window_main::existing())
            EndDate = main->d;
    FirstTimeShowed = false;
    const int view = ChartsShared::PopupChartsType;
    if (view >= 2 && view <= 4) {
        EndDate = ChartDateRules::EndForView(view, EndDate);
    } else if (view == 5) {
        const QString latest = first(kLatest);
        if (latest.isEmpty()) {
            Dialogs::message(QStringLiteral("No data found."));
        } else {
            Date parsed = EndDate;
            if (take(latest, parsed, QStringLiteral("Window_charts.InitEndDate")))
                EndDate = parsed;
        }
    }
    showEnd();
    BbtEnd->setText(EndDate.LongDate());
}

void Window_charts::InitStartDate()
{
    const QString location = QStringLiteral("Window_charts.InitStartDate");
    StartDate = EndDate;
    try {
        if (!QFileInfo::exists(GlobalFunctions::DatabaseFilePath())) {
            showStart();
            BbtStart->setText(StartDate.LongDate());
            KestrinAssert::Assert(false, location, QString(), QStringLiteral("Database file couldn't be found."),
                                  false);
            return;
        }
        const int view = ChartsShared::PopupChartsType;
        if (view == 6) {
            MerDatabase* db = GlobalFunctions::db.get();
            std::unique_ptr<RecordSet> rs;
            bool connected = false;
            if (db) {
                QMutexLocker<QRecursiveMutex> lock(&db->accessMutex());
                connected = db->Connect();
                if (connected) {
                    rs = db->SQLSelect(kBefore, {day(EndDate), MostDaysShowed - 1});
                    db->Close();
                }
            }
            if (!connected) {
                showStart();
                KestrinAssert::Assert(false, location, QString(), QStringLiteral("Database couldn't be connected."),
                                      false);
                return;
            }
            // The last row holds the earliest of the days returned.
            QString earliest;
            for (; rs && !rs->IsEOF(); rs->MoveNext())
                earliest = rs->Field(kColumn).StringValue();
            if (!earliest.isEmpty())
                KestrinShared::ParseDateExt(earliest, StartDate, QStringLiteral("-"));
            showStart();
            return;
        }
        if (view == 5) {
            const QString earliest = first(kEarliest);
            if (earliest.isEmpty()) {
                Dialogs::message(QStringLiteral("No data found."));
            } else {
                Date parsed = StartDate;
                if (take(earliest, parsed, location))
                    StartDate = parsed;
            }
        } else {
            StartDate = ChartDateRules::StartForEnd(view, EndDate);
        }
        BbtStart->setText(StartDate.LongDate());
    } catch (...) {
        KestrinAssert::LogAndAssert(false, location, QString(), QStringLiteral("Unknown Error Occurred"), false);
    }
}

void Window_charts::FindStart()
{
    ChartDateRules::FindStart(ChartsShared::PopupChartsType, StartDate, EndDate);
}

void Window_charts::FindEnd()
{
    ChartDateRules::FindEnd(ChartsShared::PopupChartsType, StartDate, EndDate);
}

qint32 Window_charts::GetRecordCount()
{
    return MerDate::SqlFirstItemvalue(kRangeCount, {day(StartDate), day(EndDate)}, QStringLiteral("RangeCount"), -1)
        .toInt();
}

void Window_charts::ResetEndDate()
{
    pullIn(true);
}

void Window_charts::ResetStartDate()
{
    pullIn(false);
}

void Window_charts::pullIn(bool end)
{
    const QVariantList ends{day(StartDate), day(EndDate)};
    const int count = MerDate::SqlFirstItemvalue(kBetweenCount, ends, QStringLiteral("RangeCount"), -1).toInt();
    if (count <= MostDaysShowed - 2)
        return;
    // The (MostDaysShowed - 1)-th recorded day from the end that stays.
    const int limit = MostDaysShowed - 1;
    const QString found = MerDate::SqlFirstItemvalue(end ? kBetweenAscending : kBetweenDescending,
                                                     ends + QVariantList{limit}, kColumn, limit > 0 ? limit : INT_MAX);
    if (found.isEmpty())
        return;
    Date moved;
    if (!take(found, moved,
              end ? QStringLiteral("Window_charts.ResetEndDate") : QStringLiteral("Window_charts.ResetStartDate")))
        return;
    if (end) {
        EndDate = moved;
        showEnd();
    } else {
        StartDate = moved;
        showStart();
    }
}

// ---- Free-range date controls -------------------------------------------------------------

void Window_charts::stepAway(bool endRow, const QString& location)
{
    Date work = ChartDateRules::AddDays(endRow ? EndDate : StartDate, endRow ? 1 : -1);
    const QString found = first(endRow ? kOnOrAfter : kOnOrBefore, {day(work)});
    if (found.isEmpty()) {
        Dialogs::message(endRow ? kLastRecord : kFirstRecord);
        return;
    }
    take(found, work, location);
    if (endRow) {
        EndDate = work;
        showEnd();
    } else {
        StartDate = work;
        showStart();
    }
    pullIn(!endRow);
    LoadCharts();
}

bool Window_charts::ArrBack_MouseDown(int, int)
{
    stepAway(false, QStringLiteral("Window_charts.ArrBack.MouseDown"));
    return false;
}

bool Window_charts::ArrForward_MouseDown(int, int)
{
    const QString rightFirst = QStringLiteral(
        "You have reached the last day in the date range you set. Please change the date on the right first.");
    Date work = ChartDateRules::AddDays(StartDate, 1);
    if (day(work) > day(EndDate)) {
        Dialogs::message(rightFirst);
        return false;
    }
    const QString found = first(kOnOrAfter, {day(work)});
    if (found.isEmpty()) {
        Dialogs::message(kLastRecord);
        return false;
    }
    take(found, work, QStringLiteral("Window_charts.ArrForward.MouseDown"));
    if (day(work) > day(EndDate)) {
        Dialogs::message(rightFirst);
        return false;
    }
    StartDate = work;
    showStart();
    LoadCharts();
    return false;
}

bool Window_charts::ArrBackED_MouseDown(int, int)
{
    Date work = ChartDateRules::AddDays(EndDate, -1);
    const QString found = first(kOnOrBefore, {day(work)});
    if (found.isEmpty()) {
        Dialogs::message(kFirstRecord);
        return false;
    }
    take(found, work, QStringLiteral("Window_charts.ArrBackED.MouseDown"));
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
    stepAway(true, QStringLiteral("Window_charts.ArrForwardED.MouseDown"));
    return false;
}

void Window_charts::moveFreeEnd(bool endRow, const Date& asked, bool fromCalendar, const QString& location)
{
    const Date& row = endRow ? EndDate : StartDate;
    const bool same = fromCalendar ? ChartDateRules::SameDay(asked, row) : day(asked) == day(row);
    if (same)
        return;
    const QString askedDay = day(asked);
    // The end row looks back from the asked-for day, the start row forward.
    const QString found = first(endRow ? kOnOrBefore : kOnOrAfter, {askedDay});
    if (found.isEmpty()) {
        Dialogs::message(kNoDataToReview);
        return;
    }
    Date work = asked;
    take(found, work, location);
    const bool beyond = endRow ? day(work) < day(StartDate) : day(work) > day(EndDate);
    if (beyond) {
        // No recorded day between the other end and the asked-for day: the range collapses onto
        // the asked-for day when it is a recorded day.
        work = asked;
        if (first(kOnDay, {askedDay}).isEmpty()) {
            Dialogs::message(kUnavailable);
            return;
        }
        if (endRow) {
            StartDate = work;
            showStart();
        } else {
            EndDate = work;
            showEnd();
        }
    }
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

void Window_charts::PbnCalendar_Action()
{
    moveFreeEnd(false, GlobalFunctions::GetDateFromCalendar(StartDate, this), true,
                QStringLiteral("Window_charts.PbnCalendar.Action"));
}

void Window_charts::PbnToday_Action()
{
    moveFreeEnd(false, Date(), false, QStringLiteral("Window_charts.PbnToday.Action"));
}

void Window_charts::PushButtonED_Action()
{
    moveFreeEnd(true, GlobalFunctions::GetDateFromCalendar(EndDate, this), true,
                QStringLiteral("Window_charts.PushButtonED.Action"));
}

void Window_charts::PushTodayED_Action()
{
    moveFreeEnd(true, Date(), false, QStringLiteral("Window_charts.PushTodayED.Action"));
}

// ---- Range navigation bar -----------------------------------------------------------------

void Window_charts::navigate(Move move)
{
    const int view = ChartsShared::PopupChartsType;
    if (view < 0 || view > 5)
        return;
    const Date keptStart = StartDate;
    const Date keptEnd = EndDate;
    const auto refuse = [&](const QString& message) {
        StartDate = keptStart;
        EndDate = keptEnd;
        if (!message.isEmpty())
            Dialogs::message(message);
    };
    static const char* const locations[] = {"Window_charts.BbtFirst.Action", "Window_charts.BbtBack.Action",
                                            "Window_charts.BbtStart.Action", "Window_charts.BbtEnd.Action",
                                            "Window_charts.BbtFore.Action",  "Window_charts.BbtLast.Action"};
    const QString location = QString::fromLatin1(locations[int(move)]);
    // The earliest or latest recorded day into `date`; false (after the refusal) when there is none.
    const auto lookUp = [&](bool latest, Date& date) {
        const QString found = first(latest ? kLatest : kEarliest);
        if (found.isEmpty()) {
            refuse(latest ? kLastRecord : kFirstRecord);
            return false;
        }
        if (!take(found, date, location)) {
            refuse(QString());
            return false;
        }
        return true;
    };

    const bool towardsStart = move == Move::First || move == Move::Back || move == Move::Start;
    const bool viewFive = view == 5;
    if (move == Move::First || (viewFive && towardsStart)) {
        if (!lookUp(false, StartDate))
            return;
        FindStart();
        if (ChartDateRules::SameDay(StartDate, keptStart))
            return refuse(kFirstRecord);
    } else if (move == Move::Last || viewFive) {
        if (!lookUp(true, EndDate))
            return;
        FindEnd();
        if (ChartDateRules::SameDay(EndDate, keptEnd))
            return refuse(kLastRecord);
    } else if (move == Move::Back) {
        ChartDateRules::StepBack(view, StartDate, EndDate);
    } else if (move == Move::Fore) {
        ChartDateRules::StepForward(view, StartDate, EndDate);
    } else if (move == Move::Start) {
        StartDate = GlobalFunctions::GetDateFromCalendar(keptStart, this);
        FindStart();
        if (ChartDateRules::SameDay(StartDate, keptStart))
            return refuse(QString());
    } else {
        EndDate = GlobalFunctions::GetDateFromCalendar(keptEnd, this);
        FindEnd();
        if (ChartDateRules::SameDay(EndDate, keptEnd))
            return refuse(QString());
    }

    if (GetRecordCount() < 1) {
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
