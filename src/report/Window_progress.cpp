/*
 * Keeps a single progress dialog and lends it to whichever window is passed to ShowWithin. That
 * window becomes m_owner, which the other methods then work from: eventFilter swallows its close
 * events, hideEvent takes the filter off again, and activation changes are reported for it instead
 * of for the sheet.
 */
#include "report/Window_progress.h"

#include "controls/ActiveWindowTracking.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>

namespace {
QPointer<Window_progress> g_instance;
}

Window_progress* Window_progress::Instance()
{
    // The QPointer turns null when the dialog is destroyed, for instance together with the owner
    // that is its Qt parent, so the next call builds a new one.
    if (!g_instance)
        g_instance = new Window_progress;
    return g_instance;
}

bool Window_progress::IsShowing()
{
    return g_instance && g_instance->isVisible();
}

Window_progress::Window_progress(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Window_progress"));
    setWindowTitle(QStringLiteral("Progress"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(380, 81);

    SttStatus = new QLabel(QStringLiteral("Gathering information..."), this);
    SttStatus->setObjectName(QStringLiteral("SttStatus"));
    SttStatus->setGeometry(20, 14, 348, 20);

    ProgBar = new QProgressBar(this);
    ProgBar->setObjectName(QStringLiteral("ProgBar"));
    ProgBar->setGeometry(20, 41, 340, 20);
    ProgBar->setRange(0, 100);
    ProgBar->setValue(0);
    ProgBar->setTextVisible(false);
}

void Window_progress::ShowWithin(QWidget* window)
{
    if (m_owner)
        m_owner->removeEventFilter(this);
    m_owner = window ? window->window() : nullptr;
    // Passing the flags keeps the sheet a window of its own; setParent with the parent alone would
    // embed it as a child.
    if (m_owner && parentWidget() != m_owner)
        setParent(m_owner, windowFlags());
    setWindowModality(m_owner ? Qt::WindowModal : Qt::ApplicationModal);
    // Installed only after setParent, which hides a visible sheet: hideEvent would take the filter
    // straight off the new owner.
    if (m_owner)
        m_owner->installEventFilter(this);
    show();
    raise();
}

bool Window_progress::eventFilter(QObject* watched, QEvent* event)
{
    // The owner stays open while the document is written.
    if (watched == m_owner && event->type() == QEvent::Close && isVisible()) {
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Window_progress::hideEvent(QHideEvent* event)
{
    if (m_owner)
        m_owner->removeEventFilter(this);
    QDialog::hideEvent(event);
}

void Window_progress::changeEvent(QEvent* event)
{
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
    QDialog::changeEvent(event);
}

void Window_progress::Event_Activate()
{
    // A sheet records the window within which it shows.
    ActiveWindowTracking::activated(m_owner ? m_owner.data() : parentWidget());
}

void Window_progress::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(m_owner ? m_owner.data() : parentWidget());
}
