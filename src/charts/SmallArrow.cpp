#include "charts/SmallArrow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

SmallArrow::SmallArrow(Facing facing, QWidget* parent) : QWidget(parent), m_facing(facing)
{
    setFixedSize(10, 10);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void SmallArrow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // With the keyboard's focus the arrow takes the highlight colour: it has no room for a ring.
    p.setBrush(!isEnabled() ? palette().color(QPalette::Mid)
               : hasFocus() ? palette().color(QPalette::Highlight)
                            : palette().color(QPalette::WindowText));
    const QPolygonF triangle =
        m_facing == Back ? QPolygonF{{8.5, 1}, {8.5, 9}, {1.5, 5}} : QPolygonF{{1.5, 1}, {1.5, 9}, {8.5, 5}};
    p.drawPolygon(triangle);
}

void SmallArrow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT mouseDown(event->position().toPoint().x(), event->position().toPoint().y());
}

// Space or Return on the focused arrow press it, as a click in its middle does.
void SmallArrow::keyPressEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat() &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT mouseDown(width() / 2, height() / 2);
        return;
    }
    QWidget::keyPressEvent(event);
}

void SmallArrow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void SmallArrow::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}
