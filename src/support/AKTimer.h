#pragma once

#include <QTimer>

// The engine's repeating 10 ms timer; each timeout runs the frame step.
class AKTimer : public QTimer
{
    Q_OBJECT

public:
    explicit AKTimer(QObject* parent = nullptr);

    // The frame step: starts new tasks, draws the frames that are due, finishes completed tasks and
    // stops the engine when no task is left. Errors of a task are passed on to the caller.
    void Action();

private:
    void onTimeout();
};
