// The main window's menu commands, page switches, report and charts entry, isolate page
// handlers and help.
#include "app/Window_main.h"

#include "app/App.h"
#include "app/MenuBar_main.h"
#include "app/ToolbarDelegate.h"
#include "app/Window_PopHelp.h"
#include "charts/ChartsShared.h"
#include "charts/Window_charts.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/GlobalFunctionsCalendar.h"
#include "controls/SmartSplitter.h"
#include "controls/SubToolbar.h"
#include "database/DiaryRestore.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "database/SqlHelpers.h"
#include "isolate/IsolateShared.h"
#include "isolate/QueryBox.h"
#include "isolate/Window_template.h"
#include "modules/ModController.h"
#include "platform/BusyWork.h"
#include "platform/Dialogs.h"
#include "platform/DiskRoom.h"
#include "platform/PrivateFiles.h"
#include "platform/WindowFit.h"
#include "preferences/Window_preferences.h"
#include "record/MerDate.h"
#include "record/NotesPlanBox.h"
#include "report/ReportPanel.h"
#include "security/PasswordShared.h"
#include "security/Window_setpass.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"
#include "support/StoredDay.h"

#include <algorithm>
#include <cerrno>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {
QAction* menuItem(const char* name)
{
    return MenuBar_main::instance()->item(QLatin1String(name));
}

const QString kFailedToSave = QStringLiteral("Failed to save data.");
} // namespace

// ---- Menus -------------------------------------------------------------------------------

void Window_main::Event_EnableMenuItems()
{
    const int value = MerPanel->currentIndex();
    const bool output = value == 2 || value == 4;
    const bool record = value == 0 || value == 1 || value == 5;
    menuItem("FilePrint")->setEnabled(output);
    menuItem("FileExport")->setEnabled(output);
    menuItem("FileClear")->setEnabled(record);
    menuItem("FileFillDatawithPreviousRecord")->setEnabled(record);
    menuItem("FileRestore")->setEnabled(BackFileExisted());
}

bool Window_main::_FileClear_Action()
{
    RemoveCurrentDay();
    return true;
}

bool Window_main::_FileClearaRangeofRecords_Action()
{
    ShowClearDialog();
    return true;
}

bool Window_main::_FileExport_Action()
{
    MerExport();
    return true;
}

bool Window_main::_FileExportData_Action()
{
    ExportDataToCSV();
    return true;
}

bool Window_main::_FileFillDatawithPreviousRecord_Action()
{
    FillPreviousRecord();
    return true;
}

bool Window_main::_FilePrint_Action()
{
    MerPrint();
    return true;
}

bool Window_main::_FileSyncOnline_Action()
{
    ShowSync();
    return true;
}

bool Window_main::_FileResearch_Action()
{
    ShowAds();
    return true;
}

bool Window_main::_ViewCustom_Action()
{
    if (ModCtrl)
        ModCtrl->ShowModulesCustom();
    return true;
}

bool Window_main::_ViewRecord_Action()
{
    VRecord();
    return true;
}

bool Window_main::_ViewCharts_Action()
{
    VCharts(nullptr);
    return true;
}

bool Window_main::_ViewReport_Action()
{
    VReport(false);
    return true;
}

bool Window_main::_ViewIsolate_Action()
{
    VIsolate();
    return true;
}

bool Window_main::_ViewPlan_Action()
{
    VPlan();
    return true;
}

bool Window_main::_FileOption_Action()
{
    if (IsChange && !Save(false))
        KestrinAssert::OutputLog(false, QStringLiteral("Window_main.FileOption"), QString(), kFailedToSave, false);
    SavePlanOnLeave();
    // The window shows the settings for a change and its OK stores them all: never those of a
    // diary that a restore replaced.
    if (MerDatabase* db = GlobalFunctions::db.get();
        db && !db->EnsureRead(db->Setting.get(), QStringLiteral("Preferences could not be opened")))
        return true;
    App::ActiveChangeException = true;
    Window_preferences::ShowModalWithin(this);
    App::ActiveChangeException = false;
    return true;
}

bool Window_main::_FilePassword_Action()
{
    if (PasswordShared::HasPassword() && !PasswordShared::InputPassword())
        return true;
    App::ActiveChangeException = true;
    Window_setpass::ShowModalWithin(this);
    App::ActiveChangeException = false;
    return true;
}

