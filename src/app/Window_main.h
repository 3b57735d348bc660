#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Date.h"
#include "record/ItemDefinition.h"

class ClickableSlider;
class Graphics;
class CoreDateTitleBack;
class MerDate;
class ModController;
class ModulesListBox;
class NewModulesControl;
class NotesPlanBox;
class OptionItem;
class QPainter;
class SqlDatabase;
class RecordDataItem;
class UpDownArrows;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QueryBox;
class ReportPanel;
class SmartSplitter;
class SubToolbar;
class TextAreaUndoable;
class ToolbarDelegate;
class Toolbar_main;
namespace SqlHelpers {
struct Failure;
} // namespace SqlHelpers
class Window_main;

// The start-up check thread: runs the main window's check once, off the event loop.
class ThreadCheckThread : public QThread
{
    Q_OBJECT
public:
    explicit ThreadCheckThread(Window_main* owner);

protected:
    void run() override;

private:
    Window_main* m_owner;
};

// The diary program's one main window: its pages, menus, toolbar, timers and check thread.
class Window_main : public QMainWindow
{
    Q_OBJECT
public:
    Window_main();
    ~Window_main() override;

    // The open main window, or nullptr when none is open (the window is created once, by the
    // start-up).
    static Window_main* instance();
    static Window_main* existing() { return instance(); }

    // Members.
    QList<OptionItem*> ccOptionItem;
    Date chartDate;
    Date d;
    // The shown day could not be read whole: the page is locked against edits, so nothing can
    // be saved over the stored day.
    bool DayLoadFailed = false;
    // The plan could not be read: its areas are locked, nothing of them is stored, and the next
    // visit of the Plan page reads it again.
    bool PlanLoadFailed = false;
    Date editDate;
    bool HasTriedToUnmountDMG = false;
    bool IsChange = false;
    bool IsMacTlbVisibleChange = false;
    std::unique_ptr<ModController> ModCtrl;
    QList<ModulesListBox*> ModLists;
    QList<MerDate> merD;
    // A long report's days are read part by part as its page fills: merD[1] … merD[merDRead - 1]
    // are read, the others are listed in merDList only.
    QList<std::optional<Date>> merDList;
    qsizetype merDRead = 0;
    // The report page shows a report whose list of days was read (merD, merDList and the range
    // are its own): what its PDF and print are made from. False until a report has been shown.
    bool ReportRead = false;
    QString PageSetup;
    bool QueryResultHasFocus = false;
    Date reportDateEnd;
    Date reportDateStart;
    bool SetSleepHoursByCode = false;
    int styleNu = 0;

    // Window-level controls.
    Toolbar_main* TlbMain = nullptr;
    ThreadCheckThread* ThreadCheck = nullptr;
    QTimer* TimerRefreshMac = nullptr;
    QTimer* TimerStartThread = nullptr;
    ToolbarDelegate* TlbAgent = nullptr;
    SubToolbar* SubBar = nullptr;
    QStackedWidget* MerPanel = nullptr;
    ReportPanel* MerReportPanel = nullptr;

    // Record page (page 0).
    ClickableSlider* Slider_feel11 = nullptr;
    ClickableSlider* Slider_feel1111 = nullptr;
    ClickableSlider* Slider_feel111 = nullptr;
    ClickableSlider* Slider_feel1211 = nullptr;
    QLabel* StaticText2 = nullptr;
    QList<QLabel*> SttRecordTitle;
    QLineEdit* EditField1 = nullptr;
    QLabel* StaticText4 = nullptr;
    QFrame* SepRecord = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* StaticText7 = nullptr;
    QLabel* StaticText13 = nullptr;
    QLabel* StaticText19 = nullptr;
    QLabel* StaticText27 = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    UpDownArrows* UpDownArrows1 = nullptr;
    QLabel* StayTitle = nullptr;
    QLabel* TiggersTitle = nullptr;
    QLabel* SymptomsTitle = nullptr;
    QList<QPushButton*> BBnCustom;
    QList<QWidget*> SliderTitle;
    QWidget* ExerciseSliderTitle = nullptr;
    QList<CoreDateTitleBack*> GroupTitleBack;
    CoreDateTitleBack* CoreGroupTitle = nullptr;
    QLabel* CoreDataTitle = nullptr;
    QPushButton* BBnCoreCustom = nullptr;

