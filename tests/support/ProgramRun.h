#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The built Merrowin program, started as the user starts it, in the test's HOME and temporary
// folder, with the test driver (tests/driver) working its windows step by step. Nothing of the
// test's own set-up reaches it: no variable for the web engine, no dialog answerer.
class ProgramRun
{
public:
    // `steps` as the driver reads them ("main", "action:ViewReport", "type:EdfNote:text", "web",
    // "stay"); no steps: the program runs undriven. `log` is the driver's file.
    ProgramRun(const QStringList& steps, const QString& log);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Another copy of the program to start (an installed one).
    void setProgram(const QString& program) { m_process.setProgram(program); }
    // Extra variables for the program's environment.
    void setVariable(const QString& name, const QString& value);
    bool start();

    // Waits until the driver has finished the step, or failed, or the program ended; true when
    // the step is done.
    bool waitForStep(const QString& step, int timeoutMs = 180000);
    // Waits for the program to end; true when it ended by itself within the time.
    bool waitForEnd(int timeoutMs = 120000);
    void sendSignal(int signal);

    bool running() const;
    // The program's process id while it runs.
    qint64 processId() const { return m_process.processId(); }
    // Ended by itself with exit status 0.
    bool endedNormally() const;
    // What the driver noted and what the program printed, for failure messages.
    QString report() const;
    QStringList driverLog() const;

private:
    QProcess m_process;
    QString m_log;
    QStringList m_steps;
    mutable QString m_output;
};
