/*
 * Walks a caller's list of controls as a ring, from the one holding the focus to the nearest that
 * Tab can reach.
 */
#include "controls/TabChain.h"

#include <QApplication>
#include <QWidget>

namespace {

// The focus policy is read at the end of the proxy chain, where setFocus() lands.
bool reachableByTab(const QWidget* control)
{
    const QWidget* target = control;
    while (target->focusProxy())
        target = target->focusProxy();
    return control->isVisible() && control->isEnabled() && target->isEnabled() &&
           (target->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

} // namespace

namespace TabChain {

bool step(QWidget* window, const QList<QWidget*>& order, bool next)
{
    const QWidget* focused = QApplication::focusWidget();
    if (focused && focused != window && !window->isAncestorOf(focused))
        return false;
    const qsizetype n = order.size();
    // Without a control holding the focus, the walk starts just outside the list.
    qsizetype at = next ? -1 : n;
    for (qsizetype i = 0; i < n && focused; ++i)
        if (order.at(i) == focused || order.at(i)->isAncestorOf(focused)) {
            at = i;
            break;
        }
    for (qsizetype k = 1; k <= n; ++k) {
        // The second modulo lifts negative remainders: with n = 3, stepping back from 0 gives -1,
        // then 2. The last k comes back to the starting control itself.
        QWidget* control = order.at(((at + (next ? k : -k)) % n + n) % n);
        if (reachableByTab(control)) {
            control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace TabChain
