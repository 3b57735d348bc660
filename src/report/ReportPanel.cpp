#include "report/ReportPanel.h"

#include "app/App.h"
#include "platform/ConfinedWebView.h"
#include "platform/Dialogs.h"

#include <QChildEvent>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// The viewer answers the Edit menu through its own actions, and notes when the user last
// clicked or pressed a key in it.
class ReportViewerView : public ConfinedWebView
{
    Q_OBJECT
public:
    explicit ReportViewerView(QWidget* parent) : ConfinedWebView(parent) {}

    // True once within a short time after the user's click or key press in the viewer.
    bool takeUserGesture()
    {
        const bool recent = m_lastInput.isValid() && m_lastInput.elapsed() < 500;
        m_lastInput.invalidate();
        return recent;
    }

protected:
    // The page is drawn by a child widget that gets the input.
    void childEvent(QChildEvent* event) override
    {
        if (event->added() && event->child()->isWidgetType())
            event->child()->installEventFilter(this);
        ConfinedWebView::childEvent(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress)
            m_lastInput.start();
        return ConfinedWebView::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_lastInput;
};

// The page of the viewer: it asks the panel about every load and keeps the viewer on the
// report's own documents, which read nothing outside the report's folder.
class ReportPage : public ConfinedWebPage
{
public:
    ReportPage(ReportPanel* panel, ReportViewerView* view) : ConfinedWebPage(view), m_panel(panel), m_view(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!m_panel->ReportViewer_CancelLoad(url.toString())) {
            if (m_panel->ShowsInViewer(url))
                return true;
            // Anything else leaves the viewer: a web address only when the user clicked it.
            const QString scheme = url.scheme().toLower();
            if (type == NavigationTypeLinkClicked && isMainFrame && m_view->takeUserGesture() &&
                (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                 scheme == QLatin1String("mailto")))
                App::OpenUrl(url);
        }
        Q_EMIT m_view->navigationRefused(url);
        return false;
    }

private:
    ReportPanel* m_panel;
    ReportViewerView* m_view;
};

} // namespace

ReportPanel::ReportPanel(QWidget* parent) : QWidget(parent) {}

ConfinedWebView* ReportPanel::ReportViewer()
{
    if (!m_viewer) {
        auto* view = new ReportViewerView(this);
        view->setObjectName(QStringLiteral("ReportViewer"));
        auto* page = new ReportPage(this, view);
        view->setConfinedPage(page);
        view->setGeometry(0, 0, width(), height());
        connect(page, &QWebEnginePage::loadStarted, this,
                [this, page] { ReportViewer_DocumentBegin(page->requestedUrl().toString()); });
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
        connect(page, &QWebEnginePage::loadStarted, this, [this] {
            m_progress->setValue(0);
            m_progressDelay->start();
        });
        connect(page, &QWebEnginePage::loadProgress, m_progress, &QProgressBar::setValue);
        connect(page, &QWebEnginePage::loadFinished, this, [this] {
            m_progressDelay->stop();
            m_progress->hide();
        });
        connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            // A load stopped by Cancel or refused above is no error of the document.
            if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.errorCode() != -3)
                ReportViewer_Error(info.errorCode(), info.errorString());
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
