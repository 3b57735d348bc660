// The report page of the main window: the HTML report of a range of days and the hand-over of a
// range from the charts window.
#include "app/Window_main.h"

#include "app/App.h"
#include "controls/SubToolbar.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "database/SqlHelpers.h"
#include "modules/ModController.h"
#include "platform/BusyWork.h"
#include "platform/ConfinedWebView.h"
#include "platform/Dialogs.h"
#include "platform/FileWriting.h"
#include "platform/PrivateFiles.h"
#include "record/MerDate.h"
#include "report/DiaryReportHtml.h"
#include "report/ReportPanel.h"
#include "report/ReportShared.h"
#include "support/GlobalFunctions.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <memory>

namespace {

const QString kReportFileName = QStringLiteral("MerrowinReport.html");
const QString kPreparing = QStringLiteral("Merrowin is preparing the report.");
const QString kNotShown = QStringLiteral("The report could not be shown");

// A long report shows its first days at once and gets the rest part by part: a few screenfuls
// first, then parts that grow (the first ones do not hold up the viewer's first picture) up to
// a size small enough to make and add between two of the user's clicks.
constexpr qsizetype kFirstDays = 12;
constexpr qsizetype kDaysPerPart = 150;

// The end of the part of days that starts at `first`.
qsizetype partEnd(qsizetype first)
{
    return first + std::clamp(first, kFirstDays, kDaysPerPart);
}

// The number of parts after the days before `first`, of `days` in all.
int partsAfter(qsizetype first, qsizetype days)
{
    int parts = 0;
    for (; first < days; first = partEnd(first))
        ++parts;
    return parts;
}

// The element of `list` (in the form of merD) after its first `recorded` listed days.
qsizetype afterRecordedDays(const MerDate::DateList& list, qsizetype recorded)
{
    qsizetype i = 1;
    for (; i < list.size() && recorded > 0; ++i)
        recorded -= list.at(i).has_value();
    return i;
}

} // namespace

QString Window_main::WriteReportFile(const QString& html, QString* error)
{
    const QString folder = App::PrivateTempFolder();
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("No private folder could be made in ") + QDir::toNativeSeparators(QDir::tempPath());
        return {};
    }
    // Written whole beside its place, then put there in one step: the viewer never reads half a page.
    const QString temp = PrivateFiles::createTemporary(folder, kReportFileName, error);
    if (temp.isEmpty())
        return {};
    QFile file(temp);
    QString why;
    const bool written = file.open(QIODevice::WriteOnly) && FileWriting::writeAll(file, html.toUtf8(), &why);
    if (!written && why.isEmpty())
        why = file.errorString();
    file.close();
    const QString target = QDir(folder).filePath(kReportFileName);
    if (!written) {
        if (error)
            *error = why;
        QFile::remove(temp);
        return {};
    }
    if (!PrivateFiles::replace(temp, target, error)) {
        QFile::remove(temp);
        return {};
    }
    return target;
}

void Window_main::LoadReportPage(const QString& file)
{
    MerReportPanel->Show(file);
}

bool Window_main::Report(const Date& first, const Date& last, bool lastDays)
{
    // The report shows the settings' and the core titles and counts the settings' days: those
    // a restore could not read are read again, and while they cannot be no report is shown.
    if (GlobalFunctions::db && !GlobalFunctions::db->EnsureShownRead(kNotShown))
        return false;
    if (!GlobalFunctions::TurnOnModule) {
        // Copies: the arguments may be the range members themselves, which the report moves.
        const Date from = first;
        const Date to = last;
        const Date keptStart = reportDateStart;
        const Date keptEnd = reportDateEnd;
        reportDateStart = from;
        reportDateEnd = to;
        if (ReportV3(from, to, lastDays))
            return true;
        reportDateStart = keptStart;
        reportDateEnd = keptEnd;
        return false;
    }

    // The module report of the newest recorded day up to the last day.
    const std::optional<Date> found = MerDate::RecordedDay(
        QStringLiteral("DatMerrowin <= ?"), {GlobalFunctions::SQLDateStr(last)}, MerDate::Order::Descending);
    if (!found)
        return true;
    const Date day = *found;
    const QString html = ReportShared::GenerateReport(day, ModCtrl.get(), 0);
    // Modules that could not be read make no report (told): the page and its day stay as they were.
    if (html.isEmpty() && ModCtrl && !ModCtrl->OutPutRead())
        return false;
    if (&last == &reportDateEnd)
        reportDateEnd = day;
    d = day;
    SubBar->setFromDateText(d.LongDate());
    if (html.isEmpty())
        return true;
    const QString file = WriteReportFile(html);
    if (!file.isEmpty())
        LoadReportPage(file);
    return true;
}

