#pragma once

#include <QString>
#include <QVariant>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QWidget;

// The web engine lives in a plug-in of its own (lib/merrowin/ beside the program's bin/), loaded
// the first time a web view is made: the program itself loads none of the engine's libraries,
// so its start costs no more than that of a plain Qt program. These are the two sides of a
// view: the plug-in's engine view, and the host (ConfinedWebView) that decides what it may do.
namespace WebViewPlugin {

enum class EditAction { Copy, Cut, Paste, SelectAll, Undo };

// What the engine asks and tells the host. Called on the event loop.
class Host
{
public:
    // Every request of the view's pages, their scripts' included: false blocks it.
    virtual bool allowsRequest(const QUrl& url) = 0;
    // A page going to the address: false keeps it where it is.
    virtual bool acceptsNavigation(const QUrl& url, bool isLinkClick, bool mainFrame) = 0;
    // Whether a page's request for a window of its own is taken as a click on its link.
    virtual bool takesWindowLinks() = 0;
    // The address such a window would have shown (only when takesWindowLinks()).
    virtual void windowLinkRequested(const QUrl& url) = 0;
    // The user clicked or pressed a key in the view.
    virtual void userInput() = 0;
    virtual void pageLoadStarted(const QUrl& requested) = 0;
    virtual void pageLoadProgress(int percent) = 0;
    virtual void pageLoadFinished(bool ok) = 0;
    virtual void pageLoadFailed(int code, const QString& message) = 0;

protected:
    ~Host() = default;
};

// An engine view: a child widget of its host, with a profile of its own that keeps nothing on
// disk. The host deletes it before itself.
class View
{
public:
    virtual ~View() = default;
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void stop() = 0;
    virtual QUrl url() const = 0;
    virtual void setScriptsEnabled(bool enabled) = 0;
    virtual void edit(EditAction action) = 0;
    // Runs the script in a world of the program's own beside the page's scripts (it sees the
    // page's document) and gives `done` its result; `done` is not called once the view is gone.
    virtual void runScript(const QString& script, const std::function<void(const QVariant&)>& done) = 0;
};

// The plug-in's one object.
class Factory
{
public:
    virtual ~Factory() = default;
    virtual View* create(QWidget* parent, Host* host) = 0;
};

// The plug-in's factory, loaded on first use and kept for the run; nullptr when it cannot be
// loaded, with the reason in `error`.
Factory* factory(QString* error = nullptr);

// The plug-in's file: lib/merrowin/ beside the folder of the program, where both the build tree
// and an install put it.
QString pluginPath();

// Test seam: the file factory() loads instead of pluginPath(); empty for pluginPath() again.
void setPluginPathForTest(const QString& file);

} // namespace WebViewPlugin

#define MerrowinWebViewFactory_iid "org.merrowin.WebViewFactory/2"
Q_DECLARE_INTERFACE(WebViewPlugin::Factory, MerrowinWebViewFactory_iid)
