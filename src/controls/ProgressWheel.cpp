/*
 * Draws twelve spokes whose opacity depends on a step counter; a timer, running while the widget
 * is shown, advances the counter every 80 ms, so a full turn takes 960 ms.
 */
#include "controls/ProgressWheel.h"

#include <QPainter>

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent)
{
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double radius = qMin(width(), height()) / 2.0;
    for (int i = 0; i < 12; ++i) {
        QColor c = palette().color(QPalette::WindowText);
        // Opacity climbs from 0.15 to 1.0 around the wheel. At step 0 spoke 11 is strongest; at
        // step 1 it is spoke 0.
        c.setAlphaF(0.15 + 0.85 * ((i + 12 - m_step) % 12) / 11.0);
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.95));
        p.rotate(30);
    }
}
