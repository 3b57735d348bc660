#include "report/ReportPanel.h"

#include "app/App.h"
#include "platform/ConfinedWebView.h"
#include "platform/Dialogs.h"

#include <QJsonArray>
#include <QJsonDocument>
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

ReportPanel::~ReportPanel()
{
    // The viewer goes first, while the panel is whole: an answer of its page still on its way
    // finds the parts dropped.
    ++m_generation;
    m_nextPart = {};
    delete m_viewer;
}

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
        connect(view, &ConfinedWebView::loadProgress, this, [this](int percent) {
            if (!m_nextPart)
                m_progress->setValue(percent);
        });
        connect(view, &ConfinedWebView::loadFinished, this, &ReportPanel::pageLoaded);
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

void ReportPanel::Show(const QString& file, const QString& token, NextPart nextPart, int parts,
                       std::function<void()> done)
{
    ConfinedWebView* viewer = ReportViewer();
    ++m_generation;
    m_nextPart = token.isEmpty() ? NextPart() : std::move(nextPart);
    m_partsDone = m_nextPart ? std::move(done) : std::function<void()>();
    m_token = token;
    m_madeParts.clear();
    m_noMoreParts = false;
    m_parts = parts;
    m_partsAdded = 0;
    m_pageLoaded = false;
    m_appending = false;
    viewer->stop();
    viewer->loadConfined(file);
}

void ReportPanel::pageLoaded(bool ok)
{
    if (!m_nextPart) {
        m_progressDelay->stop();
        m_progress->hide();
        return;
    }
    m_pageLoaded = ok;
    if (ok)
        appendNextPartSoon();
}

// One part at a time, each made when the one before is on the page, through the event loop:
// the window answers between parts, however long the report.
void ReportPanel::appendNextPartSoon()
{
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            appendNextPart();
    });
}

// Makes the next part, unless one is made and waiting or none is left.
void ReportPanel::makeNextPart()
{
    if (m_nextPart && !m_noMoreParts && m_madeParts.isEmpty()) {
        QString part = m_nextPart();
        if (part.isEmpty())
            m_noMoreParts = true;
        else
            m_madeParts.append(std::move(part));
    }
}

void ReportPanel::appendNextPart()
{
    if (!m_nextPart || !m_pageLoaded || m_appending || !m_viewer)
        return;
    makeNextPart();
    if (m_madeParts.isEmpty()) {
        finishParts();
        return;
    }
    // The part goes only into the page of this report, whatever the viewer shows by now; the
    // texts travel as JSON strings, never as script.
    const auto jsonText = [](const QString& text) {
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.constData() + 1, array.size() - 2);
    };
    QString part = m_madeParts.takeFirst();
    const QString script =
        QStringLiteral("(function (days, token, part) {"
                       " if (!days || days.getAttribute('data-report') !== token) return false;"
                       " days.insertAdjacentHTML('beforeend', part); return true;"
                       "})(document.getElementById('days'), ") +
        jsonText(m_token) + QLatin1String(", ") + jsonText(part) + QLatin1String(")");
    m_appending = true;
    const quint64 generation = m_generation;
    m_viewer->runScript(script, [this, generation, part](const QVariant& added) {
            if (generation != m_generation)
                return;
            m_appending = false;
            if (!added.toBool()) {
                // Not this report's page (yet): the part waits for the page's load.
                m_madeParts.prepend(part);
                m_pageLoaded = false;
                return;
            }
            ++m_partsAdded;
            if (m_parts > 0)
                m_progress->setValue(std::min(100, 100 * m_partsAdded / m_parts));
            appendNextPartSoon();
        });
    // The next part is made while the viewer takes this one.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            makeNextPart();
    });
}

void ReportPanel::finishParts()
{
    m_nextPart = {};
    m_progressDelay->stop();
    m_progress->hide();
    const std::function<void()> done = std::move(m_partsDone);
    m_partsDone = {};
    if (done)
        done();
    Q_EMIT reportComplete();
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
