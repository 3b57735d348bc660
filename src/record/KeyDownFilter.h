#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;

// Hands the key presses of the control it is installed on to KeyDown before the control sees
// them; a true result consumes the key.
class KeyDownFilter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    std::function<bool(QKeyEvent*)> KeyDown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
