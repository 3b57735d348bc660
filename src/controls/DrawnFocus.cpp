#include "controls/DrawnFocus.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace {

bool acts(const DrawnAccessibility::Part& part)
{
    return part.press && part.enabled;
}

} // namespace

DrawnFocus::DrawnFocus(QWidget* control, Parts parts) : QObject(control), m_control(control), m_parts(std::move(parts))
{
    control->setFocusPolicy(Qt::TabFocus);
    control->installEventFilter(this);
}

int DrawnFocus::step(const QList<DrawnAccessibility::Part>& parts, int from, bool forward) const
{
    for (int i = from; i >= 0 && i < parts.size(); i += forward ? 1 : -1)
        if (acts(parts.at(i)))
            return i;
    return -1;
}

int DrawnFocus::Current() const
{
    // The parts may have changed since the focus came (a page of the sub-toolbar rebuilt):
    // the focus stays at its place, or on the nearest part before it that acts.
    const QList<DrawnAccessibility::Part> parts = m_parts();
    const int at = qMin(m_current, int(parts.size()) - 1);
    const int before = step(parts, at, false);
    return before >= 0 ? before : step(parts, 0, true);
}

void DrawnFocus::PaintFrame(QPainter& painter) const
{
    if (!m_control->hasFocus())
        return;
    const int current = Current();
    if (current < 0)
        return;
    QStyleOptionFocusRect option;
    option.initFrom(m_control);
    option.rect = m_parts().at(current).rect;
    option.state |= QStyle::State_HasFocus;
    option.backgroundColor = m_control->palette().color(m_control->backgroundRole());
    painter.save();
    m_control->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, m_control);
    // The style's frame is faint, and on a dark face (a selected segment) all but gone: an edge
    // in the highlight colour shows the focus on every face.
    // Its corner pixels are left out, so that it follows the round corners of a face.
    const QRect r = option.rect;
    const QColor edge = m_control->palette().color(QPalette::Active, QPalette::Highlight);
    painter.fillRect(r.left() + 1, r.top(), r.width() - 2, 1, edge);
    painter.fillRect(r.left() + 1, r.bottom(), r.width() - 2, 1, edge);
    painter.fillRect(r.left(), r.top() + 1, 1, r.height() - 2, edge);
    painter.fillRect(r.right(), r.top() + 1, 1, r.height() - 2, edge);
    painter.restore();
}

bool DrawnFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        const QList<DrawnAccessibility::Part> parts = m_parts();
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason)
            m_current = step(parts, 0, true);
        else if (reason == Qt::BacktabFocusReason)
            m_current = step(parts, int(parts.size()) - 1, false);
        else
            m_current = Current();
        m_control->update();
        break;
    }
    case QEvent::FocusOut:
        m_control->update();
        break;
    case QEvent::KeyPress: {
        if (!m_control->hasFocus())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool tab = key->key() == Qt::Key_Tab && !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
        const bool backtab = key->key() == Qt::Key_Backtab || (tab && (modifiers & Qt::ShiftModifier));
        if (tab || backtab) {
            // Through the parts first; past the last one the window moves the focus on.
            const int current = Current();
            const int next = current < 0 ? -1 : step(m_parts(), current + (backtab ? -1 : 1), !backtab);
            if (next < 0)
                return false;
            m_current = next;
            m_control->update();
            return true;
        }
        const bool activate =
            key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!activate || modifiers != Qt::NoModifier)
            return false;
        const int current = Current();
        if (current < 0)
            return false;
        if (!key->isAutoRepeat()) {
            m_current = current;
            // What the part does may rebuild the parts, or end the control's window.
            const std::function<void()> press = m_parts().at(current).press;
            const QPointer<QWidget> control = m_control;
            press();
            if (control)
                control->update();
        }
        return true;
    }
    default:
        break;
    }
    return false;
}