bool Window_main::ReportV3(const Date& from, const Date& to, bool lastDays)
{
    const QString shownFrom = SubBar->FromDateText();
    const Date keptChartDate = chartDate;
    SubBar->setFromDateText(to.LongDate());
    chartDate = to;

    const DiaryReportTexts::Titles titles = DiaryReportTexts::Titles::fromDiary();
    const qint32 count =
        GlobalFunctions::db && GlobalFunctions::db->Setting ? GlobalFunctions::db->Setting->reportdefaultday : 7;
    static quint64 reportsShown = 0;
    const QString token = QString::number(++reportsShown);
    const Date made;
    DiaryReportHtml::Report report;
    QString start;
    QString error;
    QString file;
    bool read = true;
    SqlHelpers::Failure failure;
    const SqlHelpers::Reach quietly{.connected = &read, .quiet = true, .failure = &failure};
    // The page shows its first days at once; a long report's other days are read and added
    // part by part after, while the window goes on answering.
    BusyWork::run(
        kPreparing,
        [&] {
            report = DiaryReportHtml::Read(from, to, lastDays, count, 0, quietly);
            if (!read)
                return;
            report.read = afterRecordedDays(report.list, kFirstDays);
            DiaryReportHtml::ReadDays(report.days, report.list, 1, report.read, quietly);
            if (!read)
                return;
            start = DiaryReportHtml::Start(report.rangeStart, report.rangeEnd, made, titles, token);
            file = WriteReportFile(
                start + DiaryReportHtml::Days(report.days, 1, report.read, titles) + DiaryReportHtml::Finish(), &error);
        },
        this);
    if (!read) {
        // Days that could not be read are no report without them: the page, its days and its
        // range stay as they were.
        SubBar->setFromDateText(shownFrom);
        chartDate = keptChartDate;
        SqlHelpers::ShowUnread(failure, QStringLiteral("Window_main.Report"), kNotShown);
        return false;
    }
    merD = report.days;
    merDList = report.list;
    merDRead = report.read;
    ReportRead = true;

    if (report.oldest > 0) {
        const Date first = *merDList.at(report.oldest);
        const Date last = *merDList.at(report.newest);
        SubBar->setFromDateText(first.LongDate());
        SubBar->setToDateText(last.LongDate());
        reportDateStart = first;
        reportDateEnd = last;
        d = last;
        editDate = last;
        chartDate = last;
    } else {
        // Nothing recorded in the range: the captions show the range the page names.
        SubBar->setFromDateText(from.LongDate());
        SubBar->setToDateText(to.LongDate());
        reportDateStart = from;
    }

    if (file.isEmpty()) {
        Dialogs::message(kNotShown + QLatin1Char('.'), QStringLiteral("Its page could not be written: ") + error, this,
                         Dialogs::Icon::Caution);
        return true;
    }
    if (merDRead >= merD.size()) {
        LoadReportPage(file);
        return true;
    }

    // The other days follow part by part; once all are on the page, its file holds them all
    // too, as the page shows them.
    auto whole = std::make_shared<QString>(start + DiaryReportHtml::Days(merD, 1, merDRead, titles));
    const int parts = partsAfter(merDRead, merD.size());
    MerReportPanel->Show(
        file, token,
        [this, whole, titles] {
            if (merDRead >= merD.size())
                return QString();
            const qsizetype first = merDRead;
            ReadReportDays(partEnd(first));
            QString part = DiaryReportHtml::Days(merD, first, merDRead, titles, true);
            *whole += part;
            // A part of days not recorded is no end of the report.
            return part.isEmpty() ? QStringLiteral(" ") : part;
        },
        parts,
        [this, whole] {
            *whole += DiaryReportHtml::Finish();
            BusyWork::run(
                kPreparing, [whole] { WriteReportFile(*whole); }, this);
            whole->clear();
        });
    return true;
}

bool Window_main::ReadReportDays(qsizetype end)
{
    end = end < 0 ? merD.size() : std::min(end, merD.size());
    if (merDRead >= end)
        return true;
    bool read = true;
    DiaryReportHtml::ReadDays(merD, merDList, merDRead, end, {.connected = &read});
    if (!read)
        return false;
    merDRead = end;
    return true;
}

bool Window_main::ReportReadForOutput(const QString& notDone)
{
    if (!ReportRead) {
        Dialogs::message(notDone + QLatin1Char('.'),
                         QStringLiteral("No report is shown: its days could not be read from your diary. Show the "
                                        "report again, then try again."),
                         this, Dialogs::Icon::Caution);
        return false;
    }
    if (merDRead >= merD.size())
        return true;
    // Read into copies: the page may add the parts it has read meanwhile, of the same days.
    QList<MerDate> days = merD;
    const MerDate::DateList list = merDList;
    const qsizetype first = merDRead;
    bool read = true;
    SqlHelpers::Failure failure;
    const SqlHelpers::Reach quietly{.connected = &read, .quiet = true, .failure = &failure};
    BusyWork::run(
        kPreparing, [&] { DiaryReportHtml::ReadDays(days, list, first, days.size(), quietly); }, this);
    if (!read) {
        // Days that could not be read are no report without them: nothing is made.
        SqlHelpers::ShowUnread(failure, QStringLiteral("Window_main.ReportOutput"), notDone);
        return false;
    }
    if (days.size() == merD.size()) {
        merD = days;
        merDRead = merD.size();
    }
    return merDRead >= merD.size();
}

void Window_main::ShowReport(const Date& start, const Date& end)
{
    const Date from = start;
    if (!GlobalFunctions::TurnOnModule) {
        d = end;
    } else {
        const SqlHelpers::ReadAnswer<std::optional<Date>> found =
            MerDate::FindRecordedDay(QStringLiteral("DatMerrowin >= ? AND DatMerrowin <= ?"),
                                     {GlobalFunctions::SQLDateStr(from), GlobalFunctions::SQLDateStr(end)},
                                     MerDate::Order::Descending, QStringLiteral("Window_main.ShowReport"),
                                     QStringLiteral("There is no data stored in the date range that you set."));
        if (!found.ok() || !found.value())
            return;
        d = *found.value();
    }
    // The range's report is made also when the page is refused for a diary without a day: the
    // viewer then holds the range's empty page and the sub-toolbar its days. A page refused for a
    // save or a read that failed makes none: there is no true report of the range to make.
    bool noDays = false;
    if (VReport(true, &noDays) || noDays)
        Report(from, d, false);
}
