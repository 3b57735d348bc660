/*
 * Polls the control files on a timer and decides whether the diary is due. A tick serves relaunch
 * mode first, then the quit marker, then the settings, and last compares now with the reminder
 * times and the diary's last start. File contents are not kept between ticks, so a change takes
 * effect on the next one. Quit and SwitchOff only ask the program to end, so the tick must return
 * after them.
 */
#include "agent/Handler.h"

#include "agent/AgentControlFiles.h"
#include "agent/App.h"
#include "agent/CreateLoginItem.h"
#include "agent/FolderItemExtents.h"
#include "platform/Clock.h"
#include "platform/ProgramLauncher.h"
#include "platform/SysLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Agent {

namespace {

// The value of a text's leading decimal digits; 0 when there are none.
int leadingNumber(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        // The limit is tested before each digit is added, so the value cannot overflow: it ends at
        // 1000009 at most. "08" gives 8 and "7x" gives 7.
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || value > 100000)
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

Handler::Handler(App* app, const QString& agentFolder) : m_app(app), m_agentFolder(agentFolder)
{
    setInterval(2000);
    setSingleShot(false);
    connect(this, &QTimer::timeout, this, [this] {
        // Qt does not support exceptions that leave a slot, so one is logged here and ends the
        // agent with code 1.
        try {
            Event_Action();
        } catch (const std::exception& e) {
            App::Event_UnhandledException(QString::fromLocal8Bit(e.what()), {});
            m_app->Quit(1);
        }
    });
}

void Handler::Event_Action()
{
    if (m_app->LaunchMainApp) {
        LaunchMain();
        return;
    }
    const QDir agentFolder(m_agentFolder);
    const QString quit = agentFolder.filePath(AgentControlFiles::QuitFile);
    if (QFileInfo::exists(quit)) {
        // Removed before quitting; a marker left behind would end the next agent on its first
        // tick.
        QFile::remove(quit);
        m_app->Quit();
        return;
    }

    const Date now = Clock::Now();
    // The current time stands in for an empty value: at 14:37, an empty hour with minute=05 gives
    // 14:05.
    int hour = now.Hour();
    int minute = now.Minute();

    const QString support = QFileInfo(agentFolder.absolutePath()).absolutePath();
    const QString settings = support + QLatin1Char('/') + AgentControlFiles::SettingsFile;
    if (!QFileInfo::exists(settings)) {
        SwitchOff();
        return;
    }
    const QStringList parts = FolderItemExtents::ReadAllText(settings).split(QLatin1Char(';'));
    // Too few parts, as from an empty or unreadable file, skip this tick and do not switch the
    // reminder off.
    if (parts.size() < 3)
        return;
    for (const QString& part : parts) {
        const QStringList pieces = part.split(QLatin1Char('='));
        const QString name = pieces.at(0);
        const QString value = pieces.value(1);
        if (name == QLatin1String("launch")) {
            if (value != QLatin1String("true")) {
                SwitchOff();
                return;
            }
        } else if (name == QLatin1String("hour")) {
            if (!value.isEmpty())
                hour = leadingNumber(value);
        } else if (name == QLatin1String("minute")) {
            if (!value.isEmpty())
                minute = leadingNumber(value);
        }
    }
    // Today's time and the day before's, each on its own day's clock: a change of daylight saving
    // between them makes them 23 or 25 hours apart.
    const Date target(now.Year(), now.Month(), now.Day(), hour, minute, 0);
    const Date yesterday(now.Year(), now.Month(), now.Day() - 1, hour, minute, 0);

    const QString lastLaunchFile = support + QLatin1Char('/') + AgentControlFiles::LastLaunchFile;
    if (!QFileInfo::exists(lastLaunchFile))
        return;
    const AgentControlFiles::LastLaunch last =
        AgentControlFiles::ReadLastLaunch(FolderItemExtents::ReadAllText(lastLaunchFile));
    if (!IsDiaryProgram(last.program))
        return;

    // Moments, so that a change of daylight saving between them counts in real time.
    const qint64 n = Clock::MomentSeconds(now);
    const qint64 t = Clock::MomentSeconds(target);
    const qint64 l = last.seconds;
    // A last start at or after now, as when the clock was set back, opens nothing until now has
    // passed it.
    if (l >= n)
        return;
    const qint64 y = Clock::MomentSeconds(yesterday);
    if (l >= t && l >= y)
        return; // started since today's time
    // Once today's time has passed, this keeps a diary whose start is not yet in "LastLaunch" from
    // being opened again every two seconds.
    if (LastLaunchTime && t <= Clock::MomentSeconds(*LastLaunchTime))
        return; // opened for today's time already
    // With a reminder at 08:05 and a last start yesterday at 09:00, a tick at 07:00 waits and one
    // at 08:06 opens. With a last start two days ago, the tick at 07:00 opens already.
    if (t <= n || l < y) {
        LastLaunchTime = now;
        OpenDiary(last.program);
    }
}

void Handler::LaunchMain()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString support = AgentControlFiles::SupportFolder();
    if (QFileInfo(data).isDir() && QFileInfo(support).isDir()) {
        const QString file = support + QLatin1Char('/') + AgentControlFiles::LastLaunchFile;
        if (QFileInfo::exists(file)) {
            const QString program = AgentControlFiles::ReadLastLaunch(FolderItemExtents::ReadAllText(file)).program;
            if (IsDiaryProgram(program))
                OpenDiary(program);
        }
    }
    // Reached whether or not a diary was opened, so relaunch mode lasts a single tick.
    m_app->Quit();
}

void Handler::SwitchOff()
{
    // Without the removal, the next login would start the agent again just to switch itself off.
    CreateLoginItem({m_app->Program(), QStringLiteral("false")});
    m_app->Quit();
}

bool Handler::IsDiaryProgram(const QString& program)
{
    const QFileInfo info(program);
    if (info.isFile() && info.isExecutable() && info.fileName() == AgentControlFiles::DiaryProgram)
        return true;
    // The check is repeated on later ticks, so without this set the same line would fill the log.
    if (!m_refused.contains(program)) {
        m_refused.insert(program);
        SysLog::write(SysLog::LevelNotice, QStringLiteral("*** MerrowinAgent: LastLaunch names no Merrowin program, "
                                                          "ignored: ") +
                                               program + QStringLiteral(" ***"));
    }
    return false;
}

void Handler::OpenDiary(const QString& program)
{
    if (!ProgramLauncher::open(QFileInfo(program).absoluteFilePath()))
        SysLog::write(SysLog::LevelNotice,
                      QStringLiteral("*** MerrowinAgent: failed to open ") + program + QStringLiteral(" ***"));
}

} // namespace Agent
