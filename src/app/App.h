#pragma once

#include <QApplication>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

#include "support/AppShared.h"

#include <QLocalServer>
#include <QLockFile>

// The application object of the diary program, and the notice board through which the
// windows coordinate. The board and the start-up are static, so they work the same whether
// the running QApplication is an App (the program) or a plain one (the tests).
class App : public QApplication
{
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    // Called before the application object is made, by the program and by the tests alike. The
    // web engine refuses to run its sandbox as root: when the program runs as root (and only
    // then) the sandbox is turned off, and the system log says so.
    static void PrepareWebEngine();

    // The running application object, or nullptr when the QApplication is not an App (tests).
    static App* instance();

    // The maker's web site and the developer's feedback address.
    static const QString WebsiteAddress;
    static const QString FeedbackMailAddress;

    // The flags that controls read too live on the support floor (AppShared); these are
    // their names here.
    static inline bool& ActiveChangeException = AppShared::ActiveChangeException;
    static inline QPointer<QWidget>& ActivedNoSheetWindow = AppShared::ActivedNoSheetWindow;
    static inline bool& IsActive = AppShared::IsActive;
    static inline bool& MainWindowLoaded = AppShared::MainWindowLoaded;
    // Which of the main window (0) and the charts window (1) was activated last.
    static int FrontWindow;
    static bool IsQuiting;
    // The single-instance lock "MerrowinLauncher", held from start-up until the program ends.
    static std::unique_ptr<QLockFile> Mu;
    // While the lock is held: the local socket "MerrowinRaise" beside it, through which a copy
    // started meanwhile (by the user or the reminder) has this one bring its window forward.
    static std::unique_ptr<QLocalServer> RaiseServer;
    // The socket's path.
    static QString RaiseSocket();
    // The lock through which the program tests whether the reminder agent runs.
    static std::unique_ptr<QLockFile> MuAgent;
    static bool NotChangeFrontWindow;
    static bool PopupChartsOpened;
    static bool SyncWindowOpened;

    // Before the application object exists, on a thread of its own: tries the lock
    // "MerrowinLauncher" and, when this copy takes it, begins the check of the diary file (which
    // then runs while the application and its main window are made) and removes earlier runs'
    // leftovers. Event_Open waits for it and takes the lock over.
    static void LockAhead();

    static void Event_Activate();
    static void Event_Close();
    static void Event_Deactivate();
    static void Event_EnableMenuItems();
    // The start-up. Returns false when the program is to end at once with status 0 (another
    // copy runs, or the diary was not opened).
    static bool Event_Open();

    static bool _EditSpecialCharacters_Action();
    static bool _HelpAbout_Action();
    static bool _HelpCheckForUpdate_Action();
    static bool _HelpMerrowinHelp_Action();
    static bool _HelpSendFeedback_Action();
    static bool _HelpVisitWebsite_Action();
    static bool _HelpEmailDeveloper_Action();

    static void ShowFullHelp();
    // Opens a PDF file in the desktop's program for PDF files; when there is none, says so and
    // where the file is. False when it could not be opened.
    static bool OpenPdf(const QString& file);
    // The desktop's special-characters palette program, or an empty text when there is none.
    static QString CharacterPalette();
    // The program's short version text, three numbers joined by points.
    static QString ShortVersion();
    static QVariant IIF(bool condition, const QVariant& whenTrue, const QVariant& whenFalse);

    // The folder of the single-instance locks: the support folder, which holds the diary or names it.
    static QString LockFolder();
    // A private folder of this run inside the system's temporary folder (only the user can
    // read it), for the pages the program shows from files (help pages and their pictures, the
    // report page); created on first use, removed at quit.
    static QString PrivateTempFolder();

    // Removes what runs that ended before their time left behind: the program's temporary files
    // (named by PrivateFiles) in the support folder and its sub-folders, the database and backup
    // folders and the folders noted by WorkingFiles, the working files of fixed names, and the
    // private folders of earlier runs on this support folder. Called once the single-instance
    // lock is held, so no running copy of the program uses any of them; a file of another name, a
    // link, a file or folder of another owner is never touched.
    static void RemoveStaleFiles();

    // The Quit command: closes the main window, which saves the shown day and ends the run (a
    // close that it refuses keeps the program running); ends the run at once when there is no
    // main window.
    static void Quit();
    // SIGTERM, SIGINT and SIGHUP, and the end of the desktop session: the run ends with nobody
    // there to answer (UnattendedEnd), and Quit runs once the event loop is back at its top
    // level, out of every nested wait.
    static void EndUnattended();
    // Ends the event loop because the program itself is done (its main window, or the
    // installation's window, has closed): told apart from the platform's Quit, which is the end
    // of the desktop session.
    static void QuitEventLoop();

    // Seams: the start-up's random draw (0 to 9), the opening of addresses, and a watcher
    // told the name of each start-up step as it runs.
    static std::function<int()> RandomDraw;
    static std::function<bool(const QUrl&)> OpenUrl;
    static std::function<void(const QString&)> StepObserver;

protected:
    // A quit asked for by the platform (the desktop session ending: the session manager's "die")
    // is an unattended end, whatever the program is doing, as a signal is.
    bool event(QEvent* e) override;
    // Counts how deep the event loop's thread is in delivering events (for EndUnattended).
    bool notify(QObject* receiver, QEvent* e) override;

    static void InstallAnyChart();
    // InstallAnyChart on a thread of its own, its message and marker given back to the event loop.
    static void InstallAnyChartAhead();
    static void InstallFiles();

private:
    // Turns SIGTERM, SIGINT and SIGHUP into EndUnattended() on the event loop.
    void QuitOnSignals();
    static void LoadColors();
    static void step(const QString& name);
};
