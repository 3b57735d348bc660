#include "support/AKTimer.h"

#include <exception>

#include "platform/SysLog.h"
#include "support/AKCore.h"

AKTimer::AKTimer(QObject* parent) : QTimer(parent)
{
    setInterval(10);
    setSingleShot(false);
    connect(this, &QTimer::timeout, this, &AKTimer::onTimeout);
}

void AKTimer::Action()
{
    AKCore::Tick();
}

void AKTimer::onTimeout()
{
    // An error must not unwind through the event loop: the rest of this tick is skipped.
    try {
        Action();
    } catch (const std::exception& e) {
        SysLog::write(SysLog::LevelError, QStringLiteral("AKTimer.Action: ") + QString::fromUtf8(e.what()));
    }
}
