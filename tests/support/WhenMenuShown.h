#pragma once

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <memory>

// Works the real pop-up menu once it is up: the press or key that opens it runs the menu's own
// loop until the menu closes, in which the poll looks for it. The poll ends with its owner.
inline std::unique_ptr<QTimer> whenMenuShown(const std::function<void(QMenu*)>& work)
{
    auto poll = std::make_unique<QTimer>();
    QTimer* timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, [timer, work] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        timer->stop();
        work(menu);
        if (menu->isVisible()) // a failed check left it open: the press must still end
            menu->close();
    });
    poll->start(5);
    return poll;
}
