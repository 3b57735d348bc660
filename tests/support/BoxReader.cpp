#include "BoxReader.h"

#include "platform/BusyWork.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

BoxReader::BoxReader(Qt::Key key) : m_key(key)
{
    // A timer turns in every loop of the thread: the box's own, and the busy wait under it.
    QObject::connect(&m_poll, &QTimer::timeout, [this] { look(); });
    m_poll.start(10);
}

BoxReader::~BoxReader() = default;

void BoxReader::look()
{
    if (m_watching && (!m_box || !m_box->isVisible()))
        m_watching = false;
    if (!m_watching) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                m_box = box;
                m_text = box->text();
                m_watching = true;
                m_since.start();
                m_readings = 0;
                m_pressed = false;
                m_covered = false;
                // Noted as it closes: what waited for the box may end before the next look.
                QObject::connect(box, &QDialog::finished, box, [this, box] {
                    if (m_pressed) {
                        answered << m_text;
                        pressed << (box->clickedButton() ? box->clickedButton()->text() : QString());
                    }
                    m_pressed = false;
                    m_watching = false;
                });
                break;
            }
        }
        if (!m_watching)
            return;
    }
    if (!m_covered && QApplication::activeModalWidget() != m_box) {
        m_covered = true;
        covered << m_text;
    }
    if (!m_pressed) {
        // Read for longer than the busy window waits before it shows: it has had its turn by the
        // second look after that, since a timer due earlier fires before a later one.
        if (m_since.elapsed() <= BusyWork::ShowAfterMs || ++m_readings < 2 || (answerOnceAlso && !answerOnceAlso()))
            return;
        m_pressed = true;
        m_lookedAfter = 0;
        QTest::keyClick(m_box->windowHandle(), m_key);
        return;
    }
    // The key is handled as it is sent, and what it queued has run by the second look after it: a
    // box still up then is one the key leaves open.
    if (++m_lookedAfter >= 2) {
        blocked << m_text;
        m_pressed = false;
        m_box->done(0);
    }
}
