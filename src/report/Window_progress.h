#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;

// The small progress sheet shown while a PDF document is written: a status text and a bar
// from 0 to 100. While it shows within a window, that window takes no input and cannot be
// closed, so no second export starts and its owner stays.
class Window_progress : public QDialog
{
    Q_OBJECT
public:
    // The one instance, created on first use.
    static Window_progress* Instance();
    // True while the sheet shows.
    static bool IsShowing();

    QLabel* SttStatus = nullptr;
    QProgressBar* ProgBar = nullptr;

    // Shows the sheet within the window (window-modal on it).
    void ShowWithin(QWidget* window);

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Window_progress(QWidget* parent = nullptr);
    void Event_Activate();
    void Event_Deactivate();

    QPointer<QWidget> m_owner;
};
