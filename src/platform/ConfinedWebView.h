#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "platform/WebViewPlugin.h"

class QLabel;

// An HTML viewer confined to one folder: its pages may read the files of that folder and nothing
// else (no remote address, no other local file), cannot be led away from it and open no windows
// of their own. It keeps nothing on disk.
// The page is drawn by the web engine's view, a child made by the web viewer plug-in (loaded
// with the first viewer); when the plug-in cannot be loaded the viewer says why, once in a
// message box and for good in its own place.
class ConfinedWebView : public QWidget, private WebViewPlugin::Host
{
    Q_OBJECT
public:
    explicit ConfinedWebView(QWidget* parent = nullptr);
    ~ConfinedWebView() override;

    // Shows the file; the folder that holds it becomes the one folder pages may read.
    void loadConfined(const QString& file);
    QString allowedFolder() const { return m_folder; }
    // Shows the HTML text as the view's one page, with its scripts off: the page loads nothing,
    // neither a file of any folder nor an address, and nothing but the page itself is allowed.
    void loadTextOnly(const QString& html);

    // Whether a page of this view may load or open the address: a file of the folder.
    bool allows(const QUrl& url) const;

    // With `on`, a link whose page asks for a window of its own is taken as a click on it
    // (linkClicked); no window opens either way.
    void setWindowLinksAsClicks(bool on) { m_windowLinksAsClicks = on; }

    void stop();
    // Runs the script beside the page's own scripts, seeing its document; `done` gets the
    // result, and is never called when there is no page or the view goes first.
    void runScript(const QString& script, const std::function<void(const QVariant&)>& done);
    // The address shown; empty before the first load and without the engine.
    QUrl url() const;
    // The engine's view, or nullptr when the plug-in could not be loaded.
    QWidget* engineView() const;

public Q_SLOTS:
    // The Edit menu's commands, which the menu sends to the focused viewer.
    void copy() { edit(WebViewPlugin::EditAction::Copy); }
    void cut() { edit(WebViewPlugin::EditAction::Cut); }
    void paste() { edit(WebViewPlugin::EditAction::Paste); }
    void selectAll() { edit(WebViewPlugin::EditAction::SelectAll); }
    void undo() { edit(WebViewPlugin::EditAction::Undo); }

Q_SIGNALS:
    // A page of the view asked to go to an address it may not open, and stayed.
    void navigationRefused(const QUrl& url);
    // The refused address was a link of the shown page that the user followed (a click or a key
    // on the link); it comes after navigationRefused.
    void linkClicked(const QUrl& url);
    void loadStarted(const QUrl& requested);
    void loadProgress(int percent);
    void loadFinished(bool ok);
    // A load ended in an error (a stopped or refused load too, as code -3).
    void loadFailed(int code, const QString& message);

protected:
    // Whether a page may go to the address. Here: a file of the folder; anything else is
    // refused with navigationRefused, and with linkClicked when it was a link of the page.
    virtual bool acceptNavigation(const QUrl& url, bool isLinkClick, bool mainFrame);
    // True once within a short time after the user's click or key press in the viewer.
    bool takeUserGesture();

    void resizeEvent(QResizeEvent* event) override;

private:
    void edit(WebViewPlugin::EditAction action);

    bool allowsRequest(const QUrl& url) override { return allows(url); }
    bool acceptsNavigation(const QUrl& url, bool isLinkClick, bool mainFrame) override;
    bool takesWindowLinks() override { return m_windowLinksAsClicks; }
    void windowLinkRequested(const QUrl& url) override { Q_EMIT linkClicked(url); }
    void userInput() override { m_lastInput.start(); }
    void pageLoadStarted(const QUrl& requested) override { Q_EMIT loadStarted(requested); }
    void pageLoadProgress(int percent) override { Q_EMIT loadProgress(percent); }
    void pageLoadFinished(bool ok) override { Q_EMIT loadFinished(ok); }
    void pageLoadFailed(int code, const QString& message) override { Q_EMIT loadFailed(code, message); }

    WebViewPlugin::View* m_engine = nullptr;
    QLabel* m_missing = nullptr; // why there is no engine
    QString m_folder;
    QUrl m_onlyPage; // the page of loadTextOnly, while it is the view's one page
    bool m_windowLinksAsClicks = false;
    QElapsedTimer m_lastInput;
};
