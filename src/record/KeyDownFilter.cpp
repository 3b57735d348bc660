/*
 * Offers key presses to KeyDown first; without a callback, or on false, QObject's filter decides.
 */
#include "record/KeyDownFilter.h"

#include <QKeyEvent>

bool KeyDownFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && KeyDown && KeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}
