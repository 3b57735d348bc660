/*
 * Hands its painting to the Paint callback; without one, draws nothing.
 */
#include "record/PaintCanvas.h"

#include <QPainter>

void PaintCanvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    if (Paint)
        Paint(g);
}
