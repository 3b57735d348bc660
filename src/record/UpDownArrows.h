#pragma once

#include <QWidget>

// A pair of small up and down arrows, one over the other; a click on the upper half raises
// Up, on the lower half Down. It takes no keyboard focus.
class UpDownArrows : public QWidget
{
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);

Q_SIGNALS:
    void Up();
    void Down();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_pressed = 0; // 1 up, -1 down, 0 none
};
