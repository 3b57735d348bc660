#pragma once

#include <QPointer>
#include <QString>
#include <QWebEnginePage>
#include <QWebEngineView>

class QWebEngineProfile;

// An HTML viewer confined to one folder: its pages may read the files of that folder and nothing
// else (no remote address, no other local file), cannot be led away from it and open no windows
// of their own. It keeps nothing on disk.
class ConfinedWebView : public QWebEngineView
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

    // The profile through which the confinement holds; a page of this view is made with it.
    QWebEngineProfile* confinedProfile() const { return m_profile; }
    // Puts a page of the caller's making (made with confinedProfile()) in place of the view's own.
    void setConfinedPage(QWebEnginePage* page);

public Q_SLOTS:
    // The Edit menu's commands, which the menu sends to the focused viewer.
    void copy() { triggerPageAction(QWebEnginePage::Copy); }
    void cut() { triggerPageAction(QWebEnginePage::Cut); }
    void paste() { triggerPageAction(QWebEnginePage::Paste); }
    void selectAll() { triggerPageAction(QWebEnginePage::SelectAll); }
    void undo() { triggerPageAction(QWebEnginePage::Undo); }

Q_SIGNALS:
    // A page of the view asked to go to an address it may not open, and stayed.
    void navigationRefused(const QUrl& url);
    // The refused address was a link of the shown page that the user followed (a click or a key
    // on the link); it comes after navigationRefused.
    void linkClicked(const QUrl& url);

private:
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
    QString m_folder;
    QUrl m_onlyPage; // the page of loadTextOnly, while it is the view's one page
};

// The page of a confined view: it goes only where the view allows and opens no windows.
class ConfinedWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit ConfinedWebPage(ConfinedWebView* view);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    QPointer<ConfinedWebView> m_view;
};