bool Window_main::_FileRestore_Action()
{
    // The saves below refresh the backup with the diary as it stands. The backup to restore is
    // set aside first and put back before the restore, so that it is the one restored and the
    // exchange leaves the replaced diary in the backup's place.
    const QString backup = GlobalFunctions::BackupFilePath();
    QString aside;
    QString error;
    if (QFileInfo(backup).isFile()) {
        aside =
            PrivateFiles::createTemporary(GlobalFunctions::SupportFolder(), QStringLiteral("Merrowin.backup"), &error);
        if (aside.isEmpty() || !GlobalFunctions::CopyFileVerified(backup, aside, &error)) {
            const int copyError = errno;
            if (!aside.isEmpty())
                QFile::remove(aside);
            const QString why = QStringLiteral("It could not be set aside while your changes are saved: ") + error;
            // A disk without room for the copy is said plainly, as the restore itself says it.
            if (DiskRoom::failedForRoom(GlobalFunctions::SupportFolder(), 0, copyError, QFileInfo(backup).size())) {
                const DiaryRestore::Result full = DiaryRestore::NoRoom(GlobalFunctions::SupportFolder(), why);
                Dialogs::message(full.message, full.explanation, this, Dialogs::Icon::Stop);
            } else {
                Dialogs::message(QStringLiteral("The backup could not be restored."),
                                 why + QStringLiteral("\n\nYour diary has not been changed."), this,
                                 Dialogs::Icon::Stop);
            }
            return true;
        }
    }

    // The question says that the day could not be saved, and is all that is shown of it: what the
    // refused save would tell goes to the system log. What a save that succeeded tells is shown.
    bool saved = true;
    QStringList told;
    if (IsChange && MerPanel->currentIndex() != 1) {
        const Dialogs::Collector collector;
        {
            const SqlHelpers::RefusedWrites refused;
            saved = Save(false);
        }
        told = collector.texts();
    }
    if (saved)
        Dialogs::showKept(told);
    if (!saved) {
        for (const QString& text : std::as_const(told))
            KestrinAssert::OutputLog(false, QStringLiteral("Window_main.FileRestore"), QString(), text, false);
        KestrinAssert::OutputLog(false, QStringLiteral("Window_main.FileRestore"), QString(), kFailedToSave, false);
        // The restore reloads the shown day: ask before the unsaved edits are given up.
        if (!GlobalFunctions::ShowMsgYesNoDialog(
                QStringLiteral(
                    "Your changes to the shown day could not be saved. Do you want to restore the backup anyway?"),
                QStringLiteral("Restoring the backup gives up these changes."), QString(), this,
                QStringLiteral("Restore"), QStringLiteral("Don't Restore"), false, true)) {
            if (!aside.isEmpty())
                QFile::remove(aside);
            return true;
        }
    }
    PlanStrSave();

    if (aside.isEmpty())
        return true; // no backup to restore (the command is disabled then)
    if (!GlobalFunctions::FilesEqual(aside, backup) && !GlobalFunctions::CopyFileVerified(aside, backup, &error)) {
        Dialogs::message(QStringLiteral("The backup could not be restored."),
                         QStringLiteral("It could not be put back after your changes were saved: ") + error +
                             QStringLiteral("\n\nThe backup is kept here:\n") + QDir::toNativeSeparators(aside),
                         this, Dialogs::Icon::Stop);
        return true;
    }
    QFile::remove(aside);
    RestoreBackDBFile(QString());
    return true;
}

bool Window_main::_ViewShowTlb_Action()
{
    KestrinShared::setToolbarVisible(this, !KestrinShared::ToolbarVisible(this));
    const bool visible = KestrinShared::ToolbarVisible(this);
    menuItem("ViewShowTlb")->setChecked(visible);
    IsMacTlbVisibleChange = visible;
    if (MerPanel->currentIndex() == 2) {
        const Date day = editDate;
        Report(day, day, true);
    } else {
        MerPanel->repaint();
    }
    return true;
}

// ---- Page switching ----------------------------------------------------------------------

bool Window_main::SaveBeforeSwitch(const QString& location)
{
    if (!IsChange || Save(false))
        return true;
    // The user has seen the save's own message; stay on the page with the edits, and let the
    // toolbar show that page again (a click on a page button has pushed that button).
    KestrinAssert::OutputLog(false, location, QString(), kFailedToSave, false);
    TlbAgent->setMode(TlbAgent->Mode());
    return false;
}

