#include "platform/ConfinedWebView.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace {

// Every request of the view's pages, the pages' own scripts' included, is asked about.
class FolderRequestFilter : public QWebEngineUrlRequestInterceptor
{
public:
    explicit FolderRequestFilter(ConfinedWebView* view) : QWebEngineUrlRequestInterceptor(view), m_view(view) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!m_view || !m_view->allows(info.requestUrl()))
            info.block(true);
    }

private:
    QPointer<ConfinedWebView> m_view;
};

} // namespace

ConfinedWebView::ConfinedWebView(QWidget* parent) : QWebEngineView(parent)
{
    // An off-the-record profile: no cache, cookies or storage written anywhere.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setUrlRequestInterceptor(new FolderRequestFilter(this));
    QWebEngineSettings* settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    setConfinedPage(new ConfinedWebPage(this));
}

ConfinedWebView::~ConfinedWebView()
{
    // The page goes before the profile it was made with.
    delete m_page;
    m_page = nullptr;
}

void ConfinedWebView::setConfinedPage(QWebEnginePage* page)
{
    if (page == m_page)
        return;
    QWebEnginePage* old = m_page;
    m_page = page;
    setPage(page);
    delete old;
}

void ConfinedWebView::loadConfined(const QString& file)
{
    const QFileInfo info(file);
    m_folder = info.absoluteDir().canonicalPath();
    m_onlyPage.clear();
    load(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void ConfinedWebView::loadTextOnly(const QString& html)
{
    m_folder.clear();
    m_profile->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    m_onlyPage =
        QUrl(QStringLiteral("data:text/html;charset=UTF-8,") + QString::fromLatin1(html.toUtf8().toPercentEncoding()));
    load(m_onlyPage);
}

bool ConfinedWebView::allows(const QUrl& url) const
{
    if (m_onlyPage.isValid())
        return url == m_onlyPage;
    if (m_folder.isEmpty() || !url.isLocalFile())
        return false;
    const QFileInfo target(url.toLocalFile());
    // A file that does not exist yet is judged by the folder it would be in.
    const QString path =
        target.exists() ? target.canonicalFilePath()
                        : QFileInfo(target.absolutePath()).canonicalFilePath() + QLatin1Char('/') + target.fileName();
    return path == m_folder || path.startsWith(m_folder + QLatin1Char('/'));
}

ConfinedWebPage::ConfinedWebPage(ConfinedWebView* view) : QWebEnginePage(view->confinedProfile(), view), m_view(view) {}

bool ConfinedWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (!m_view)
        return false;
    if (m_view->allows(url))
        return true;
    const QPointer<ConfinedWebView> view = m_view;
    Q_EMIT view->navigationRefused(url);
    if (view && type == NavigationTypeLinkClicked && isMainFrame)
        Q_EMIT view->linkClicked(url);
    return false;
}
