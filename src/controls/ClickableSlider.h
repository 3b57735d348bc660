#pragma once

#include <QSlider>

// A horizontal slider whose thumb jumps to the pressed point (snapped to LineStep) and can
// be dragged from there. A value between a negative Minimum and zero is put back to Minimum.
// The owner learns of every change through ValueChanged(); it gets no mouse-down event.
class ClickableSlider : public QSlider
{
    Q_OBJECT
public:
    explicit ClickableSlider(QWidget* parent = nullptr);

    // The old framework's names for the range and the step.
    int Minimum() const { return minimum(); }
    int Maximum() const { return maximum(); }
    int Value() const { return value(); }
    int LineStep() const { return singleStep(); }

Q_SIGNALS:
    void ValueChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Moves Value to the point `x` pixels from the left edge.
    void SetValue(int x);

private:
    void Slider_ValueChanged();
};