void Window_main::SetViewChecks(const QString& checked)
{
    for (const char* name : {"ViewRecord", "ViewCharts", "ViewReport", "ViewIsolate", "ViewPlan"})
        menuItem(name)->setChecked(checked == QLatin1String(name));
}

void Window_main::ParkReportPanel()
{
    if (QWidget* viewer = MerReportPanel->viewerIfCreated())
        viewer->move(viewer->x(), 600);
    MerReportPanel->setVisible(false);
}

void Window_main::VRecord()
{
    TlbAgent->setMode(0);
    const int value = MerPanel->currentIndex();
    if (value == 0 || value == 1 || value == 5)
        return;
    SavePlanOnLeave();
    ParkReportPanel();
    MerPanel->setCurrentIndex(0);
    setFocus();
    SetViewChecks(QStringLiteral("ViewRecord"));
    if (GlobalFunctions::SQLDateStr(d) > GlobalFunctions::SQLDateStr(Date()))
        d = Date();
    LoadDateForDay(d);
}

void Window_main::VIsolate()
{
    if (!SaveBeforeSwitch(QStringLiteral("Window_main.VIsolate")))
        return;
    SavePlanOnLeave();
    TlbAgent->setMode(2);
    if (MerPanel->currentIndex() == 3)
        return;
    ParkReportPanel();
    EnsureIsolatePage();
    MerPanel->setCurrentIndex(3);
    setFocus();
    SetViewChecks(QStringLiteral("ViewIsolate"));
}

void Window_main::VPlan()
{
    if (!SaveBeforeSwitch(QStringLiteral("Window_main.VPlan")))
        return;
    TlbAgent->setMode(3);
    // A plan that could not be read is read again, each time the page is asked for.
    if (PlanLoadFailed)
        PlanStrLoad();
    if (MerPanel->currentIndex() == 4)
        return;
    ParkReportPanel();
    EnsurePlanPage();
    MerPanel->setCurrentIndex(4);
    SetViewChecks(QStringLiteral("ViewPlan"));
}

void Window_main::SubBar_GoToCoreData()
{
    GoToRecordPage(0, QStringLiteral("Window_main.SubBar.GoToCoreData"));
}

void Window_main::SubBar_GoToNotes()
{
    GoToRecordPage(5, QStringLiteral("Window_main.SubBar.GoToNotes"));
}

// The record switch reloads the shown day: an edited day, or the module grids shown, are saved
// first, and what cannot be saved keeps its edits and its page.
void Window_main::GoToRecordPage(int target, const QString& location)
{
    const int value = MerPanel->currentIndex();
    const bool modules = value == 1 && ModCtrl && !ModCtrl->IsUnloaded;
    if ((modules || IsChange) && !Save(false)) {
        KestrinAssert::OutputLog(false, location, QString(), kFailedToSave, false);
        SubBar->setMode(value);
        return;
    }
    // The Notes page's goals lists still to be read are read with the day.
    QList<NotesPlanBox*> goalLists;
    if (target == 5) {
        EnsureNotesPage();
        for (NotesPlanBox* goals : GoalLists())
            if (goals->ToRead())
                goalLists.append(goals);
    }
    LoadDateForDay(d, goalLists);
    MerPanel->setCurrentIndex(target);
}

void Window_main::SubBar_GoToModules()
{
    if (!SaveBeforeSwitch(QStringLiteral("Window_main.SubBar.GoToModules"))) {
        SubBar->setMode(MerPanel->currentIndex());
        return;
    }
    MerPanel->setCurrentIndex(1);
    if (ModCtrl)
        ModCtrl->Load();
    IsChange = true;
}

void Window_main::MerPanel_Change()
{
    const int value = MerPanel->currentIndex();
    if (value == 3)
        EnsureIsolatePage();
    else if (value == 4)
        EnsurePlanPage();
    else if (value == 5)
        EnsureNotesPage();
    // A page shown anew starts at its top-left, where a window larger than its screen has
    // scrolled the page before it.
    WindowFit::showTopLeft(this);
    SubBar->setMode(value);
    if (value != 1 && ModCtrl && !ModCtrl->IsUnloaded) {
        ModCtrl->Unload();
        IsChange = false;
    }
    MenuBar_main::instance()->enableMenuItems();
}

void Window_main::MerPanel_Open()
{
    MerPanel->resize(MerPanel->width(), MerPanel->height() + 4);
    place(SepRecord, SepRecord->x(), MerPanel->y(), SepRecord->width(), MerPanel->height());
}

