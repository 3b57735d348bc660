#include "charts/SmallArrow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

SmallArrow::SmallArrow(Facing facing, QWidget* parent) : QWidget(parent), m_facing(facing)
{
    setFixedSize(10, 10);
    setCursor(Qt::PointingHandCursor);
}

void SmallArrow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? palette().color(QPalette::WindowText) : palette().color(QPalette::Mid));
    const QPolygonF triangle =
        m_facing == Back ? QPolygonF{{8.5, 1}, {8.5, 9}, {1.5, 5}} : QPolygonF{{1.5, 1}, {1.5, 9}, {8.5, 5}};
    p.drawPolygon(triangle);
}

void SmallArrow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT mouseDown(event->position().toPoint().x(), event->position().toPoint().y());
}
