#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class ConfinedWebView;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;

// The research-messages window "Research" (modeless, one instance): fetches the list of messages
// once after it opens, shows them one at a time in a viewer that runs no script and loads
// nothing but the message, keeps the toolbar's badge up to date and stores the unread count
// when it closes.
class Window_Ads : public QWidget
{
    Q_OBJECT
public:
    explicit Window_Ads(QWidget* parent = nullptr);
    ~Window_Ads() override;

    // The open window, or a new one.
    static Window_Ads* instance();
    // The open window, if any.
    static Window_Ads* existing() { return s_instance; }

    // The controls, for the window's own handlers and for tests.
    QLabel* SttTitle = nullptr;
    QStackedWidget* ResearchPanel = nullptr;
    QLabel* SttTitle1 = nullptr;
    QLabel* StaticText3 = nullptr;
    // On the message page in place of the viewer: why the shown message could not be had.
    QLabel* SttPageFailure = nullptr;
    QPushButton* BtnBack = nullptr;
    QPushButton* BtnNext = nullptr;
    QWidget* ProgressWheel1 = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* BtnCancel = nullptr;
    QTimer* Timer1 = nullptr;

    // The viewer of page 1, made when the first message is shown (null before).
    ConfinedWebView* AdsViewer() const { return m_viewer; }
    QStringList AdsIDs;
    qint32 AdsIndex = 0;
    QString CurrAdID;
    QStringList UnviewedIDs;

    // The offline text of page 2.
    static const QString OfflineText;
    // Online, but no connection to the service could be made.
    static const QString UnreachableText;
    // The service took the call for the list, and its answer did not come in time.
    static const QString LateText;
    // The connection was broken off before the answer came whole.
    static const QString BrokenOffText;
    // No call could be made: the network layer could not be started, for the reason given.
    static QString NotStartedText();
    // The service answered it with something from which no list could be read.
    static const QString UnreadableText;
    // The service said no, in the words given (as a message shows them; none when it gave none).
    static QString RefusedText(const QString& serviceText);
    // The service answered with an error status (a fault on its side).
    static const QString ErrorStatusText;

    // Asked before the viewer follows an address of the shown page: true when the window took
    // it (a followed web link, opened in the browser and reported), so the viewer stays.
    bool AdsViewer_CancelLoad(const QUrl& url);

protected:
    void BtnBack_Action();
    void BtnNext_Action();
    void BtnCancel_Action();
    void BtnDelete_Action();
    void Timer1_Action();
    void Event_Activate();
    void Event_Close();
    void Event_Deactivate();
    void Event_Open();

    void GoMessage();
    void GoNext();
    void GoNoMessage();
    void ShowAd(qint32 index);
    void GoBack();

    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetLoadStatus(bool finished, bool previousEnabled, bool nextEnabled);
    void setBadge(int count);
    ConfinedWebView* viewer();
    // Runs a service call, which lets events run while it waits; false when the window was
    // closed meanwhile, and then nothing of the window may be touched but to let it go.
    template <typename Call> bool waitFor(Call call);

    ConfinedWebView* m_viewer = nullptr;
    QWidget* m_viewerFrame = nullptr;
    bool m_listArrived = false; // the service gave the list: the unread count is known
    bool m_pageFailed = false;  // the shown message could not be had: it is not deleted unseen
    int m_busy = 0;             // service calls waiting
    bool m_closed = false;
    static QPointer<Window_Ads> s_instance;
};
