#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QPushButton;
class ConfinedWebView;
class TextAreaUndoable;

// The short-help window: one fixed text for a screen or section, or the isolate page's
// illustrated help in an HTML viewer (created only when that topic is first shown).
class Window_PopHelp : public QWidget
{
    Q_OBJECT
public:
    explicit Window_PopHelp(QWidget* parent = nullptr);
    ~Window_PopHelp() override;

    // The open help window, or a new one.
    static Window_PopHelp* instance();
    static Window_PopHelp* existing();

    // The text of a topic (0 to 5); empty for other topics.
    static QString TopicText(int topic);
    // The isolate help page.
    static QString IsolatePage();
    // Fills and shows the help window for the topic.
    static void ShowTopic(int topic);
    // Whether a link goes to the maker's web site (its host, or a host below it).
    static bool IsMakersSite(const QUrl& url);

    TextAreaUndoable* EditField1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    // The HTML viewer; nullptr until the isolate topic is shown.
    ConfinedWebView* HTMLViewer1 = nullptr;
    QUrl LoadedPage;

    void PushButton1_Action();
    // True stops the viewer from loading the address (it opens in the browser instead).
    bool HTMLViewer1_CancelLoad(const QUrl& url);
    void Event_Activate();
    void Event_Close();
    void Event_Deactivate();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ConfinedWebView* viewer();
    static QPointer<Window_PopHelp> s_instance;
};
