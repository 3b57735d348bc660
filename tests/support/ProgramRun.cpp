/*
 * Starts the program as a child process and follows it through the log file its driver writes. The
 * constructor prepares the environment, which can still be changed until start(). The waits poll
 * the log and the process state while Qt's event loop keeps running, and the destructor kills a
 * program that is still there, so none outlives its test.
 */
#include "ProgramRun.h"

#include <QFile>
#include <QTest>
#include <algorithm>
#include <csignal>

ProgramRun::ProgramRun(const QStringList& steps, const QString& log) : m_log(log), m_steps(steps)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program decides on the web engine's sandbox by itself, as it does for the user.
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The driver enters the program as a preloaded library and gets its steps as one string joined
    // by semicolons, so no step may contain one.
    if (!steps.isEmpty()) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MERROWIN_DRIVER));
        env.insert(QStringLiteral("MERROWIN_DRIVER_STEPS"), steps.join(QLatin1Char(';')));
        env.insert(QStringLiteral("MERROWIN_DRIVER_LOG"), log);
    }
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setProgram(QStringLiteral(MERROWIN_BIN_DIR "/Merrowin"));
}

ProgramRun::~ProgramRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
}

// Has an effect only before start(), since a process takes its environment when it starts.
void ProgramRun::setVariable(const QString& name, const QString& value)
{
    QProcessEnvironment env = m_process.processEnvironment();
    env.insert(name, value);
    m_process.setProcessEnvironment(env);
}

bool ProgramRun::start()
{
    // A log left by an earlier run could hold the same "done" line and end a wait too early.
    QFile::remove(m_log);
    m_process.start();
    return m_process.waitForStarted(30000);
}

// A log that doesn't exist yet reads as empty, which means no step done so far.
QStringList ProgramRun::driverLog() const
{
    QFile f(m_log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool ProgramRun::waitForStep(const QString& step, int timeoutMs)
{
    const QString done = QStringLiteral("done ") + step;
    auto finished = [&] {
        const QStringList log = driverLog();
        const bool failed = std::any_of(log.begin(), log.end(),
                                        [](const QString& line) { return line.startsWith(QLatin1String("failed ")); });
        return log.contains(done) || failed || !running();
    };
    // The wait also ends on a failure or when the program stops, so the log is read again to see
    // whether this step was done.
    return QTest::qWaitFor(finished, timeoutMs) && driverLog().contains(done);
}

bool ProgramRun::waitForEnd(int timeoutMs)
{
    return QTest::qWaitFor([this] { return !running(); }, timeoutMs);
}

// Call it only while the program runs: otherwise the process id is 0, and kill() would signal the
// test's own process group.
void ProgramRun::sendSignal(int signal)
{
    ::kill(pid_t(m_process.processId()), signal);
}

bool ProgramRun::running() const
{
    return m_process.state() != QProcess::NotRunning;
}

bool ProgramRun::endedNormally() const
{
    return !running() && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QString ProgramRun::report() const
{
    // Reading drains the process's buffer, so the text is gathered in m_output and a second report
    // still shows the earlier output.
    m_output += QString::fromLocal8Bit(const_cast<QProcess&>(m_process).readAll());
    QString text = QStringLiteral("steps: ") + m_steps.join(QLatin1Char(';')) + QStringLiteral("\ndriver: ") +
                   driverLog().join(QStringLiteral(" / "));
    if (!running())
        text += QStringLiteral("\nended: ") + (m_process.exitStatus() == QProcess::CrashExit
                                                   ? QStringLiteral("crashed")
                                                   : QStringLiteral("status %1").arg(m_process.exitCode()));
    text += QStringLiteral("\noutput:\n") + m_output;
    return text;
}
