#pragma once

#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <algorithm>

// The program's real message boxes, each pressed away by its default button as soon as it shows,
// and the event loop's longest stall meanwhile: a timer on the event loop ticks, and the longest
// time between two of its ticks is the longest that no window could be drawn or answer a click.
class RealBoxes
{
public:
    RealBoxes() : m_previous(Dialogs::answerer())
    {
        Dialogs::setAnswerer(nullptr);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_tick.start(5);
    }
    ~RealBoxes()
    {
        m_tick.stop();
        Dialogs::setAnswerer(m_previous);
    }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

    // The texts of the boxes, as they showed them (the text, and the informative text below it).
    QStringList texts;

    qint64 longestStallMs() const { return std::max(m_longest, m_clock.elapsed() - m_last); }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts << (box->informativeText().isEmpty() ? box->text() : box->text() + '\n' + box->informativeText());
        if (QAbstractButton* button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0))
            button->click();
    }

    Dialogs::Answerer* m_previous;
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
