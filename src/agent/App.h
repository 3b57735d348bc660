#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLockFile;

namespace Agent {

class Handler;

// The reminder agent's start-up: it runs only from the support folder's "Agent" folder, as the
// one agent of the user, registers itself as a login item and starts its timer. It opens no
// window and shows no message: what it reports goes to the system log.
class App : public QObject
{
    Q_OBJECT
public:
    // `program` is the running agent's executable.
    explicit App(const QString& program, QObject* parent = nullptr);
    ~App() override;

    // The start-up; false when the agent is to end at once.
    bool Event_Open();
    // Logs an error that nothing handled; false: it is not handled (the agent ends).
    static bool Event_UnhandledException(const QString& message, const QStringList& stack);

    // Relaunch mode (the agent runs from the temporary folder): open the diary once and end.
    bool LaunchMainApp = false;

    QString Program() const { return m_program; }
    Handler* Timer() const { return h.get(); }
    // Stops the timer and asks the program to end with `code`.
    void Quit(int code = 0);

Q_SIGNALS:
    void Finished(int code);

private:
    void RunTimer();

    QString m_program;
    std::unique_ptr<Handler> h;
    std::unique_ptr<QLockFile> Mu;
};

} // namespace Agent
