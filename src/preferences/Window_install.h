#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// "Updating Merrowin": the last step of an update. "Install and Relaunch" checks the downloaded
// package once more, closes the rest of the program, puts the new copy in the place of the
// installed one (UpdatePackage), starts it and ends this program. Only an installed copy of its
// own is replaced; any other copy only tells the user where the package is.
class Window_install : public QDialog
{
    Q_OBJECT
public:
    explicit Window_install(QWidget* parent = nullptr);

    // The one installer window, created on first use (and anew after it closed).
    static Window_install* instance();
    static Window_install* existing();
    // Closes every shown window but `except` and the installer windows (the main window's close).
    static void CloseOtherWindows(QWidget* except);

    QLabel* Canvas1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* PbnInstall = nullptr;
    // The downloaded package, taken afresh at every press.
    QString DownloadFile;

    void PbnInstall_Action();
    void Event_Activate();
    void Event_Deactivate();

    // The window has no close box; Escape does nothing.
    void reject() override {}

    // True while an installation runs (the main window has closed for it).
    static bool Installing;

    // Test seam: the running program, whose install folder an update replaces.
    static std::function<QString()> RunningProgram;

protected:
    void changeEvent(QEvent* event) override;
    // Closed by the program only: never refused (QDialog's own handling would reject instead).
    void closeEvent(QCloseEvent* event) override;

private:
    void status(const QString& text);
    static QPointer<Window_install> s_instance;
};
