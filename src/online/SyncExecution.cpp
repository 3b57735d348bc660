/*
 * Shows the progress of a sync and keeps the bar moving by a timer that runs from the page's
 * construction. The text of the status label itself decides what a tick does: a status beginning
 * with "Connect" waits to be replaced by NextState, while other statuses let the bar creep on if
 * NextState is set.
 */
#include "online/SyncExecution.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

SyncExecution::SyncExecution(QWidget* parent) : QWidget(parent)
{
    setFixedSize(480, 208);
    SttTitle = new QLabel(this);
    SttTitle->setGeometry(2, 9, 476, 46);
    SttTitle->setWordWrap(true);
    SttTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ProgressExec = new QProgressBar(this);
    ProgressExec->setGeometry(17, 102, 447, 20);
    ProgressExec->setRange(0, 2200);
    ProgressExec->setValue(0);
    ProgressExec->setTextVisible(false);

    SttTips = new QLabel(QStringLiteral("Starting..."), this);
    SttTips->setGeometry(19, 129, 447, 24);
    SttTips->setTextFormat(Qt::PlainText);
    QFont small = font();
    small.setPixelSize(11);
    SttTips->setFont(small);

    TimerAdjust = new QTimer(this);
    TimerAdjust->setInterval(1000);
    connect(TimerAdjust, &QTimer::timeout, this, &SyncExecution::TimerAdjust_Action);
    TimerAdjust->start();
}

void SyncExecution::TimerAdjust_Action()
{
    ++m_innerCount;
    if (SttTips->text().left(7) == QLatin1String("Connect")) {
        if (m_innerCount > 15) {
            m_innerCount = 0;
            SttTips->setText(NextState);
            ProgressExec->setValue(ProgressExec->value() + 10);
            // The step just made counts towards the limit below.
            m_valueAdded = 10;
        }
        return;
    }
    // One step of 10 units every tenth tick. The limit is tested before the step, so the sum ends
    // at 560: from 10, that takes 55 steps, or about 550 seconds.
    if (m_valueAdded <= 550 && !NextState.isEmpty() && m_innerCount > 9) {
        m_innerCount = 0;
        ProgressExec->setValue(ProgressExec->value() + 10);
        m_valueAdded += 10;
    }
}