    // Notes page (page 5): built the first time it is shown or any of it is asked for. Until then
    // the day's note is held by the window, as the page would show it.
    struct NotesControls
    {
        QLabel* NotesTitle = nullptr;
        TextAreaUndoable* EdfNote = nullptr;
        SmartSplitter* NotesSplitter = nullptr;
        NotesPlanBox* ShortPlan = nullptr;
        NotesPlanBox* LongPlan = nullptr;
        SmartSplitter* GoalsSplitter = nullptr;
    };
    const NotesControls& NotesPage() const;
    bool NotesPageBuilt() const { return m_notesBuilt; }

    // Plan page (page 4): built, and the plan loaded into it, the first time any of it is asked for.
    struct PlanControls
    {
        QLabel* SttDescPlan = nullptr;
        QLabel* SttStayWellPlan = nullptr;
        QLabel* SttTiggersPlan = nullptr;
        QLabel* StSymPlan = nullptr;
        QLabel* SttNeedHelp = nullptr;
        QLabel* SttGetHelp = nullptr;
        QLabel* StaticText24 = nullptr;
        QLabel* StaticText25 = nullptr;
        QLabel* StaticText26 = nullptr;
        QLabel* StaticText36 = nullptr;
        QLabel* StaticText37 = nullptr;
        TextAreaUndoable* EditField3 = nullptr;
        TextAreaUndoable* EditField4 = nullptr;
        TextAreaUndoable* EditField5 = nullptr;
        TextAreaUndoable* EditField6 = nullptr;
        TextAreaUndoable* EditField7 = nullptr;
    };
    const PlanControls& PlanPage() const;
    bool PlanPageBuilt() const { return m_planBuilt; }

    // Isolate page (page 3): built the first time any of it is asked for.
    QueryBox* QueryList() const;
    SmartSplitter* QuerySplitter() const;
    QTreeWidget* ResultList() const;
    bool IsolatePageBuilt() const { return m_queryList != nullptr; }

    // Modules page (page 1).
    QScrollBar* ModulesListScroll = nullptr;
    NewModulesControl* ControlNoModule = nullptr;

    // Window events.
    void Event_Activate();
    bool Event_CancelClose(bool appQuitting);
    void Event_Close();
    void Event_Deactivate();
    void Event_Open();

    // Menus.
    void Event_EnableMenuItems();
    bool _FileClear_Action();
    bool _FileClearaRangeofRecords_Action();
    bool _FileExport_Action();
    bool _FileExportData_Action();
    bool _FileFillDatawithPreviousRecord_Action();
    bool _FileOption_Action();
    bool _FilePassword_Action();
    bool _FilePrint_Action();
    bool _FileRestore_Action();
    bool _FileSyncOnline_Action();
    bool _FileResearch_Action();
    bool _ViewCharts_Action();
    bool _ViewCustom_Action();
    bool _ViewIsolate_Action();
    bool _ViewPlan_Action();
    bool _ViewRecord_Action();
    bool _ViewReport_Action();
    bool _ViewShowTlb_Action();