void Window_main::MerReportPanel_Open()
{
    MerReportPanel->resize(MerReportPanel->width(), MerReportPanel->height() + 4);
}

// The core data header spans the core column up to and over the separator's first pixel.
void Window_main::CoreGroupTitle_Open()
{
    place(CoreGroupTitle, 0, MerPanel->y(), SepRecord->x() + 1, CoreGroupTitle->height());
}

void Window_main::StayTitle_Open()
{
    PlaceGroupTitleBar(StayTitle, 0, 0);
}

void Window_main::TiggersTitle_Open()
{
    PlaceGroupTitleBar(TiggersTitle, 2, 1);
}

void Window_main::SymptomsTitle_Open()
{
    PlaceGroupTitleBar(SymptomsTitle, 1, 2);
}

// The right part of the record page is cut into three bands of equal height (stay well,
// triggers, symptoms); each is headed by its bar, from just right of the separator to the
// window's right edge. The hidden title sits one pixel below the top of its band.
void Window_main::PlaceGroupTitleBar(QLabel* title, int bar, int band)
{
    const int h = MerPanel->height() / 3;
    const int titleTop = MerPanel->y() + band * h + 1;
    place(title, 283, titleTop, title->width(), title->height());
    title->hide();
    CoreDateTitleBack* back = GroupTitleBack[bar];
    const int left = SepRecord->x() + 2;
    place(back, left, titleTop - (band == 0 ? 1 : 2), MerPanel->parentWidget()->width() - left, back->height());
}

// ---- Report and charts -------------------------------------------------------------------

Date Window_main::DayFromText(const QString& text)
{
    return MerDate::DayFromText(text);
}

namespace {

const QString kOnOrBefore = QStringLiteral("DatMerrowin <= ?");
const QString kOnOrAfter = QStringLiteral("DatMerrowin >= ?");

// What the report and the charts start from: whether a day is recorded at all, then (with a
// current day) the latest recorded day on or before it, or else the first `after` of those after
// it, earliest first. A diary that could not be read is neither empty nor without days around
// the day.
struct DaysAround
{
    bool read = false;
    bool recorded = false;
    std::optional<Date> before;
    QList<Date> after;
    SqlHelpers::Failure failure;

    bool empty() const { return read && !recorded; }
};

// Reads them behind the busy window (text `busy`): on a diary held by another program each read
// waits for it, and the window goes on drawing meanwhile. A diary that could not be read is shown
// with `place` unless `quiet`.
DaysAround readDaysAround(const std::optional<Date>& day, int after, bool quiet, const QString& place,
                          const QString& busy, QWidget* parent)
{
    DaysAround found;
    const SqlHelpers::Reach reach{.connected = &found.read, .quiet = quiet, .failure = &found.failure};
    BusyWork::run(
        busy,
        [&] {
            // Rows whose stored day is no day are no data: nothing reads them.
            const SqlHelpers::ReadAnswer<QString> count =
                MerDate::SqlFirstItemvalue(QStringLiteral("SELECT Count(*) AS A1 FROM Merdate WHERE ") +
                                               StoredDay::SqlCondition(QStringLiteral("DatMerrowin")),
                                           {}, QStringLiteral("A1"), -1, reach, place);
            found.recorded = count.ok() && count.value().toLongLong() > 0;
            if (!found.read || !found.recorded || !day)
                return;
            const QVariantList values{GlobalFunctions::SQLDateStr(*day)};
            found.before = MerDate::RecordedDay(kOnOrBefore, values, MerDate::Order::Descending, reach, place);
            if (found.read && !found.before)
                found.after = MerDate::RecordedDays(kOnOrAfter, values, MerDate::Order::Ascending, std::max(after, 1),
                                                    reach, place);
        },
        parent);
    return found;
}

} // namespace

