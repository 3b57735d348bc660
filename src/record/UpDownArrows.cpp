/*
 * Draws two button halves by hand and sends Up or Down as soon as the left button goes down,
 * without waiting for the release.
 */
#include "record/UpDownArrows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSpinBox>

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void UpDownArrows::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int half = height() / 2;
    // The lower half takes the odd pixel: a height of 15 gives 7 above and 8 below.
    const QRect halves[] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = halves[i];
        if ((i == 0 && m_pressed == 1) || (i == 1 && m_pressed == -1))
            option.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &p, this);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &option, &p, this);
    }
}

void UpDownArrows::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Same split as in paintEvent, so with a height of 15 a press at y = 7 means down.
    m_pressed = event->position().y() < height() / 2 ? 1 : -1;
    update();
    if (m_pressed == 1)
        Q_EMIT Up();
    else
        Q_EMIT Down();
}

void UpDownArrows::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = 0;
    update();
}