    // Life cycle and the check thread.
    void TimerStartThread_Action();
    // Runs on the check thread. Its network steps (and the advice that CheckDataForSync asks
    // for) run on that thread; the work they do on screen must go through RunOnEventLoop.
    void ThreadCheck_Run();
    // Asks for the sync advice on the calling thread, then offers it on the event loop.
    void CheckDataForSync(bool atStart);
    void ShowSync();
    // Runs the work on the event loop and waits for it; false when the thread was asked to
    // stop before the work ran. On the event loop's own thread the work runs at once.
    bool RunOnEventLoop(const std::function<void()>& work);
    // Test seam: told the number of each network step of the start-up check (1 update list,
    // 2 data information, 3 unread count) on the thread that runs it, just before it runs.
    static std::function<void(int)> NetworkStepObserver;

    // Pages.
    void VRecord();
    void VCharts(const Date* day);
    // Shows the report page; false when it does not (nothing recorded, the diary could not be
    // read, or the save before it failed), after telling why. `noDays`, when given, tells whether
    // it was refused because the diary holds no day.
    bool VReport(bool fromShowReport, bool* noDays = nullptr);
    void SubBar_GoToCoreData();
    void SubBar_GoToModules();
    void SubBar_GoToNotes();
    void MerPanel_Change();
    void MerPanel_Open();
    void MerReportPanel_Open();

    // Record page headers.
    void CoreGroupTitle_Open();
    void StayTitle_Open();
    void TiggersTitle_Open();
    void SymptomsTitle_Open();
    void PlaceGroupTitleBar(QLabel* title, int bar, int band);

    // Toolbar.
    void TlbMain_Action(QAction* item);
    void TimerRefreshMac_Action();

    // Plan page.
    void SubBar_PlanChanged(int section);
    void SttDescPlan_Open();

    // Isolate page.
    void SubBar_SearchRecord();
    void SubBar_ResetQueryList();
    void SubBar_TemplateChange(const QString& name);
    void SubBar_ShowTemplateSave();
    void SubBar_UpdateTemplateList();
    void QueryList_Open();
    void QuerySplitter_Open();
    void QuerySplitter_Moved(int position);
    void NotesSplitter_Open();
    void NotesSplitter_Moved(int position);
    void GoalsSplitter_Open();
    void GoalsSplitter_Moved(int position);
    void ResultList_Open();
    // The link column (1 Record, 2 Charts, 3 Report) under the point, or 0.
    int ResultListLinkAt(const QPoint& pos) const;
    void ResultList_MouseMove(int x, int y);
    bool ResultList_MouseDown(int x, int y);
    // Orders two result rows by their days (never by their long date text); column 0 only.
    bool ResultList_CompareRows(int row1, int row2, int column, int& result) const;
    // Puts the result rows in the order of their days and shows it on the "Date Found" heading.
    void SortResultList(Qt::SortOrder order);

    // Help.
    void SubBar_ShowHelp(int topic);

