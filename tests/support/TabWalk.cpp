/*
 * Moves the focus with key events and records who holds it as a list of names. Each press in walk
 * goes to the window of the present focus widget, and the next waits until the focus has changed,
 * so no press overtakes the one before. A walk that gets stuck ends early with a line that says
 * where; round builds the list that a complete walk is compared with.
 */
#include "TabWalk.h"

#include "WaitFor.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

QString holder(const QList<TabWalk::Control>& controls)
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return QStringLiteral("<none>");
    // The first match wins, so a control that lies inside another listed one must come before it.
    for (const TabWalk::Control& c : controls)
        if (c.widget == focused || c.widget->isAncestorOf(focused))
            return QString::fromLatin1(c.name);
    return QStringLiteral("<%1>").arg(QString::fromLatin1(focused->metaObject()->className()));
}

} // namespace

namespace TabWalk {

QStringList walk(const QList<Control>& controls, QWidget* from, int presses, bool forward)
{
    QStringList held;
    from->setFocus(Qt::OtherFocusReason);
    if (!WaitFor::state([&] {
            const QWidget* f = QApplication::focusWidget();
            return f && (f == from || from->isAncestorOf(f));
        }))
        return {QStringLiteral("<the first control never took the focus>")};
    for (int i = 0; i < presses; ++i) {
        // A guarded pointer, because the wait below turns the event loop, in which the widget may
        // be deleted.
        const QPointer<QWidget> before = QApplication::focusWidget();
        QWindow* window = before ? before->window()->windowHandle() : nullptr;
        if (!window) {
            held << QStringLiteral("<no window>");
            break;
        }
        if (forward)
            QTest::keyClick(window, Qt::Key_Tab);
        else
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        if (!WaitFor::state([&] { return QApplication::focusWidget() != before; })) {
            held << holder(controls) + QStringLiteral(" (Tab left the focus there)");
            break;
        }
        held << holder(controls);
    }
    return held;
}

QStringList round(const QList<Control>& controls)
{
    QStringList names;
    // For three controls the indexes are 1, 2, 0; an empty list gives an empty result.
    for (qsizetype i = 1; i <= controls.size(); ++i)
        names << QString::fromLatin1(controls.at(i % controls.size()).name);
    return names;
}

} // namespace TabWalk
