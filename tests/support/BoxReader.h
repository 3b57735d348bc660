#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class QMessageBox;

// Stands in for a user before the real message boxes of the dialog service (no answerer
// installed): once a box is on screen and has stayed there for longer than the busy window's
// delay, it presses the key (Return unless told) on the box's own window through the window system's path, which a
// modal window shown above the box blocks, as it blocks the user's keys. It notes what it saw. A
// box that the key leaves open (still up once what the key started has run) is closed directly,
// so that a test of a box nobody can answer fails at once instead of hanging.
class BoxReader
{
public:
    explicit BoxReader(Qt::Key key = Qt::Key_Return);
    ~BoxReader();
    BoxReader(const BoxReader&) = delete;
    BoxReader& operator=(const BoxReader&) = delete;

    // The messages of the boxes answered by the key, in order, and the caption of the button that
    // the key pressed on each.
    QStringList answered;
    QStringList pressed;
    // The messages of the boxes that the key could not close.
    QStringList blocked;
    // The messages of the boxes that another modal window covered while they were open.
    QStringList covered;
    // When set, a box is answered only once this holds as well (asked at each look): a user who
    // takes longer over the box.
    std::function<bool()> answerOnceAlso;

private:
    void look();

    Qt::Key m_key;
    QTimer m_poll;
    QPointer<QMessageBox> m_box;
    QString m_text;
    bool m_watching = false;
    QElapsedTimer m_since;
    int m_readings = 0;
    bool m_pressed = false;
    int m_lookedAfter = 0;
    bool m_covered = false;
};
