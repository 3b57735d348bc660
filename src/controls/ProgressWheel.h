#pragma once

#include <QTimer>
#include <QWidget>

// The busy wheel: twelve spokes turning while it is shown.
class ProgressWheel : public QWidget
{
public:
    explicit ProgressWheel(QWidget* parent);

protected:
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override;

private:
    QTimer m_timer;
    int m_step = 0;
};
