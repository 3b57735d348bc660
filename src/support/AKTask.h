#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

// One animation of one item (a window or a control). Subclasses override HasCompleted and Perform.
// The item is held weakly: a task whose item has been destroyed changes nothing.
class AKTask
{
public:
    AKTask();
    virtual ~AKTask();

    AKTask(const AKTask&) = delete;
    AKTask& operator=(const AKTask&) = delete;

    virtual bool HasCompleted();
    bool HasStarted() const;
    QObject* Item() const;
    std::shared_ptr<AKTask> NextTask() const;
    // Appends `task` to the end of the chain that runs after this task.
    void SetNextTask(const std::shared_ptr<AKTask>& task);
    // 1 when `other` is none, 0 when both have the same identifier, -1 otherwise.
    qint32 Operator_Compare(const AKTask* other) const;
    virtual void Perform(bool lastFrame);
    // Microseconds since the task started.
    double RunTime() const;
    void Start();
    double StartTime() const;
    qint32 UniqueID() const;

    // Clock value of the task's last ordinary frame; 0 before its first frame.
    double LastFrameTime = 0;

protected:
    // Refuses none.
    void SetItem(QObject* item);
    // Raised by Start.
    virtual void Started() {}
    // A pseudo-random integer from lowest to highest, both included.
    static qint32 Rand(qint32 lowest, qint32 highest);

private:
    qint32 mIdentifier = 0;
    QPointer<QObject> pItem;
    std::shared_ptr<AKTask> pNextTask;
    double pStartTime = 0;
};
