#include "app/Window_main.h"

#include "app/App.h"
#include "app/MenuBar_main.h"
#include "app/ScreenPlacement.h"
#include "app/ToolbarDelegate.h"
#include "app/Toolbar_main.h"
#include "app/Window_PopHelp.h"
#include "charts/Window_charts.h"
#include "controls/ActiveWindowTracking.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/GlobalFunctionsCalendar.h"
#include "controls/SubToolbar.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerCoreDefine.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "database/SqlHelpers.h"
#include "isolate/QueryBox.h"
#include "modules/ModController.h"
#include "online/AdsShared.h"
#include "online/SyncShared.h"
#include "online/Window_Ads.h"
#include "online/Window_sync.h"
#include "platform/Dialogs.h"
#include "platform/EventLoopCall.h"
#include "platform/UnattendedEnd.h"
#include "preferences/AgentModule.h"
#include "preferences/UpdateShared.h"
#include "preferences/Window_install.h"
#include "record/MerDate.h"
#include "record/NotesPlanBox.h"
#include "record/OptionItem.h"
#include "report/ReportPanel.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"
#include "support/ThemeColors.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <algorithm>

QPointer<Window_main> Window_main::s_instance;

ThreadCheckThread::ThreadCheckThread(Window_main* owner) : QThread(owner), m_owner(owner) {}

void ThreadCheckThread::run()
{
    m_owner->ThreadCheck_Run();
}

