#include "report/ReportPanel.h"

#include "app/App.h"
#include "platform/ConfinedWebView.h"
#include "platform/Dialogs.h"

#include <QProgressBar>
#include <QResizeEvent>
#include <QTimer>

namespace {

// The viewer asks the panel about every load and keeps to the report's own documents, which
// read nothing outside the report's folder.
class ReportViewerView : public ConfinedWebView
{
    Q_OBJECT
public:
    ReportViewerView(ReportPanel* panel, QWidget* parent) : ConfinedWebView(parent), m_panel(panel) {}

protected:
    bool acceptNavigation(const QUrl& url, bool isLinkClick, bool mainFrame) override
    {
        if (!m_panel->ReportViewer_CancelLoad(url.toString())) {
            if (m_panel->ShowsInViewer(url))
                return true;
            // Anything else leaves the viewer: a web address only when the user clicked it.
            const QString scheme = url.scheme().toLower();
            if (isLinkClick && mainFrame && takeUserGesture() &&
                (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                 scheme == QLatin1String("mailto")))
                App::OpenUrl(url);
        }
        Q_EMIT navigationRefused(url);
        return false;
    }

private:
    ReportPanel* m_panel;
};

} // namespace

ReportPanel::ReportPanel(QWidget* parent) : QWidget(parent) {}

ConfinedWebView* ReportPanel::ReportViewer()
{
    if (!m_viewer) {
        auto* view = new ReportViewerView(this, this);
        view->setObjectName(QStringLiteral("ReportViewer"));
        view->setGeometry(0, 0, width(), height());
        connect(view, &ConfinedWebView::loadStarted, this,
                [this](const QUrl& requested) { ReportViewer_DocumentBegin(requested.toString()); });
        // A long report takes the viewer a while to lay out: a bar shows how far it has come.
        m_progress = new QProgressBar(this);
        m_progress->setObjectName(QStringLiteral("ReportProgress"));
        m_progress->setRange(0, 100);
        m_progress->setTextVisible(false);
        m_progress->hide();
        m_progressDelay = new QTimer(this);
        m_progressDelay->setSingleShot(true);
        m_progressDelay->setInterval(ProgressAfterMs);
        connect(m_progressDelay, &QTimer::timeout, this, [this] {
            placeProgress();
            m_progress->show();
            m_progress->raise();
        });
        connect(view, &ConfinedWebView::loadStarted, this, [this] {
            m_progress->setValue(0);
            m_progressDelay->start();
        });
        connect(view, &ConfinedWebView::loadProgress, m_progress, &QProgressBar::setValue);
        connect(view, &ConfinedWebView::loadFinished, this, [this] {
            m_progressDelay->stop();
            m_progress->hide();
        });
        connect(view, &ConfinedWebView::loadFailed, this, [this](int code, const QString& message) {
            // A load stopped by Cancel or refused above is no error of the document.
            if (code != -3)
                ReportViewer_Error(code, message);
        });
        m_viewer = view;
        view->show();
    }
    return m_viewer;
}

QWidget* ReportPanel::viewerIfCreated() const
{
    return m_viewer;
}

void ReportPanel::ReportViewer_Error(int, const QString& errorMessage)
{
    Dialogs::message(errorMessage, QString(), window());
}

bool ReportPanel::ReportViewer_CancelLoad(const QString&)
{
    return false;
}

void ReportPanel::ReportViewer_DocumentBegin(const QString&) {}

bool ReportPanel::ShowsInViewer(const QUrl& url) const
{
    if (url.scheme().toLower() == QLatin1String("data") || url.toString() == QLatin1String("about:blank"))
        return true;
    return m_viewer && m_viewer->allows(url);
}

void ReportPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_viewer)
        m_viewer->resize(event->size());
    if (m_progress)
        placeProgress();
}

void ReportPanel::placeProgress()
{
    constexpr int kHeight = 6;
    m_progress->setGeometry(0, 0, width(), kHeight);
}

#include "ReportPanel.moc"
