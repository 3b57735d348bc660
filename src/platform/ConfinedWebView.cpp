/*
 * Hosts the web engine's view and decides which addresses it may open. The two load functions set
 * the rule before the engine starts loading: either a folder or a single data: page is allowed,
 * never both. The engine's questions come back through the Host overrides and end in allows(), and
 * a refused navigation is turned into signals. Without an engine a label fills the widget and the
 * commands do nothing.
 */
#include "platform/ConfinedWebView.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

namespace {

const QString kNoViewer = QStringLiteral("Pages cannot be shown: the web viewer could not be loaded.");

// Once a run, after the viewer that found the plug-in missing has been made.
void tellMissing(QWidget* view, const QString& why)
{
    static bool told = false;
    if (told)
        return;
    told = true;
    // Waits for the event loop, so the message box does not run inside the viewer's constructor.
    // The window may be gone by then, in which case the QPointer is null.
    QTimer::singleShot(0, QCoreApplication::instance(), [window = QPointer<QWidget>(view->window()), why] {
        Dialogs::message(kNoViewer, why, window, Dialogs::Icon::Caution);
    });
}

} // namespace

ConfinedWebView::ConfinedWebView(QWidget* parent) : QWidget(parent)
{
    QString why;
    if (WebViewPlugin::Factory* factory = WebViewPlugin::factory(&why))
        m_engine = factory->create(this, this);
    if (m_engine) {
        QWidget* view = m_engine->widget();
        view->setGeometry(rect());
        setFocusProxy(view);
        return;
    }
    m_missing = new QLabel(kNoViewer + QStringLiteral("\n\n") + why, this);
    m_missing->setObjectName(QStringLiteral("WebViewerMissing"));
    m_missing->setAlignment(Qt::AlignCenter);
    m_missing->setWordWrap(true);
    m_missing->setTextFormat(Qt::PlainText);
    m_missing->setGeometry(rect());
    tellMissing(this, why);
}

ConfinedWebView::~ConfinedWebView()
{
    // The engine's view goes while this host can still answer it.
    delete m_engine;
    m_engine = nullptr;
}

QWidget* ConfinedWebView::engineView() const
{
    return m_engine ? m_engine->widget() : nullptr;
}

void ConfinedWebView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (QWidget* view = m_engine ? m_engine->widget() : m_missing)
        view->setGeometry(rect());
}

void ConfinedWebView::loadConfined(const QString& file)
{
    const QFileInfo info(file);
    // Links are resolved here as they are in allows(), so that both sides of its comparison are
    // real paths. A folder that does not exist gives an empty string, and allows() then refuses
    // every file.
    m_folder = info.absoluteDir().canonicalPath();
    // allows() looks at the single page first, so one left over from loadTextOnly() would shut out
    // the folder.
    m_onlyPage.clear();
    if (m_engine)
        m_engine->load(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void ConfinedWebView::loadTextOnly(const QString& html)
{
    m_folder.clear();
    // Percent-encoding keeps characters such as # and % in the text from being read as parts of
    // the address: "<b>" becomes "%3Cb%3E".
    m_onlyPage =
        QUrl(QStringLiteral("data:text/html;charset=UTF-8,") + QString::fromLatin1(html.toUtf8().toPercentEncoding()));
    if (m_engine) {
        m_engine->setScriptsEnabled(false);
        m_engine->load(m_onlyPage);
    }
}

void ConfinedWebView::runScript(const QString& script, const std::function<void(const QVariant&)>& done)
{
    if (m_engine)
        m_engine->runScript(script, done);
}

void ConfinedWebView::stop()
{
    if (m_engine)
        m_engine->stop();
}

QUrl ConfinedWebView::url() const
{
    return m_engine ? m_engine->url() : QUrl();
}

void ConfinedWebView::edit(WebViewPlugin::EditAction action)
{
    if (m_engine)
        m_engine->edit(action);
}

bool ConfinedWebView::allows(const QUrl& url) const
{
    if (m_onlyPage.isValid())
        return url == m_onlyPage;
    if (m_folder.isEmpty() || !url.isLocalFile())
        return false;
    // Resolving the path defeats ".." and links that lead out of the folder, since what counts is
    // where the file really is.
    const QFileInfo target(url.toLocalFile());
    // A file that does not exist yet is judged by the folder it would be in.
    const QString path =
        target.exists() ? target.canonicalFilePath()
                        : QFileInfo(target.absolutePath()).canonicalFilePath() + QLatin1Char('/') + target.fileName();
    // The added slash keeps out neighbours whose names begin alike: with the folder /a/doc,
    // /a/doc/x.html passes and /a/docs/x.html does not.
    return path == m_folder || path.startsWith(m_folder + QLatin1Char('/'));
}

bool ConfinedWebView::acceptsNavigation(const QUrl& url, bool isLinkClick, bool mainFrame)
{
    return acceptNavigation(url, isLinkClick, mainFrame);
}

bool ConfinedWebView::acceptNavigation(const QUrl& url, bool isLinkClick, bool mainFrame)
{
    if (allows(url))
        return true;
    // A slot connected to navigationRefused may delete this view, so it is checked before the
    // second signal is sent.
    const QPointer<ConfinedWebView> self = this;
    Q_EMIT navigationRefused(url);
    if (self && isLinkClick && mainFrame)
        Q_EMIT self->linkClicked(url);
    return false;
}

// Asking uses the gesture up: a second call returns false until userInput() starts the timer
// again. Input 500 ms old or older no longer counts.
bool ConfinedWebView::takeUserGesture()
{
    const bool recent = m_lastInput.isValid() && m_lastInput.elapsed() < 500;
    m_lastInput.invalidate();
    return recent;
}