Window_main::Window_main() : QMainWindow(nullptr)
{
    s_instance = this;
    AppShared::MainWindow = this;
    AppShared::ShownDay = [window = QPointer<Window_main>(this)] { return window ? window->d : Date(); };
    connect(AppShared::notices(), &AppShared::Notices::RedrawSubBar, this, [this] {
        if (SubBar)
            SubBar->repaint();
    });
    connect(AppShared::notices(), &AppShared::Notices::DemoDataRemoved, this, &Window_main::ReloadAfterDemoDataRemoved);
    setAttribute(Qt::WA_DeleteOnClose);

    // Layout: the menu bar, then the frame.
    MenuBar_main::instance()->install(this);
    setWindowTitle(QStringLiteral("Merrowin"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    CreateControls();
    BindMenuHandlers();
    // The window is not resizable: it keeps the size of its content, toolbar and menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ActiveWindowTracking::install(&App::Event_Activate, &App::Event_Deactivate);

    // The controls' open events, then the window's.
    CoreGroupTitle_Open();
    StayTitle_Open();
    TiggersTitle_Open();
    SymptomsTitle_Open();
    MerPanel_Open();
    MerReportPanel_Open();
    CoreDataTitle_Open();
    ModulesListScroll_Open();
    ControlNoModule_Open();
    Event_Open();
    // Settings or titles a restore could not read, read again later by whatever needed them:
    // the page shows them from then on.
    MerDatabase::SetOnReadAgain([window = QPointer<Window_main>(this)](const Persistentable* object) {
        const MerDatabase* db = GlobalFunctions::db.get();
        if (!window || !db)
            return;
        if (object == db->Setting.get())
            window->ShowGroupTitles();
        else if (object == db->CoreDefine.get())
            window->LoadCoreDataTitles();
    });
}

Window_main::~Window_main()
{
    if (s_instance == this)
        MerDatabase::SetOnReadAgain({});
    // The network thread ends here and never starts again, not even from an event loop that
    // a child runs as it goes (a grid's open cell ends its edit).
    if (TimerStartThread)
        TimerStartThread->stop();
    if (ThreadCheck) {
        ThreadCheck->requestInterruption();
        ThreadCheck->wait();
        delete ThreadCheck;
        ThreadCheck = nullptr;
    }
    if (s_instance == this)
        App::MainWindowLoaded = false;
    if (App::ActivedNoSheetWindow == this)
        App::ActivedNoSheetWindow = nullptr;
}

namespace {

// A handler of the window run as one action of the user (SqlHelpers::OneAction).
template <typename... Args> auto asOneAction(Window_main* window, void (Window_main::*handler)(Args...))
{
    return [window, handler](Args... args) {
        const SqlHelpers::OneAction action;
        (window->*handler)(args...);
    };
}

} // namespace

Window_main* Window_main::instance()
{
    return s_instance.data();
}

void Window_main::CreateControls()
{
    TlbMain = new Toolbar_main(this);
    addToolBar(Qt::TopToolBarArea, TlbMain);
    connect(TlbMain, &QToolBar::actionTriggered, this, &Window_main::TlbMain_Action);

    ThreadCheck = new ThreadCheckThread(this);

    TimerRefreshMac = new QTimer(this);
    TimerRefreshMac->setInterval(500);
    connect(TimerRefreshMac, &QTimer::timeout, this, &Window_main::TimerRefreshMac_Action);

    TimerStartThread = new QTimer(this);
    TimerStartThread->setInterval(300);
    TimerStartThread->setSingleShot(true);
    connect(TimerStartThread, &QTimer::timeout, this, &Window_main::TimerStartThread_Action);

    TlbAgent = new ToolbarDelegate(this);
    connect(TlbAgent, &ToolbarDelegate::ExecClear, this, [this] { RemoveCurrentDay(); });
    connect(TlbAgent, &ToolbarDelegate::GoRecord, this, [this] { VRecord(); });
    connect(TlbAgent, &ToolbarDelegate::ExecPrint, this, [this] { MerPrint(); });
    connect(TlbAgent, &ToolbarDelegate::ShowCharts, this, [this] { VCharts(nullptr); });
    connect(TlbAgent, &ToolbarDelegate::GoIsolate, this, [this] { VIsolate(); });
    connect(TlbAgent, &ToolbarDelegate::GoPlan, this, [this] { VPlan(); });
    connect(TlbAgent, &ToolbarDelegate::ExecPDF, this, [this] { MerExport(); });
    connect(TlbAgent, &ToolbarDelegate::ShowSync, this, [this] { ShowSync(); });
    connect(TlbAgent, &ToolbarDelegate::ExecFill, this, [this] { FillPreviousRecord(); });
    connect(TlbAgent, &ToolbarDelegate::ExecHelp, this, [] { App::ShowFullHelp(); });
    connect(TlbAgent, &ToolbarDelegate::ShowAds, this, [this] { ShowAds(); });
    connect(TlbAgent, &ToolbarDelegate::ShowReport, this, [this] { VReport(false); });

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("Content"));
    content->setFixedSize(950, 550);
    setCentralWidget(content);

    SubBar = new SubToolbar(content);
    SubBar->setObjectName(QStringLiteral("SubBar"));
    SubBar->setGeometry(0, 0, 950, 35);
    connect(SubBar, &SubToolbar::FromGoBack, this, asOneAction(this, &Window_main::SubBar_FromGoBack));
    connect(SubBar, &SubToolbar::FromGoNext, this, asOneAction(this, &Window_main::SubBar_FromGoNext));
    connect(SubBar, &SubToolbar::FromSelectDate, this, asOneAction(this, &Window_main::SubBar_FromSelectDate));
    connect(SubBar, &SubToolbar::FromGoToday, this, asOneAction(this, &Window_main::SubBar_FromGoToday));
    connect(SubBar, &SubToolbar::ToGoBack, this, asOneAction(this, &Window_main::SubBar_ToGoBack));
    connect(SubBar, &SubToolbar::ToGoNext, this, asOneAction(this, &Window_main::SubBar_ToGoNext));
    connect(SubBar, &SubToolbar::ToSelectDate, this, asOneAction(this, &Window_main::SubBar_ToSelectDate));
    connect(SubBar, &SubToolbar::ToGoToday, this, asOneAction(this, &Window_main::SubBar_ToGoToday));
    connect(SubBar, &SubToolbar::ShowHelp, this, asOneAction(this, &Window_main::SubBar_ShowHelp));
    connect(SubBar, &SubToolbar::PlanChanged, this, asOneAction(this, &Window_main::SubBar_PlanChanged));
    connect(SubBar, &SubToolbar::GoToCoreData, this, asOneAction(this, &Window_main::SubBar_GoToCoreData));
    connect(SubBar, &SubToolbar::GoToModules, this, asOneAction(this, &Window_main::SubBar_GoToModules));
    connect(SubBar, &SubToolbar::GoToNotes, this, asOneAction(this, &Window_main::SubBar_GoToNotes));
    connect(SubBar, &SubToolbar::TemplateChange, this, asOneAction(this, &Window_main::SubBar_TemplateChange));
    connect(SubBar, &SubToolbar::ShowTemplateSave, this, asOneAction(this, &Window_main::SubBar_ShowTemplateSave));
    connect(SubBar, &SubToolbar::UpdateTemplateList, this, asOneAction(this, &Window_main::SubBar_UpdateTemplateList));
    connect(SubBar, &SubToolbar::ResetQueryList, this, asOneAction(this, &Window_main::SubBar_ResetQueryList));
    connect(SubBar, &SubToolbar::SearchRecord, this, asOneAction(this, &Window_main::SubBar_SearchRecord));

    MerPanel = new QStackedWidget(content);
    MerPanel->setObjectName(QStringLiteral("MerPanel"));
    MerPanel->setGeometry(0, 31, 950, 515);
    for (int i = 0; i < 6; ++i) {
        auto* p = new QWidget;
        p->setObjectName(QStringLiteral("MerPanelPage%1").arg(i));
        MerPanel->addWidget(p);
    }
    MerPanel->setCurrentIndex(0);
    connect(MerPanel, &QStackedWidget::currentChanged, this, &Window_main::MerPanel_Change);

    CreateRecordPage();
    CreateModulesPage();

    MerReportPanel = new ReportPanel(content);
    MerReportPanel->setObjectName(QStringLiteral("MerReportPanel"));
    MerReportPanel->setGeometry(0, 572, 950, 515);
    MerReportPanel->raise();
    SubBar->raise();
}

// The menu bar outlives the window: each binding ends with the window.
void Window_main::BindMenuHandlers()
{
    const struct
    {
        const char* item;
        bool (Window_main::*handler)();
    } bindings[] = {
        {"FileClear", &Window_main::_FileClear_Action},
        {"FileClearaRangeofRecords", &Window_main::_FileClearaRangeofRecords_Action},
        {"FileFillDatawithPreviousRecord", &Window_main::_FileFillDatawithPreviousRecord_Action},
        {"FileExport", &Window_main::_FileExport_Action},
        {"FileExportData", &Window_main::_FileExportData_Action},
        {"FileRestore", &Window_main::_FileRestore_Action},
        {"FileSyncOnline", &Window_main::_FileSyncOnline_Action},
        {"FileResearch", &Window_main::_FileResearch_Action},
        {"FilePrint", &Window_main::_FilePrint_Action},
        {"FilePassword", &Window_main::_FilePassword_Action},
        {"FileOption", &Window_main::_FileOption_Action},
        {"ViewShowTlb", &Window_main::_ViewShowTlb_Action},
        {"ViewCustom", &Window_main::_ViewCustom_Action},
        {"ViewRecord", &Window_main::_ViewRecord_Action},
        {"ViewCharts", &Window_main::_ViewCharts_Action},
        {"ViewReport", &Window_main::_ViewReport_Action},
        {"ViewIsolate", &Window_main::_ViewIsolate_Action},
        {"ViewPlan", &Window_main::_ViewPlan_Action},
    };
    for (const auto& b : bindings) {
        QAction* item = MenuBar_main::instance()->item(QLatin1String(b.item));
        const auto handler = b.handler;
        connect(item, &QAction::triggered, this, [this, item, handler] {
            const SqlHelpers::OneAction action;
            // A check mark is set by the command it belongs to, never by the click itself.
            if (item->isCheckable())
                item->setChecked(!item->isChecked());
            (this->*handler)();
        });
    }
}

QWidget* Window_main::page(int value) const
{
    return MerPanel->widget(value);
}

void Window_main::place(QWidget* control, int left, int top, int width, int height)
{
    // Window coordinates; a page starts at the page panel's top.
    const int offset = control->parentWidget() && control->parentWidget()->parentWidget() == MerPanel ? 31 : 0;
    control->setGeometry(left, top - offset, width, height);
}

// ---- Life cycle -------------------------------------------------------------------------

void Window_main::ShowGroupTitles()
{
    const MerSettings* settings = GlobalFunctions::db ? GlobalFunctions::db->Setting.get() : nullptr;
    const struct
    {
        QLabel* title;
        QString stored;
        const char* fallback;
        int bar;
    } groups[] = {
        {StayTitle, settings ? settings->StayTitle : QString(), "Stay Well Today", 0},
        {TiggersTitle, settings ? settings->TriggerTitle : QString(), "Triggers", 2},
        {SymptomsTitle, settings ? settings->SymptomTitle : QString(), "Symptoms", 1},
    };
    for (const auto& g : groups) {
        g.title->setText(g.stored);
        if (g.title->text().isEmpty())
            g.title->setText(QLatin1String(g.fallback));
        GroupTitleBack[g.bar]->setCaption(g.title->text());
        GroupTitleBack[g.bar]->update();
    }
}

void Window_main::Event_Open()
{
    // The research viewer id is not made here: a new one is kept only once the service answers,
    // so the first request that carries it makes it (making one loads the UUID library).
    GlobalFunctions::DBBackFilePath = GlobalFunctions::GetBackPath();

    TlbAgent->Bar = TlbMain;
    TlbAgent->Initialize();

    LoadCoreDataTitles();

    ShowGroupTitles();

    LoadAllRecordItems();

    ccOptionItem.clear();
    for (int i = 0; i < 72; ++i) {
        auto* row = new OptionItem(page(0));
        row->hide();
        ccOptionItem.append(row);
    }

    d = Date();
    editDate = d;
    reportDateStart = d;
    reportDateEnd = d;
    SubBar->setFromDateText(d.LongDate());

    // Centred once the window has its real size, not the size of a window not yet laid out.
    adjustSize();
    ScreenPlacement::centre(this);

    LoadDateForDay(d);

    SttRecordTitle[5]->move(SttRecordTitle[5]->x(), SttRecordTitle[5]->y() - 2);
    GroupBox6->resize(GroupBox6->width(), GroupBox6->height() - 2);
    RadioButton1->move(RadioButton1->x(), RadioButton1->y() - 5);
    RadioButton2->move(RadioButton2->x(), RadioButton1->y());
    RadioButton3->move(RadioButton3->x(), RadioButton1->y());

    EditField1->setFocus();

    for (QLabel* title : SttRecordTitle)
        ThemeColors::SetTextColor(title, QColor(0x3A3A3A));

    SetCoreDateItems();

    ModCtrl = std::make_unique<ModController>(this, ModLists, ModulesListScroll);

    MenuBar_main::instance()->item(QStringLiteral("ViewShowTlb"))->setChecked(true);
    SetViewChecks(QStringLiteral("ViewRecord"));
    IsMacTlbVisibleChange = true;
    TimerRefreshMac->start();
    App::MainWindowLoaded = true;
    TimerStartThread->start();
    MenuBar_main::instance()->enableMenuItems();
}

void Window_main::TimerStartThread_Action()
{
    TimerStartThread->stop();
    if (ThreadCheck && !ThreadCheck->isRunning() && !ThreadCheck->isFinished())
        ThreadCheck->start(QThread::NormalPriority);
}

bool Window_main::RunOnEventLoop(const std::function<void()>& work)
{
    return EventLoopCall::Run(this, work);
}

void Window_main::ThreadCheck_Run()
{
    // The network steps (update list, data information, unread count) run here on the thread;
    // only what they show or change on screen is handed to the event loop, so a slow or
    // missing network never freezes the window.
    const auto stopped = [] { return QThread::currentThread()->isInterruptionRequested(); };
    try {
        NetworkStep(1);
        UpdateShared::AutoCheckUpdate();
        if (stopped())
            return;

        bool onlineSync = false;
        if (!RunOnEventLoop([&onlineSync] {
                // Settings that cannot be read ask nothing of the service (the check shows no box).
                const Dialogs::Collector quiet;
                MerDatabase* db = GlobalFunctions::db.get();
                onlineSync = db && db->Setting &&
                             db->EnsureRead(db->Setting.get(), QStringLiteral("The download was not advised")) &&
                             db->Setting->OnlineSync;
                for (const QString& text : quiet.texts())
                    KestrinAssert::OutputLog(false, QStringLiteral("Window_main.ThreadCheck_Run"), QString(), text,
                                             false);
            }))
            return;
        if (onlineSync && !UpdateShared::CheckedOnStartup)
            CheckDataForSync(true);
        if (stopped())
            return;

        NetworkStep(3);
        const int unread = AdsShared::GetUnviewedAdsCount();
        if (!RunOnEventLoop([this, unread] { TlbAgent->setAdsNumber(unread); }))
            return;

        if (AgentModule::TryInstallAgentLater) {
            const QString bundle = AgentModule::AgentAppFile();
            for (int attempt = 0; attempt <= 5; ++attempt) {
                for (int slept = 0; slept < 2500; slept += 50) {
                    if (stopped())
                        return;
                    QThread::msleep(50);
                }
                // A failed removal's message goes to the event loop through the dialog service.
                if (QFileInfo::exists(bundle))
                    KestrinShared::RemoveFolderMac(bundle);
                if (!QFileInfo::exists(bundle))
                    break;
            }
            RunOnEventLoop([] { AgentModule::InstallAgent(true); });
        }
    } catch (...) {
        // The check is over for this run.
    }
}

std::function<void(int)> Window_main::NetworkStepObserver;

void Window_main::NetworkStep(int step)
{
    if (NetworkStepObserver)
        NetworkStepObserver(step);
}

void Window_main::CheckDataForSync(bool atStart)
{
    // The advice asks the online service: on the check thread it is asked there, and only the
    // question and the sync window go to the event loop.
    NetworkStep(2);
    const int advice = SyncShared::UserDataCheck(atStart);
    RunOnEventLoop([this, advice, atStart] { OfferSync(advice, atStart); });
}

void Window_main::OfferSync(int advice, bool atStart)
{
    if (App::SyncWindowOpened)
        return;
    bool yes = false;
    // clang-format off
    if (advice == 1) {
        if (!atStart)
            return;
        yes = GlobalFunctions::ShowMsgYesNoDialog(QStringLiteral("Your latest data is in the online database. Do you want to download it now?"), QStringLiteral("You must do this prior to entering new records in this application, to avoid changes being overwritten later."), QStringLiteral("Merrowin"), nullptr, QStringLiteral("Download"), QStringLiteral("Don't Download"));
        if (!yes)
            repaint();
    } else if (advice == 2) {
        if (atStart)
            return;
        yes = GlobalFunctions::ShowMsgYesNoDialog(QStringLiteral("Your latest data is in this application. Do you want to upload it to the online database now?"), QStringLiteral("You must do this prior to entering new records online, to avoid changes being overwritten later."), QStringLiteral("Merrowin"), nullptr, QStringLiteral("Upload"), QStringLiteral("Don't Upload"));
    } else {
        return;
    }
    // clang-format on
    if (yes) {
        SyncShared::AutoSelectMode = advice;
        ShowSync();
    }
}

void Window_main::ShowSync()
{
    if (!Save(false))
        KestrinAssert::OutputLog(false, QStringLiteral("Window_main.ShowSync"), QString(),
                                 QStringLiteral("Failed to save data."), false);
    PlanStrSave();
    Window_sync::ShowModal(this);
}

void Window_main::ShowAds()
{
    Window_Ads::instance()->show();
    Window_Ads::instance()->raise();
}

void Window_main::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_main::Event_Activate()
{
    try {
        App::ActivedNoSheetWindow = this;
        if (!App::NotChangeFrontWindow)
            App::FrontWindow = 0;
        if (!HasTriedToUnmountDMG) {
            HasTriedToUnmountDMG = true;
            UpdateShared::UnmountDiskImage();
        }
    } catch (...) {
    }
}

void Window_main::Event_Deactivate()
{
    if (App::ActivedNoSheetWindow == this)
        App::ActivedNoSheetWindow = nullptr;
}

bool Window_main::Event_CancelClose(bool)
{
    // The run is ending from here on, unless the close is refused below.
    AppShared::EndingRun = true;
    bool saved = true;
    {
        // What could not be saved is told with the reason why the window stays open.
        SqlHelpers::RefusedWrites refused;
        saved = IsContinue();
        if (!saved && !UnattendedEnd::active())
            refused.Note(QStringLiteral("Merrowin stays open so that this day is not lost."));
    }
    if (!saved) {
        // Nobody is there to try again: the run ends with what could be stored.
        if (UnattendedEnd::active()) {
            KestrinAssert::OutputLog(false, QStringLiteral("Window_main.Event_CancelClose"), QString(),
                                     QStringLiteral("The shown day could not be saved; the program ends without it."),
                                     false);
        } else {
            UpdateShared::NotImdQuit = false;
            AppShared::EndingRun = false;
            return true;
        }
    }
    // The plan and then the goals lists are stored before the window closes; the user decides
    // whether to quit without what was not. The question says what was not stored, and is all
    // that is shown of it: what a refused save would tell goes to the system log. What a save
    // that succeeded tells (a backup copy not made, say) is shown as it would be.
    QStringList lost;
    QList<SqlHelpers::WriteCause> causes; // why, in plain words, when the cause is known
    const auto store = [&lost, &causes](const QString& what, const std::function<bool()>& save) {
        bool stored = true;
        QStringList told;
        {
            const Dialogs::Collector collector;
            {
                SqlHelpers::RefusedWrites refused;
                stored = save();
                if (!stored)
                    for (const SqlHelpers::WriteCause& cause : refused.Causes())
                        if (std::none_of(causes.cbegin(), causes.cend(),
                                         [&cause](const SqlHelpers::WriteCause& c) { return c.why == cause.why; }))
                            causes.append(cause);
            }
            told = collector.texts();
        }
        if (stored) {
            Dialogs::showKept(told);
            return;
        }
        lost << what;
        for (const QString& text : std::as_const(told))
            KestrinAssert::OutputLog(false, QStringLiteral("Window_main.Event_CancelClose"), QString(), text, false);
    };
    store(QStringLiteral("your plan"), [this] { return PlanStrSave(); });
    store(QStringLiteral("your goals"), [this] {
        bool stored = true;
        for (NotesPlanBox* goals : GoalLists())
            stored = goals->Event_Close() && stored;
        return stored;
    });
    if (lost.isEmpty())
        return false;
    QString what = lost.join(QStringLiteral(" and "));
    QString changes = QStringLiteral("If you quit now, the changes to ") + what + QStringLiteral(" will be lost.");
    if (!causes.isEmpty()) {
        // Why, as every refused write is told, and what helps before the user closes again.
        QStringList whys;
        QStringList remedies;
        for (const SqlHelpers::WriteCause& cause : std::as_const(causes)) {
            whys << cause.why;
            if (!remedies.contains(cause.remedy))
                remedies << cause.remedy;
        }
        const bool planOnly = lost == QStringList{QStringLiteral("your plan")};
        changes = (planOnly ? QStringLiteral("It") : QStringLiteral("They")) +
                  QStringLiteral(" could not be saved because ") + whys.join(QStringLiteral(", and because ")) +
                  QStringLiteral(". ") + remedies.join(QLatin1Char(' ')) + QStringLiteral("\n\n") + changes;
    }
    what[0] = what.at(0).toUpper();
    if (UnattendedEnd::active()) {
        // Nobody is there to answer: the run ends with what could be stored.
        const bool planOnly = lost == QStringList{QStringLiteral("your plan")};
        KestrinAssert::OutputLog(false, QStringLiteral("Window_main.Event_CancelClose"), QString(),
                                 what + QStringLiteral(" could not be saved; the program ends without ") +
                                     (planOnly ? QStringLiteral("it.") : QStringLiteral("them.")),
                                 false);
        return false;
    }
    const bool quit = GlobalFunctions::ShowMsgYesNoDialog(
        what + QStringLiteral(" could not be saved. Do you want to quit anyway?"), changes, QStringLiteral("Merrowin"),
        this, QStringLiteral("Quit"), QStringLiteral("Don't Quit"), true, true);
    if (!quit) {
        UpdateShared::NotImdQuit = false;
        AppShared::EndingRun = false;
        return true;
    }
    return false;
}

void Window_main::Event_Close()
{
    App::IsQuiting = true;
    if (GlobalFunctions::IsHelpWindowShowed)
        if (auto* help = Window_PopHelp::existing())
            help->close();
    GlobalFunctions::CloseCalendarWindow();
    if (App::PopupChartsOpened)
        if (auto* charts = Window_charts::existing())
            charts->close();
    if (App::SyncWindowOpened)
        Window_sync::CloseOpen();
    Window_install::CloseOtherWindows(this);
    if (!UpdateShared::NotImdQuit) {
        // Only the settings of this diary decide, and name the account: those a restore could not
        // read are read again, and while they cannot be nothing is asked of the service.
        MerDatabase* db = GlobalFunctions::db.get();
        if (db && db->Setting &&
            db->EnsureRead(db->Setting.get(),
                           QStringLiteral("Merrowin could not compare your data with the online database")) &&
            db->Setting->OnlineSync) {
            hide();
            CheckDataForSync(false);
        }
        if (App::SyncWindowOpened)
            Window_sync::CloseOpen();
    }
    App::MainWindowLoaded = false;
}

void Window_main::closeEvent(QCloseEvent* event)
{
    const SqlHelpers::OneAction action;
    if (Event_CancelClose(false)) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
    TimerRefreshMac->stop();
    // Closing the main window ends the run; for an update the installer window ends it.
    if (App::instance() && !UpdateShared::NotImdQuit)
        QTimer::singleShot(0, App::instance(), [] { App::QuitEventLoop(); });
}

// ---- Toolbar ------------------------------------------------------------------------------

void Window_main::TlbMain_Action(QAction* item)
{
    const SqlHelpers::OneAction action;
    TlbAgent->Action(item);
}

void Window_main::TimerRefreshMac_Action()
{
    if (KestrinShared::ToolbarVisible(this) == IsMacTlbVisibleChange)
        return;
    IsMacTlbVisibleChange = KestrinShared::ToolbarVisible(this);
    if (MerPanel->currentIndex() == 0)
        MerPanel->repaint();
}

void Window_main::ReloadAfterDemoDataRemoved()
{
    switch (MerPanel ? MerPanel->currentIndex() : -1) {
    case 0:
    case 5:
        LoadDateForDay(d);
        break;
    case 1:
        if (ModCtrl)
            ModCtrl->Refresh();
        break;
    case 2:
        Report(reportDateStart, reportDateEnd, true);
        break;
    default:
        break;
    }
}
