// The web viewer plug-in: the one part of Merrowin that links the web engine. Its views do what
// their host (ConfinedWebView) decides; nothing of the program is linked in.
#include "platform/WebViewPlugin.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QObject>
#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

using WebViewPlugin::Host;

// Every request of the view's pages, the pages' own scripts' included, is asked about.
class RequestFilter : public QWebEngineUrlRequestInterceptor
{
public:
    RequestFilter(Host* host, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), m_host(host) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!m_host->allowsRequest(info.requestUrl()))
            info.block(true);
    }

private:
    Host* m_host;
};

// The page of a link that asks for a window of its own: it is never shown; its first address
// counts as the link the user clicked (with scripts off, only a click opens a window).
class LinkPage : public QWebEnginePage
{
public:
    LinkPage(Host* host, QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent), m_host(host) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (!m_done) {
            m_done = true;
            m_host->windowLinkRequested(url);
        }
        deleteLater();
        return false;
    }

private:
    Host* m_host;
    bool m_done = false;
};

class Page : public QWebEnginePage
{
public:
    Page(Host* host, QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent), m_host(host) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return m_host->acceptsNavigation(url, type == NavigationTypeLinkClicked, isMainFrame);
    }
    QWebEnginePage* createWindow(WebWindowType) override
    {
        return m_host->takesWindowLinks() ? new LinkPage(m_host, profile(), this) : nullptr;
    }

private:
    Host* m_host;
};

class EngineView : public QWebEngineView, public WebViewPlugin::View
{
public:
    EngineView(QWidget* parent, Host* host) : QWebEngineView(parent), m_host(host)
    {
        setObjectName(QStringLiteral("EngineView"));
        // An off-the-record profile: no cache, cookies or storage written anywhere. It belongs to
        // the host, so that it outlives the view and its page, which go first.
        m_profile = new QWebEngineProfile(parent);
        m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        m_profile->setUrlRequestInterceptor(new RequestFilter(host, m_profile));
        QWebEngineSettings* settings = m_profile->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        m_page = new Page(host, m_profile, this);
        setPage(m_page);
        connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_host->pageLoadStarted(m_page->requestedUrl()); });
        connect(m_page, &QWebEnginePage::loadProgress, this, [this](int percent) { m_host->pageLoadProgress(percent); });
        connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) { m_host->pageLoadFinished(ok); });
        connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                m_host->pageLoadFailed(info.errorCode(), info.errorString());
        });
        show();
    }

    // The page goes with the view and says nothing more to the host, which is going.
    ~EngineView() override { m_page->disconnect(this); }

    QWidget* widget() override { return this; }
    void load(const QUrl& url) override { QWebEngineView::load(url); }
    void stop() override { QWebEngineView::stop(); }
    QUrl url() const override { return QWebEngineView::url(); }
    void setScriptsEnabled(bool enabled) override
    {
        m_profile->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, enabled);
    }
    void runScript(const QString& script, const std::function<void(const QVariant&)>& done) override
    {
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, done);
    }
    void edit(WebViewPlugin::EditAction action) override
    {
        switch (action) {
        case WebViewPlugin::EditAction::Copy:
            return triggerPageAction(QWebEnginePage::Copy);
        case WebViewPlugin::EditAction::Cut:
            return triggerPageAction(QWebEnginePage::Cut);
        case WebViewPlugin::EditAction::Paste:
            return triggerPageAction(QWebEnginePage::Paste);
        case WebViewPlugin::EditAction::SelectAll:
            return triggerPageAction(QWebEnginePage::SelectAll);
        case WebViewPlugin::EditAction::Undo:
            return triggerPageAction(QWebEnginePage::Undo);
        }
    }

protected:
    // The page is drawn by a child widget that gets the input.
    void childEvent(QChildEvent* event) override
    {
        if (event->added() && event->child()->isWidgetType())
            event->child()->installEventFilter(this);
        QWebEngineView::childEvent(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress)
            m_host->userInput();
        return QWebEngineView::eventFilter(watched, event);
    }
    // The host's policy holds: a host without a context menu shows none.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (parentWidget() && parentWidget()->contextMenuPolicy() == Qt::NoContextMenu) {
            event->accept();
            return;
        }
        QWebEngineView::contextMenuEvent(event);
    }

private:
    Host* m_host;
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
};

} // namespace

class WebViewFactoryPlugin : public QObject, public WebViewPlugin::Factory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MerrowinWebViewFactory_iid)
    Q_INTERFACES(WebViewPlugin::Factory)
public:
    WebViewPlugin::View* create(QWidget* parent, Host* host) override { return new EngineView(parent, host); }
};

#include "WebViewPluginMain.moc"
