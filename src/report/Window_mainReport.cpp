// The report page of the main window: the HTML report of a range of days and the hand-over of a
// range from the charts window.
#include "app/Window_main.h"

#include "app/App.h"
#include "controls/SubToolbar.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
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

namespace {

const QString kReportFileName = QStringLiteral("MerrowinReport.html");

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
    ConfinedWebView* viewer = MerReportPanel->ReportViewer();
    viewer->stop();
    viewer->loadConfined(file);
}

void Window_main::Report(const Date& first, const Date& last, bool lastDays)
{
    if (!GlobalFunctions::TurnOnModule) {
        // Copies: the arguments may be the range members themselves, which the report moves.
        const Date from = first;
        const Date to = last;
        reportDateStart = from;
        reportDateEnd = to;
        ReportV3(from, to, lastDays);
        return;
    }

    // The module report of the newest recorded day up to the last day.
    const std::optional<Date> found = MerDate::RecordedDay(
        QStringLiteral("DatMerrowin <= ?"), {GlobalFunctions::SQLDateStr(last)}, MerDate::Order::Descending);
    if (!found)
        return;
    const Date day = *found;
    if (&last == &reportDateEnd)
        reportDateEnd = day;
    d = day;
    SubBar->setFromDateText(d.LongDate());
    const QString html = ReportShared::GenerateReport(day, ModCtrl.get(), 0);
    if (html.isEmpty())
        return;
    const QString file = WriteReportFile(html);
    if (!file.isEmpty())
        LoadReportPage(file);
}

void Window_main::ReportV3(const Date& from, const Date& to, bool lastDays)
{
    SubBar->setFromDateText(to.LongDate());
    chartDate = to;

    const DiaryReportTexts::Titles titles = DiaryReportTexts::Titles::fromDiary();
    const qint32 count =
        GlobalFunctions::db && GlobalFunctions::db->Setting ? GlobalFunctions::db->Setting->reportdefaultday : 7;
    DiaryReportHtml::Report report;
    QString error;
    QString file;
    // A range of years takes a moment: the window goes on drawing, with a note after a while.
    BusyWork::run(
        QStringLiteral("Merrowin is preparing the report."),
        [&] {
            report = DiaryReportHtml::Make(from, to, lastDays, count, Date(), titles);
            file = WriteReportFile(report.html, &error);
            report.html.clear();
        },
        this);
    merD = report.days;

    if (report.oldest > 0) {
        const Date first = merD.at(report.oldest).DateT;
        const Date last = merD.at(report.newest).DateT;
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
        Dialogs::message(QStringLiteral("The report could not be shown."),
                         QStringLiteral("Its page could not be written: ") + error, this, Dialogs::Icon::Caution);
        return;
    }
    LoadReportPage(file);
}

void Window_main::ShowReport(const Date& start, const Date& end)
{
    const Date from = start;
    if (!GlobalFunctions::TurnOnModule) {
        d = end;
    } else {
        const std::optional<Date> found = MerDate::RecordedDay(
            QStringLiteral("DatMerrowin >= ? AND DatMerrowin <= ?"),
            {GlobalFunctions::SQLDateStr(from), GlobalFunctions::SQLDateStr(end)}, MerDate::Order::Descending);
        if (!found) {
            Dialogs::message(QStringLiteral("There is no data stored in the date range that you set."));
            return;
        }
        d = *found;
    }
    VReport(true);
    Report(from, d, false);
}
