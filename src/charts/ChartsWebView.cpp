/*
 * Shows a local chart page and keeps it inside the folder that holds it. loadChartPage stores that
 * folder's canonical path in m_folder, and allows() tests an address against it; ChartsPage asks
 * before a navigation and ChartsRequestFilter before a request. While m_folder is empty allows()
 * refuses every address, so the folder must be set before load() is called.
 */
#include "charts/ChartsWebView.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace {

class ChartsPage : public QWebEnginePage
{
public:
    ChartsPage(QWebEngineProfile* profile, ChartsWebView* view) : QWebEnginePage(profile, view), m_view(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (!m_view)
            return false;
        if (m_view->allows(url))
            return true;
        Q_EMIT m_view->navigationRefused(url);
        return false;
    }
    // Pages may not open windows of their own.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    // Becomes null when the view is destroyed, so a late navigation is refused instead of reaching
    // a dead view.
    QPointer<ChartsWebView> m_view;
};

class ChartsRequestFilter : public QWebEngineUrlRequestInterceptor
{
public:
    explicit ChartsRequestFilter(ChartsWebView* view) : QWebEngineUrlRequestInterceptor(view), m_view(view) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!m_view || !m_view->allows(info.requestUrl()))
            info.block(true);
    }

private:
    QPointer<ChartsWebView> m_view;
};

} // namespace

ChartsWebView::ChartsWebView(QWidget* parent) : QWebEngineView(parent)
{
    // An off-the-record profile: no cache, cookies or storage written anywhere.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setUrlRequestInterceptor(new ChartsRequestFilter(this));
    QWebEngineSettings* settings = m_profile->settings();
    // The page is itself a local file and needs this to load its neighbours; the request filter
    // narrows it to the one folder.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    m_page = new ChartsPage(m_profile, this);
    setPage(m_page);
    setContextMenuPolicy(Qt::NoContextMenu);
}

ChartsWebView::~ChartsWebView()
{
    // The page goes before the profile it was made with.
    delete m_page;
    m_page = nullptr;
}

void ChartsWebView::loadChartPage(const QString& file)
{
    const QFileInfo info(file);
    // canonicalPath() is empty for a folder that does not exist, and allows() then refuses the
    // page itself.
    m_folder = info.absoluteDir().canonicalPath();
    load(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool ChartsWebView::allows(const QUrl& url) const
{
    if (m_folder.isEmpty() || !url.isLocalFile())
        return false;
    // Canonical paths resolve links and "..", so a link in the folder that leads out of it is
    // judged by its target.
    const QFileInfo target(url.toLocalFile());
    // A file that does not exist yet is judged by the folder it would be in.
    const QString path =
        target.exists() ? target.canonicalFilePath()
                        : QFileInfo(target.absolutePath()).canonicalFilePath() + QLatin1Char('/') + target.fileName();
    // The added slash keeps out siblings with the same beginning: "/a/Charts" does not admit
    // "/a/Charts2/x.html".
    return path == m_folder || path.startsWith(m_folder + QLatin1Char('/'));
}
