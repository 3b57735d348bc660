#pragma once

#include <QWidget>

// A small arrow control: a 10 x 10 triangle facing back (left) or forward (right) that reports
// when the mouse button goes down on it, or Space or Return is pressed while it has the focus.
class SmallArrow : public QWidget
{
    Q_OBJECT
public:
    enum Facing { Forward = 0, Back = 1 };

    explicit SmallArrow(Facing facing, QWidget* parent = nullptr);

    Facing facing() const { return m_facing; }

Q_SIGNALS:
    void mouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Facing m_facing;
};