    // Record and notes pages (the day record).
    bool BackFileExisted();
    // Shows the day on the record pages (and moves the report range and the charts day to it);
    // the restore calls it after the diary file was replaced. The goals lists given are read
    // with the day (LoadDateForDayV3).
    void LoadDateForDay(const Date& day, const QList<NotesPlanBox*>& goalLists = {});
    bool RestoreBackDBFile(const QString& file);
    // The implicit save: the backup copy, changed goals, then the edited day (or, on the modules
    // page without force, the module records). False when a needed write failed.
    virtual bool Save(bool force);
    bool IsContinue();
    bool SaveCoreDataAndNotes();
    void DateCheck();
    bool IsHaveData();
    void FillPreviousRecord();
    void RemoveCurrentDay();
    void Delete(const Date& day);
    bool DeleteCoreDateAndNotes(const Date& day);
    void ShowClearDialog();
    // Deletes the recorded days of the range; false (with the database's error in `failure` when
    // there is one) when nothing could be deleted and the user is yet to be told why. A diary that
    // cannot be opened is told by the count of the range's days, once.
    bool RemoveData(const Date& first, const Date& last, SqlHelpers::Failure* failure = nullptr);
    // Reads the day into the page over what it shows; with `wholeOnly` (the day to fill from) a
    // day whose items cannot be read changes nothing. The goals lists given are read with it and
    // show what they read. The reads run behind the busy window while the window is on screen, and
    // all that could not be read is told in one box. Returns how far the day's read came
    // (RecordShared::Read).
    int LoadDateForDayV3(const Date& day, bool wholeOnly = false, const QList<NotesPlanBox*>& goalLists = {});
    void DateInit();
    void DateInitV3();
    void LoadCoreDataTitles();
    // The groups' titles of the settings on the record page and their bars.
    void ShowGroupTitles();
    void LoadAllRecordItems();
    // Appends the group's item definitions, and an empty value for each, read through `conn`; false
    // when the diary refused them.
    bool LoadForType(SqlDatabase& conn, QList<ItemDefinitionPtr>& definitions, QList<RecordDataItem>& values,
                     const QString& group);
    void RefreshAllRecordItems();
    void RefreshRecordItems(int type);
    void SetCoreDateItems();
    void SetRecordTabOrder();
    void CustomizeCoreTitles();
    void CustomItemDefinition(int type);
    void PlanStrLoad();
    // Stores the plan texts; false when they could not be saved (the user has been told).
    virtual bool PlanStrSave();
    // Stores the plan when the Plan page is shown and the user leaves it (or opens a window that
    // reads the diary from it), as a day is stored when the user leaves it.
    void SavePlanOnLeave();
    // The help icon of a group title bar (0 strategies, 1 symptoms, 2 triggers).
    void GroupTitleBack_Action(int index);
    void GroupTitleBack_CustomClick(int index);
    void BBnCustom_Action(int index);
    void CoreGroupTitle_CustomClick();
    void BBnCoreCustom_Action();

    // Record page controls.
    void Slider_feel11_ValueChanged();
    void Slider_feel1111_ValueChanged();
    void Slider_feel111_ValueChanged();
    void Slider_feel1211_ValueChanged();
    void RadioButton1_Action();
    void RadioButton2_Action();
    void RadioButton3_Action();
    void EdfNote_TextChange();
    void EditField1_TextChange();
    // A key typed into the sleep-hours field (its character code); true consumes it.
    bool EditField1_KeyDown(int key);
    void UpDownArrows1_Up();
    void UpDownArrows1_Down();
    void SliderTitle_Paint(QPainter& g);
    void ExerciseSliderTitle_Paint(QPainter& g);
    void NotesTitle_Open();
    void CoreDataTitle_Open();
    void ModulesListScroll_Open();
    void ModulesListScroll_ValueChanged();
    void ControlNoModule_Open();
    void ControlNoModule_CreateModules();
    void SubBar_FromGoBack();
    void SubBar_FromGoNext();
    void SubBar_FromSelectDate();
    void SubBar_FromGoToday();
    void SubBar_ToGoBack();
    void SubBar_ToGoNext();
    void SubBar_ToSelectDate();
    void SubBar_ToGoToday();

