#pragma once

#include <QWidget>
#include <functional>

// A control that its owner draws: every paint calls Paint with a painter on the control.
class PaintCanvas : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    std::function<void(QPainter&)> Paint;

protected:
    void paintEvent(QPaintEvent* event) override;
};