bool Window_main::VReport(bool fromShowReport, bool* noDays)
{
    if (noDays)
        *noDays = false;
    if (!SaveBeforeSwitch(QStringLiteral("Window_main.VReport")))
        return false;
    SavePlanOnLeave();
    // A report that is refused leaves the page as it was, and the toolbar showing that page (a
    // click on Report has pushed its button).
    const auto refuse = [this] {
        TlbAgent->setMode(TlbAgent->Mode());
        return false;
    };
    const QString empty = QStringLiteral("Please enter at least one record to view the report.");
    if (!GlobalFunctions::db) {
        Dialogs::message(empty);
        return refuse();
    }
    // The reads that choose the report's range come first: a diary that cannot be read is told,
    // and the page stays as it was, rather than showing a range the diary never gave.
    const bool onPage = MerPanel->currentIndex() == 2;
    const bool chooses = !fromShowReport && !onPage;
    // The setting's number of recorded days from the current day on, or as many as there are;
    // settings a restore could not read are read again first.
    if (!GlobalFunctions::db->EnsureShownRead(QStringLiteral("The report could not be shown")))
        return refuse();
    const int n = GlobalFunctions::db->Setting ? GlobalFunctions::db->Setting->reportdefaultday : 7;
    const QString place = QStringLiteral("Window_main.VReport");
    const DaysAround found = readDaysAround(chooses ? std::optional<Date>(d) : std::nullopt, n, true, place,
                                            QStringLiteral("Merrowin is preparing the report."), this);
    if (!found.read) {
        SqlHelpers::ShowUnread(found.failure, place, QStringLiteral("The report could not be shown"));
        return refuse();
    }
    if (found.empty()) {
        Dialogs::message(empty);
        if (noDays)
            *noDays = true;
        return refuse();
    }
    TlbAgent->setMode(1);
    if (onPage)
        return true;
    const bool fromIsolate = MerPanel->currentIndex() == 3;
    MerPanel->setCurrentIndex(2);
    MerReportPanel->setVisible(true);
    MerReportPanel->move(MerReportPanel->x(), 31);
    MerReportPanel->raise();
    if (QWidget* viewer = MerReportPanel->viewerIfCreated()) {
        viewer->move(viewer->x(), 0);
        viewer->setFocus();
    }
    SetViewChecks(QStringLiteral("ViewReport"));
    const QStringList keptTexts{SubBar->FromDateText(), SubBar->ToDateText()};
    const Date keptStart = reportDateStart;
    const Date keptEnd = reportDateEnd;
    SubBar->setFromDateText(d.LongDate());
    reportDateStart = d;
    if (fromShowReport)
        return true;

    const Date start = d;
    bool shown = false;
    if (found.before) {
        shown = Report(d, d, true);
    } else {
        if (!found.after.isEmpty()) {
            d = found.after.last();
            SubBar->setToDateText(d.LongDate());
            reportDateEnd = d;
        }
        shown = Report(start, d, false);
    }
    if (!shown) {
        // The diary was taken away between the reads: the report's range stays the one shown before.
        d = start;
        SubBar->setFromDateText(keptTexts.at(0));
        SubBar->setToDateText(keptTexts.at(1));
        reportDateStart = keptStart;
        reportDateEnd = keptEnd;
    }
    if (fromIsolate)
        MerReportPanel->repaint();
    return true;
}

void Window_main::VCharts(const Date* day)
{
    if (!SaveBeforeSwitch(QStringLiteral("Window_main.VCharts")))
        return;
    SavePlanOnLeave();
    ChartsShared::WaitForInstall();
    if (!QFileInfo(GlobalFunctions::SupportFolder() + QStringLiteral("/Charts")).isDir())
        Dialogs::message(QStringLiteral("Some supporting files lost, please reinstall the application."));
    // The latest recorded day up to the current day, or else the earliest after it. A diary
    // that cannot be read is told here, once, and has no charts to show.
    const QString place = QStringLiteral("Window_main.VCharts");
    const QString empty = QStringLiteral("Please enter at least one record for viewing the charts.");
    if (!GlobalFunctions::db) {
        Dialogs::message(empty);
        return;
    }
    const DaysAround found = readDaysAround(day ? std::nullopt : std::optional<Date>(d), 1, false, place,
                                            QStringLiteral("Merrowin is preparing the charts."), this);
    if (!found.read)
        return;
    if (found.empty()) {
        Dialogs::message(empty);
        return;
    }
    if (day)
        d = *day;
    else if (found.before)
        d = *found.before;
    else if (!found.after.isEmpty())
        d = found.after.first();
    else
        KestrinAssert::Assert(false, place, QString(),
                              QStringLiteral("There are some data in the database, but couldn't be found."), false);
    // The chart view this diary's settings choose: never that of a diary a restore replaced.
    MerDatabase* db = GlobalFunctions::db.get();
    if (db->Setting && !db->EnsureRead(db->Setting.get(), QStringLiteral("The charts could not be shown")))
        return;
    GlobalFunctions::CloseCalendarWindow();
    ChartsShared::PopupChartsType = db->Setting ? db->Setting->DefaultChartsView : 2;
    Window_charts::instance()->Reset(true);
}

