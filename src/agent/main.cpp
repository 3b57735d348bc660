/*
 * Runs the agent as a program without windows: the event loop starts only when Event_Open accepts,
 * and a refusal exits with 0.
 */
#include "agent/App.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("MerrowinAgent"));
    Agent::App agent(QCoreApplication::applicationFilePath());
    // Queued, so the tick that emitted Finished returns before the loop is told to exit.
    QObject::connect(
        &agent, &Agent::App::Finished, &app, [](int code) { QCoreApplication::exit(code); }, Qt::QueuedConnection);
    if (!agent.Event_Open())
        return 0;
    return app.exec();
}
