#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

// The wizard's page while a sync runs: its heading, a status line and one progress bar of 2200
// units for the whole run. A timer moves the bar on by small steps during long waits of an
// upload.
class SyncExecution : public QWidget
{
    Q_OBJECT
public:
    explicit SyncExecution(QWidget* parent = nullptr);

    QLabel* SttTitle = nullptr;
    QLabel* SttTips = nullptr;
    QProgressBar* ProgressExec = nullptr;
    QTimer* TimerAdjust = nullptr;

    // The status that replaces a status beginning with "Connect" after 16 ticks.
    QString NextState;

    // One tick of the timer.
    void TimerAdjust_Action();
    int InnerCount() const { return m_innerCount; }
    int ValueAdded() const { return m_valueAdded; }

private:
    int m_innerCount = 0; // ticks since the timer last moved the bar
    int m_valueAdded = 0; // what the timer added since the status last gave way
};