// ---- Isolate page ------------------------------------------------------------------------

void Window_main::SubBar_SearchRecord()
{
    const QList<QueryData> items = QueryList()->GetQueryData(SubBar->IsolateMatchListIndex());
    if (items.isEmpty()) {
        Dialogs::message(QStringLiteral("Please set at least one criteria before searching."));
        return;
    }
    const bool descending = SubBar->IsolateSortListIndex() == 1;
    ResultList()->header()->setSortIndicator(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    ResultList()->header()->setSortIndicatorShown(true);
    IsolateShared::Query(items, descending);
    ResultList()->viewport()->update();
}

void Window_main::SubBar_ResetQueryList()
{
    QueryList()->Reset();
    ResultList()->clear();
    SubBar->setIsolateMatchListIndex(0);
    SubBar->setIsolateSortListIndex(0);
}

void Window_main::SubBar_TemplateChange(const QString& name)
{
    if (!GlobalFunctions::db)
        return;
    // Both reads first: a template whose Match, Initial Order or criteria could not be read
    // changes nothing the window shows, the template shown as chosen included.
    const auto tell = [](const SqlHelpers::Failure& failure, const QString& place) {
        const QString notDone = QStringLiteral("The template could not be read");
        if (failure.message.isEmpty())
            SqlHelpers::ShowUnread(failure, place, notDone);
        else
            SqlHelpers::ShowConnectFailure(failure, place, notDone);
    };
    const auto info = GlobalFunctions::db->GetTemplateInfo(name);
    if (info.failed()) {
        tell(info.failure(), QStringLiteral("MerDatabase.GetTemplateInfo"));
        return;
    }
    const auto items = GlobalFunctions::db->GetTemplateItems(name);
    if (items.failed()) {
        tell(items.failure(), QStringLiteral("MerDatabase.GetTemplateItems"));
        return;
    }
    SubBar->setTemplateListIndex(SubBar->TemplateList().indexOf(name));
    SubBar->setIsolateMatchListIndex(info.value().relation);
    SubBar->setIsolateSortListIndex(info.value().sort);
    if (!items.value().isEmpty())
        QueryList()->SetByQueryData(items.value());
}

void Window_main::SubBar_ShowTemplateSave()
{
    App::ActiveChangeException = true;
    Window_template::ShowSheet(this);
    App::ActiveChangeException = false;
    UpdateTemplateList();
}

void Window_main::SubBar_UpdateTemplateList()
{
    UpdateTemplateList();
}

void Window_main::UpdateTemplateList()
{
    const QStringList names = GlobalFunctions::db ? GlobalFunctions::db->GetAllTemplateNames() : QStringList();
    SubBar->ClearTemplateList();
    for (const QString& name : names)
        SubBar->AddTemplateItem(name);
}

void Window_main::QueryList_Open()
{
    m_queryList->setGeometry(m_resultList->x() + 1, m_queryList->y() - 3, m_resultList->width() - 2,
                             m_queryList->height() - 1);
}

// The splitters' Open handlers run inside their set-up, before the nearby controls are
// attached, so each bar attaches them at its final place.
void Window_main::QuerySplitter_Open()
{
    m_querySplitter->setHandleType(4);
    m_querySplitter->move(m_querySplitter->x(), m_querySplitter->y() - 3);
}

void Window_main::NotesSplitter_Open()
{
    m_notes.NotesSplitter->setHandleType(4);
}

void Window_main::NotesSplitter_Moved(int)
{
    page(5)->update();
}

void Window_main::GoalsSplitter_Open()
{
    m_notes.GoalsSplitter->setHandleType(4);
}

void Window_main::GoalsSplitter_Moved(int)
{
    page(5)->update();
}

void Window_main::QuerySplitter_Moved(int)
{
    QueryList()->RefreshScrollbar();
    QueryList()->HideOutBoundItemsMac();
    QueryList()->QueryScroll->update();
}

void Window_main::ResultList_Open()
{
    m_resultList->setGeometry(m_resultList->x(), m_resultList->y() - 2, m_resultList->width(),
                              m_resultList->height() - 1);
    // The list is not shown yet, so its viewport has no size: share out the width inside the frame.
    const int w = m_resultList->width() - 2 * m_resultList->frameWidth();
    const QStringList widths = QStringLiteral("70%,10%,10%,10%").split(QLatin1Char(','));
    for (int c = 0; c < 4; ++c) {
        m_resultList->setColumnWidth(c, w * widths[c].chopped(1).toInt() / 100);
        if (c > 0)
            m_resultList->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    QFont f = m_resultList->font();
    f.setPixelSize(12);
    m_resultList->setFont(f);
}

int Window_main::ResultListLinkAt(const QPoint& pos) const
{
    QTreeWidgetItem* row = ResultList()->itemAt(pos);
    const int column = ResultList()->header()->logicalIndexAt(pos.x());
    if (!row || column <= 0)
        return 0;
    const int w = ResultList()->viewport()->width();
    const int left = int((w / 10.0) * (column + 6) + 35);
    const int right = int((w / 10.0) * (column + 7) - 35);
    return pos.x() > left && pos.x() < right ? column : 0;
}

void Window_main::ResultList_MouseMove(int x, int y)
{
    ResultList()->viewport()->setCursor(ResultListLinkAt(QPoint(x, y)) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool Window_main::ResultList_MouseDown(int x, int y)
{
    const int column = ResultListLinkAt(QPoint(x, y));
    if (!column)
        return false;
    QTreeWidgetItem* row = ResultList()->itemAt(QPoint(x, y));
    d = DayFromText(row->data(0, Qt::UserRole).toString());
    if (column == 1) {
        VRecord();
    } else if (column == 2) {
        const Date day = d;
        VCharts(&day);
    } else {
        VReport(false);
    }
    return false;
}

bool Window_main::ResultList_CompareRows(int row1, int row2, int column, int& result) const
{
    if (column != 0)
        return true;
    const QString day1 = ResultList()->topLevelItem(row1)->data(0, Qt::UserRole).toString();
    const QString day2 = ResultList()->topLevelItem(row2)->data(0, Qt::UserRole).toString();
    result = DayFromText(day1).toQDate() > DayFromText(day2).toQDate() ? 1 : -1;
    return true;
}

void Window_main::SortResultList(Qt::SortOrder order)
{
    QList<int> rows;
    for (int i = 0; i < ResultList()->topLevelItemCount(); ++i)
        rows << i;
    // a goes first when its day is earlier (ascending) or later (descending); equal days keep their order.
    std::stable_sort(rows.begin(), rows.end(), [this, order](int a, int b) {
        int result = 0;
        if (order == Qt::AscendingOrder)
            ResultList_CompareRows(b, a, 0, result);
        else
            ResultList_CompareRows(a, b, 0, result);
        return result == 1;
    });
    QList<QTreeWidgetItem*> items;
    for (int row : rows)
        items << ResultList()->topLevelItem(row);
    while (ResultList()->topLevelItemCount() > 0)
        ResultList()->takeTopLevelItem(0);
    ResultList()->addTopLevelItems(items);
    ResultList()->header()->setSortIndicator(0, order);
    ResultList()->header()->setSortIndicatorShown(true);
}

bool Window_main::eventFilter(QObject* watched, QEvent* event)
{
    if (m_resultList && watched == m_resultList->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const auto* me = static_cast<QMouseEvent*>(event);
            ResultList_MouseMove(me->position().toPoint().x(), me->position().toPoint().y());
        } else if (event->type() == QEvent::MouseButtonPress) {
            const auto* me = static_cast<QMouseEvent*>(event);
            const QPoint pos = me->position().toPoint();
            // The list selects the row first; the link then follows.
            QMetaObject::invokeMethod(
                this,
                [this, pos] {
                    const SqlHelpers::OneAction action;
                    ResultList_MouseDown(pos.x(), pos.y());
                },
                Qt::QueuedConnection);
        }
    } else if (m_resultList && watched == m_resultList) {
        if (event->type() == QEvent::FocusIn)
            QueryResultHasFocus = true;
        else if (event->type() == QEvent::FocusOut)
            QueryResultHasFocus = false;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Help --------------------------------------------------------------------------------

void Window_main::SubBar_ShowHelp(int topic)
{
    ShowPopHelp(topic);
}

void Window_main::ShowPopHelp(int topic)
{
    Window_PopHelp::ShowTopic(topic);
}