    // Report output.
    // Shows the report of the range; false when the classic report could not read the diary for
    // it (told), and the page, its range and its captions stay as they were.
    bool Report(const Date& first, const Date& last, bool lastDays);
    // The HTML report of the range (or of the latest recorded days up to `last`): fills merD,
    // moves the range, the shown day and the sub-toolbar's dates to the days found, and shows it.
    // False, after telling why, when the diary could not be read: then the page, its days and its
    // from-date caption stay as they were.
    bool ReportV3(const Date& from, const Date& to, bool lastDays);
    // Writes the report page whole into the program's private folder; its path, or empty (and
    // `error`) when it could not be written.
    // Reads the report's listed days up to element `end` of merD (all of them when negative).
    // False when the diary could not be read (told): those days stay unread.
    bool ReadReportDays(qsizetype end = -1);
    // Before the report is printed or exported: true when a report is shown and all its days
    // are read, reading the rest behind the busy window; otherwise `notDone` (such as "The
    // report was not exported") is told once and the result is false.
    bool ReportReadForOutput(const QString& notDone);
    static QString WriteReportFile(const QString& html, QString* error = nullptr);
    // Shows the file in the report viewer, in place of any page still loading.
    void LoadReportPage(const QString& file);
    void ShowReport(const Date& start, const Date& end);
    bool ExportDataToCSV();
    void MerExport();
    void MerPrint();
    // Before the plan is printed or exported: true when its areas hold the stored plan, after
    // reading it again when it could not be read before.
    bool PlanReadForOutput();
    // The paged report of merD and the plan document, as PDF files and on a print job's pages.
    void ReportExport(const QString& file);
    void ReportExportPlan(const QString& file);
    void ReportPrint(Graphics& g);
    void ReportPrintPlan(Graphics& g);
    // The drawn module report (only with the module switch on).
    void BeginDrawReport(bool asPDF);
    void SetForPDF(const QList<Date>& dates);
    void SetForPrinting(const QList<Date>& dates);

    void VIsolate();
    void VPlan();

protected:
    void ShowAds();
    void UpdateTemplateList();
    void ShowPopHelp(int topic);

    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After the sample days were removed: reloads what the page shown draws from the diary.
    void ReloadAfterDemoDataRemoved();
    static void NetworkStep(int step);
    // The question of the sync advice and the sync window; on the event loop.
    void OfferSync(int advice, bool atStart);
    void CreateControls();
    void BindMenuHandlers();
    void CreateRecordPage();
    void CreateNotesPage();
    void CreatePlanPage();
    void CreateIsolatePage();
    void EnsureIsolatePage();
    void EnsurePlanPage();
    void EnsureNotesPage();
    void ShowBuiltControls(QWidget* builtPage);
    // The day's note, on the Notes page or held until it is built; shown by code, it starts a
    // fresh undo history.
    QString DayNote() const;
    // Tells what of the restored diary's settings, titles and plan could not be read.
    void tellUnreadAfterRestore(const SqlHelpers::Failure& failure);
    // The Notes page's two goal lists, short term first; none until the page is built.
    QList<NotesPlanBox*> GoalLists() const;
    void ShowDayNote(const QString& note);
    NotesControls m_notes;
    bool m_notesBuilt = false;
    QString m_heldNote;
    bool m_heldNoteEditable = true;
    // The record page's items (its strategies, triggers and symptoms) could not be read: the
    // database's code and message. The day's showing tells it and locks the page; the next one
    // reads them again.
    std::optional<std::pair<int, QString>> m_itemsUnread;
    PlanControls m_plan;
    bool m_planBuilt = false;
    // The plan's texts as last read from the diary or stored in it, in the areas' order.
    QStringList m_planKnown;
    QueryBox* m_queryList = nullptr;
    SmartSplitter* m_querySplitter = nullptr;
    QTreeWidget* m_resultList = nullptr;
    void CreateModulesPage();
    QWidget* page(int value) const;
    // Places a control of a page at its window coordinates.
    void place(QWidget* control, int left, int top, int width, int height);
    // The save before a switch; false (logged under the location) when it failed.
    bool SaveBeforeSwitch(const QString& location);
    void GoToRecordPage(int target, const QString& location);
    void SetViewChecks(const QString& checked);
    void ParkReportPanel();
    static Date DayFromText(const QString& text);
    // Locks or unlocks the day's controls against edits.
    void SetDayEditable(bool editable);
    // The report range's moves of the date groups; `place` names the move when the diary cannot
    // be opened.
    void MoveReportEnd(bool firstDay, const Date& chosen, const QString& place);
    void ShowRecordDay(int page, const Date& day);
    void StartReportRange(const Date& first);
    int RecordPage() const;
    Date PickDay(const Date& start);
    void EndReportRange(const Date& last);

    static QPointer<Window_main> s_instance;
};
