/*
 * Keeps the state that animations share: a weakly held item, a start time, an identifier and an
 * owning link to the next task. Start stamps the clock, and RunTime counts from that stamp. A
 * stamp of 0 means that the task has not started.
 */
#include "support/AKTask.h"

#include <QRandomGenerator>
#include <random>

#include "platform/Errors.h"
#include "support/AKCore.h"

AKTask::AKTask()
{
    // "1" followed by eleven random digits, kept to its low 32 bits.
    qint64 joined = 1;
    for (int i = 0; i < 11; ++i)
        joined = joined * 10 + Rand(0, 9);
    // The joined number needs more than 32 bits, so its high part is dropped: 100000000000 becomes
    // 1215752192. The result can be negative.
    mIdentifier = qint32(quint32(quint64(joined)));
}

AKTask::~AKTask() = default;

bool AKTask::HasCompleted()
{
    throw NilObjectException(QStringLiteral("Subclasses of AKTask must override the HasCompleted method."));
}

void AKTask::Perform(bool)
{
    throw NilObjectException(QStringLiteral("Subclasses of AKTask must override the Perform method."));
}

bool AKTask::HasStarted() const
{
    return pStartTime != 0;
}

QObject* AKTask::Item() const
{
    return pItem;
}

void AKTask::SetItem(QObject* item)
{
    if (!item)
        throw NilObjectException(QStringLiteral("AKTask must receive a non-nil item to animate."));
    pItem = item;
}

std::shared_ptr<AKTask> AKTask::NextTask() const
{
    return pNextTask;
}

void AKTask::SetNextTask(const std::shared_ptr<AKTask>& task)
{
    // Walks to the last task, so later additions keep their order. The task must not already be in
    // this chain, or the walk would never end.
    AKTask* last = this;
    while (last->pNextTask)
        last = last->pNextTask.get();
    last->pNextTask = task;
}

qint32 AKTask::Operator_Compare(const AKTask* other) const
{
    if (!other)
        return 1;
    return other->mIdentifier == mIdentifier ? 0 : -1;
}

double AKTask::RunTime() const
{
    return AKCore::Microseconds() - pStartTime;
}

void AKTask::Start()
{
    // Stamped before the hook, so RunTime is already valid inside Started.
    pStartTime = AKCore::Microseconds();
    Started();
}

double AKTask::StartTime() const
{
    return pStartTime;
}

qint32 AKTask::UniqueID() const
{
    return mIdentifier;
}

qint32 AKTask::Rand(qint32 lowest, qint32 highest)
{
    static std::mt19937 generator(QRandomGenerator::system()->generate());
    return std::uniform_int_distribution<qint32>(lowest, highest)(generator);
}
