#include "controls/ClickableSlider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <cmath>

ClickableSlider::ClickableSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    connect(this, &QSlider::valueChanged, this, &ClickableSlider::Slider_ValueChanged);
}

void ClickableSlider::SetValue(int x)
{
    const int w = width();
    if (w <= 0)
        return; // a slider of no width has no point to jump to
    const int r = maximum() - minimum();
    int v = static_cast<int>(std::lround(static_cast<double>(x) / w * r));
    const int step = singleStep();
    if (step > 1) {
        const int half = step / 2;
        int s = (v / step) * step;
        int rem = v - s;
        if (s < step)
            s = 0;
        else if (s < r / 2)
            rem -= 2;
        if (s > r - step)
            s = r;
        else if (s != 0 && rem > half)
            s += step;
        v = s;
    }
    setValue(v + minimum() < 0 ? minimum() : v + minimum());
}

void ClickableSlider::mousePressEvent(QMouseEvent* event)
{
    SetValue(static_cast<int>(event->position().x()));
    // Let the slider's own handling take the press on the thumb where it now stands, so the
    // user drags it from there.
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    QPointF at = event->position();
    if (!handle.contains(at.toPoint()))
        at = QPointF(handle.center());
    QMouseEvent press(event->type(), at, mapToGlobal(at), event->button(), event->buttons(), event->modifiers());
    QSlider::mousePressEvent(&press);
    event->setAccepted(press.isAccepted());
}

void ClickableSlider::Slider_ValueChanged()
{
    if (value() < 0 && value() != minimum())
        setValue(minimum());
    Q_EMIT ValueChanged();
}
