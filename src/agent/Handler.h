#pragma once

#include <QSet>
#include <QString>
#include <QTimer>
#include <optional>

#include "platform/Date.h"

namespace Agent {

class App;

// The agent's timer. Every two seconds it looks for the quit marker, reads "AgentSettings" and
// "LastLaunch" afresh and opens the diary program when its daily time has come: once for each
// day's time, and at once when the diary has not been started since the day before's time.
class Handler : public QTimer
{
    Q_OBJECT
public:
    // `agentFolder` is the folder of the running agent: the support folder's "Agent".
    Handler(App* app, const QString& agentFolder);

    // One tick.
    void Event_Action();
    // Relaunch mode: opens the diary program named in "LastLaunch" and quits.
    void LaunchMain();

    // When this run of the agent last opened the diary; not set until it has.
    std::optional<Date> LastLaunchTime;

private:
    // Reminder off (or never set): no login item any more, and the agent ends.
    void SwitchOff();
    // True for an existing executable named Merrowin; anything else is logged (once) and ignored.
    bool IsDiaryProgram(const QString& program);
    void OpenDiary(const QString& program);

    App* m_app;
    QString m_agentFolder;
    QSet<QString> m_refused; // programs already logged as refused
};

} // namespace Agent
