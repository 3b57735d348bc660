/*
 * Turns the event loop until a condition holds or LimitMs has passed. script builds on state: each
 * look at the condition also asks the page again once the last answer was refused.
 */
#include "WaitFor.h"

#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <memory>

namespace WaitFor {

bool state(const std::function<bool()>& holds)
{
    return QTest::qWaitFor(holds, LimitMs);
}

bool stateInOwnLoop(const std::function<bool()>& holds)
{
    if (holds())
        return true;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (holds())
            loop.quit();
    });
    // Looks again every millisecond, while the loop goes on serving other events.
    look.start(1);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(LimitMs);
    loop.exec();
    // The loop ends on success and on the limit alike, so the condition itself decides the result.
    return holds();
}

bool script(QWebEnginePage* page, const QString& script, const std::function<bool(const QVariant&)>& accept,
            QVariant* last)
{
    // Shared with the answers, which may come after this function has returned.
    struct Asked
    {
        bool waiting = false;
        bool answered = false;
        QVariant result;
    };
    auto asked = std::make_shared<Asked>();
    QPointer<QWebEnginePage> target(page);
    auto ask = [asked, target, script] {
        if (!target)
            return;
        asked->waiting = true;
        target->runJavaScript(script, [asked](const QVariant& result) {
            asked->waiting = false;
            asked->answered = true;
            asked->result = result;
        });
    };
    // Asks even while an answer is awaited: a script dropped by a load may never answer, and
    // `waiting` would then block the repeat below.
    const QMetaObject::Connection reask = QObject::connect(page, &QWebEnginePage::loadFinished, page, ask);
    ask();
    const bool accepted = state([&] {
        if (asked->answered && accept(asked->result))
            return true;
        if (!asked->waiting)
            ask();
        return false;
    });
    // Otherwise every later load of the page would run the script again.
    QObject::disconnect(reask);
    if (last)
        *last = asked->result;
    return accepted;
}

} // namespace WaitFor
