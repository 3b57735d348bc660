/*
 * Shows research messages one by one and keeps track of which are unread. A short timer started by
 * the constructor fetches the list, and GoNext then leads from the loading page to the first
 * message or to a page of plain text. Service calls go through waitFor, because events run while
 * they wait and the user may close the window meanwhile; a handler that gets false back must leave
 * at once. AdsIDs with AdsIndex gives the place in the list, and UnviewedIDs feeds both the
 * toolbar badge and the count stored on closing.
 */
#include "online/Window_Ads.h"

#include "app/App.h"
#include "app/ScreenPlacement.h"
#include "app/ToolbarDelegate.h"
#include "app/Window_main.h"
#include "controls/ActiveWindowTracking.h"
#include "controls/ProgressWheel.h"
#include "online/AdsShared.h"
#include "online/HeaderBand.h"
#include "platform/ConfinedWebView.h"
#include "platform/CurlLibrary.h"
#include "platform/NetworkAvailability.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

// A QPointer turns null by itself when the window is destroyed, so no destructor code has to reset
// it.
QPointer<Window_Ads> Window_Ads::s_instance;

namespace {

// What the list's page says ends so; a single message that could not be had says so of itself.
QString ofTheList(const QString& why)
{
    return why + QStringLiteral(", so the research messages could not be loaded. Please try again later.");
}

QString ofTheMessage(const QString& why)
{
    return why + QStringLiteral(", so this message could not be shown. Please try again later.");
}

// These are sentence openings without a full stop, since ofTheList and ofTheMessage go on with a
// comma. kUnreachable for the list becomes "The online service could not be reached, so the
// research messages could not be loaded. Please try again later."
const QString kUnreachable = QStringLiteral("The online service could not be reached");
const QString kLate = QStringLiteral("The online service's answer did not come in time");
const QString kBrokenOff =
    QStringLiteral("The connection to the online service was broken off before its answer came");
const QString kUnreadable = QStringLiteral("The online service's answer could not be read");
const QString kErrorStatus = QStringLiteral("The online service failed to answer (a fault on its side)");

QString serviceSaid(const QString& text, const QString& serviceText)
{
    return serviceText.isEmpty() ? text : text + QStringLiteral("\n\nThe service said: ") + serviceText;
}

} // namespace

const QString Window_Ads::OfflineText = QStringLiteral("An online connection is needed to read research messages.");
// Must stay below the k constants: statics of one source file are initialised in the order they
// are written, and placed above them these texts would be built from strings not yet constructed.
const QString Window_Ads::UnreachableText = ofTheList(kUnreachable);
const QString Window_Ads::LateText = ofTheList(kLate);
const QString Window_Ads::BrokenOffText = ofTheList(kBrokenOff);
const QString Window_Ads::UnreadableText = ofTheList(kUnreadable);
const QString Window_Ads::ErrorStatusText = ofTheList(kErrorStatus);

QString Window_Ads::NotStartedText()
{
    return QStringLiteral("The research messages could not be loaded. ") + CurlLibrary::NotStartedText();
}

QString Window_Ads::RefusedText(const QString& serviceText)
{
    return serviceSaid(QStringLiteral("The online service refused to send the research messages, so they could not "
                                      "be loaded. Please try again later."),
                       serviceText);
}

namespace {

// Why the service gave nothing, in the words of page 2 (for the list) or of the message's page;
// empty when it answered, and when there is no connection (the offline text says so).
QString failureText(AdsShared::Outcome outcome, const QString& refusal, bool message = false)
{
    // Picks the ending once, so that the cases below need to name only the cause.
    const auto told = [message](const QString& why) { return message ? ofTheMessage(why) : ofTheList(why); };
    switch (outcome) {
    case AdsShared::Outcome::Success:
    case AdsShared::Outcome::Offline:
    case AdsShared::Outcome::Unread: // told by the box that said why the settings could not be read
        return QString();
    case AdsShared::Outcome::NoReply:
        return told(kUnreachable);
    case AdsShared::Outcome::Refused:
        return message ? serviceSaid(QStringLiteral("The online service refused to send this message, so it could "
                                                    "not be shown. Please try again later."),
                                     refusal)
                       : Window_Ads::RefusedText(refusal);
    case AdsShared::Outcome::ErrorStatus:
        return told(kErrorStatus);
    case AdsShared::Outcome::Late:
        return told(kLate);
    case AdsShared::Outcome::BrokenOff:
        return told(kBrokenOff);
    case AdsShared::Outcome::NotStarted:
        return message ? QStringLiteral("This message could not be shown. ") + CurlLibrary::NotStartedText()
                       : Window_Ads::NotStartedText();
    case AdsShared::Outcome::Unreadable:
        // Leaves the switch for the return below it, which also serves a value that matches no
        // case.
        break;
    }
    return told(kUnreadable);
}

} // namespace

Window_Ads::Window_Ads(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Research"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Closing normally destroys the window; closeEvent takes this back while a service call is
    // still waiting.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(524, 360);

    const HeaderBand band = HeaderBand::Make(this, QStringLiteral("Research"));
    SttTitle = band.SttTitle;
    const QFont heading = SttTitle->font();

    ResearchPanel = new QStackedWidget(this);
    ResearchPanel->setGeometry(-1, 56, 525, 242);
    auto* welcome = new QWidget;
    SttTitle1 = new QLabel(QStringLiteral("Loading..."), welcome);
    SttTitle1->setGeometry(57, 91, 410, 29);
    SttTitle1->setFont(heading);
    SttTitle1->setAlignment(Qt::AlignCenter);
    auto* message = new QWidget;
    // A one-pixel line around the viewer, in the colour of the header's line.
    m_viewerFrame = new QFrame(message);
    m_viewerFrame->setObjectName(QStringLiteral("AdsViewerFrame"));
    m_viewerFrame->setGeometry(9, 6, 508, 233);
    m_viewerFrame->setStyleSheet(QStringLiteral("#AdsViewerFrame { border: 1px solid palette(dark); }"));
    SttPageFailure = new QLabel(m_viewerFrame);
    SttPageFailure->setObjectName(QStringLiteral("SttPageFailure"));
    SttPageFailure->setGeometry(9, 11, 489, 127);
    SttPageFailure->setWordWrap(true);
    SttPageFailure->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label may carry the service's own words, so any markup in them is shown as typed and not
    // interpreted.
    SttPageFailure->setTextFormat(Qt::PlainText);
    SttPageFailure->hide();
    auto* none = new QWidget;
    StaticText3 = new QLabel(QStringLiteral("There are no new messages."), none);
    StaticText3->setGeometry(18, 17, 489, 127);
    StaticText3->setWordWrap(true);
    StaticText3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText3->setTextFormat(Qt::PlainText);
    // The order of adding fixes the page numbers used throughout: 0 is loading, 1 the message, 2
    // the plain text. Another order would break GoNext, GoBack, GoMessage, GoNoMessage and
    // BtnDelete_Action.
    ResearchPanel->addWidget(welcome);
    ResearchPanel->addWidget(message);
    ResearchPanel->addWidget(none);
    ResearchPanel->setCurrentIndex(0);

    BtnBack = new QPushButton(QStringLiteral("Previous"), this);
    BtnBack->setGeometry(17, 321, 90, 20);
    BtnBack->setEnabled(false);
    BtnNext = new QPushButton(QStringLiteral("Next"), this);
    BtnNext->setGeometry(120, 321, 90, 20);
    BtnNext->setDefault(true);
    ProgressWheel1 = new ProgressWheel(this);
    ProgressWheel1->setGeometry(222, 323, 16, 16);
    ProgressWheel1->hide();
    BtnDelete = new QPushButton(QStringLiteral("Delete"), this);
    BtnDelete->setGeometry(314, 321, 90, 20);
    BtnDelete->hide();
    BtnCancel = new QPushButton(QStringLiteral("Close"), this);
    BtnCancel->setGeometry(416, 321, 90, 20);
    setTabOrder(BtnBack, BtnNext);
    setTabOrder(BtnNext, BtnDelete);
    setTabOrder(BtnDelete, BtnCancel);

    connect(BtnBack, &QPushButton::clicked, this, &Window_Ads::BtnBack_Action);
    connect(BtnNext, &QPushButton::clicked, this, &Window_Ads::BtnNext_Action);
    connect(BtnDelete, &QPushButton::clicked, this, &Window_Ads::BtnDelete_Action);
    connect(BtnCancel, &QPushButton::clicked, this, &Window_Ads::BtnCancel_Action);

    // Fires once, 100 ms on, so the constructor returns without waiting for the service and the
    // window can appear with "Loading..." on it.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &Window_Ads::Timer1_Action);
    Timer1->start();

    ScreenPlacement::centre(this);
    Event_Open();
}

Window_Ads::~Window_Ads() = default;

Window_Ads* Window_Ads::instance()
{
    // A closed window may live on while its call waits. It is not handed out again: a new one
    // takes its place here, and the old one deletes itself in waitFor.
    if (!s_instance || s_instance->m_closed)
        s_instance = new Window_Ads;
    return s_instance;
}

// Calls can nest, since events run during the wait. If a link is clicked while a message loads,
// m_busy goes from 1 to 2. When the window is closed then, the inner call returns first, finds
// m_busy at 1 and only reports false; the outer one brings it to 0 and lets the window go. It uses
// deleteLater because the handlers that called it are still on the stack.
template <typename Call> bool Window_Ads::waitFor(Call call)
{
    ++m_busy;
    call();
    --m_busy;
    if (!m_closed)
        return true;
    // Closed while the call waited: it goes now that nothing of it runs any more.
    if (m_busy == 0)
        deleteLater();
    return false;
}

ConfinedWebView* Window_Ads::viewer()
{
    if (!m_viewer) {
        m_viewer = new ConfinedWebView(m_viewerFrame);
        m_viewer->setObjectName(QStringLiteral("AdsViewer"));
        // A link that asks for a window of its own counts as the link the user clicked (with
        // scripts off, only a click opens a window).
        m_viewer->setWindowLinksAsClicks(true);
        // Leaves the frame's one-pixel line visible on each side: 508 by 233 less two pixels each
        // way is 506 by 231.
        m_viewer->setGeometry(1, 1, 506, 231);
        // Taken after the viewer has refused the address, never inside its own decision.
        connect(
            m_viewer, &ConfinedWebView::linkClicked, this, [this](const QUrl& url) { AdsViewer_CancelLoad(url); },
            Qt::QueuedConnection);
        // A child made after its parent is already on screen stays hidden until it is shown
        // explicitly.
        m_viewer->show();
    }
    return m_viewer;
}

// ---- Events --------------------------------------------------------------------------------

void Window_Ads::Event_Open()
{
    // Sets the text of page 2 in advance. Timer1_Action replaces it only when failureText has a
    // reason to give, which it does not for the Offline outcome.
    if (!NetworkAvailability::IsOnline())
        StaticText3->setText(OfflineText);
}

void Window_Ads::Event_Activate()
{
    ActiveWindowTracking::activated(this);
}

void Window_Ads::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(this);
}

void Window_Ads::Event_Close()
{
    // Without the list the unread count is not known: the stored one stays.
    if (m_listArrived)
        AdsShared::SaveAdsCount(qint32(UnviewedIDs.size()));
}

void Window_Ads::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_Ads::closeEvent(QCloseEvent* event)
{
    // A further close event on a window that waits for its call must not store the count or report
    // the deactivation again.
    if (m_closed) {
        event->accept();
        return;
    }
    // Closed within the first 100 ms, the window must not start fetching the list any more.
    Timer1->stop();
    Event_Close();
    Event_Deactivate();
    m_closed = true;
    // A handler that waits for the service still stands on this window: it lets it go.
    if (m_busy > 0)
        setAttribute(Qt::WA_DeleteOnClose, false);
    event->accept();
}

void Window_Ads::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        BtnCancel->click();
        return;
    }
    // A default button answers Return by itself only in a QDialog, and this is a plain QWidget, so
    // the key is passed on here. With Next disabled the key goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && BtnNext->isEnabled()) {
        BtnNext->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Handlers -------------------------------------------------------------------------------

void Window_Ads::Timer1_Action()
{
    Timer1->stop();
    // Both states are read before SetLoadStatus(false, ...) disables the buttons; read afterwards
    // they would always be false.
    const bool previous = BtnBack->isEnabled();
    const bool next = BtnNext->isEnabled();
    SetLoadStatus(false, true, true);
    QStringList ids;
    AdsShared::Outcome outcome = AdsShared::Outcome::NoReply;
    QString refusal;
    // The call may fill UnviewedIDs, a member, while it waits. That holds even if the window is
    // closed meanwhile, since closeEvent keeps it alive as long as m_busy is above 0.
    if (!waitFor([&] { ids = AdsShared::GetAdsIDList(UnviewedIDs, &outcome, &refusal); }))
        return;
    AdsIDs = ids;
    // A successful but empty list counts as arrived too, so a count of 0 can be stored on closing.
    m_listArrived = outcome == AdsShared::Outcome::Success;
    if (m_listArrived)
        setBadge(int(UnviewedIDs.size()));
    else if (const QString why = failureText(outcome, refusal); !why.isEmpty())
        StaticText3->setText(why);
    // Comes before GoNext, which sets the buttons for the page it opens; the other way round would
    // overwrite them. Nothing may follow GoNext here without a look at m_closed, as it can wait
    // for the service again.
    SetLoadStatus(true, previous, next);
    GoNext();
}

void Window_Ads::BtnBack_Action()
{
    GoBack();
}

void Window_Ads::BtnNext_Action()
{
    GoNext();
}

void Window_Ads::BtnCancel_Action()
{
    close();
}

void Window_Ads::BtnDelete_Action()
{
    // A message whose page could not be had was never read: it is not deleted unseen.
    if (m_pageFailed || ResearchPanel->currentIndex() != 1)
        return;
    SetLoadStatus(false, true, true);
    // A copy, so that the id taken off UnviewedIDs below is the one sent to the service, whatever
    // happens to CurrAdID during the wait.
    const QString id = CurrAdID;
    if (!waitFor([&] { AdsShared::DeleteAd(id); }))
        return;
    // A deleted message is no longer there to read: the count is of the unread that remain.
    if (UnviewedIDs.removeOne(id))
        setBadge(int(UnviewedIDs.size()));
    // The index stays, so the following message moves into place: deleting index 1 of 3 shows the
    // former third. At the end it steps back: deleting index 2 of 3 leaves two, and 2 becomes 1.
    // Deleting the sole message gives -1, which leads to GoNoMessage.
    if (AdsIndex >= 0 && AdsIndex < AdsIDs.size()) {
        AdsIDs.removeAt(AdsIndex);
        if (AdsIndex == AdsIDs.size())
            --AdsIndex;
    }
    if (AdsIndex < 0)
        GoNoMessage();
    else
        ShowAd(AdsIndex);
    // ShowAd waits for the service as well and returns nothing, so m_closed tells whether the
    // window was closed in it. Reading it is still valid, because deleteLater acts only once
    // control is back in the event loop.
    if (m_closed)
        return;
    // GoNoMessage does not take the progress wheel away, so it is done here; the buttons keep the
    // states just set.
    SetLoadStatus(true, BtnBack->isEnabled(), BtnNext->isEnabled());
}

bool Window_Ads::AdsViewer_CancelLoad(const QUrl& url)
{
    // Only a web address leaves for the browser; a file or any other scheme goes nowhere.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // The browser is opened before the click is reported, so the user does not wait for the
    // service. The result of waitFor can be ignored, as no member is touched after it.
    App::OpenUrl(url);
    const QString id = CurrAdID;
    waitFor([&] { AdsShared::OneAdClicked(id); });
    return true;
}

// ---- Pages ----------------------------------------------------------------------------------

void Window_Ads::SetLoadStatus(bool finished, bool previousEnabled, bool nextEnabled)
{
    // While loading, the two button arguments have no effect: everything but Close is disabled.
    if (!finished) {
        ProgressWheel1->show();
        BtnBack->setEnabled(false);
        BtnNext->setEnabled(false);
        BtnDelete->setEnabled(false);
        return;
    }
    ProgressWheel1->hide();
    BtnBack->setEnabled(previousEnabled);
    BtnNext->setEnabled(nextEnabled);
    BtnDelete->setEnabled(!m_pageFailed);
}

void Window_Ads::GoMessage()
{
    ResearchPanel->setCurrentIndex(1);
    BtnDelete->show();
}

// Shows whatever StaticText3 holds at the time, so a caller with a reason to give sets the text
// first.
void Window_Ads::GoNoMessage()
{
    ResearchPanel->setCurrentIndex(2);
    BtnBack->setEnabled(false);
    BtnNext->setEnabled(false);
    BtnDelete->hide();
}

// From page 0 this opens the first message, from page 1 the following one if there is one, and on
// page 2 it does nothing.
void Window_Ads::GoNext()
{
    switch (ResearchPanel->currentIndex()) {
    case 0:
        if (AdsIDs.isEmpty()) {
            GoNoMessage();
        } else {
            // Must precede ShowAd, which may itself switch to page 2 when offline; called
            // afterwards, this would cover that page again.
            GoMessage();
            AdsIndex = 0;
            ShowAd(0);
        }
        break;
    case 1:
        if (AdsIndex + 1 < AdsIDs.size())
            ShowAd(AdsIndex + 1);
        break;
    default:
        break;
    }
}

void Window_Ads::GoBack()
{
    if (ResearchPanel->currentIndex() == 1 && AdsIndex > 0)
        ShowAd(AdsIndex - 1);
}

void Window_Ads::ShowAd(qint32 index)
{
    if (index < 0 || index >= AdsIDs.size())
        return;
    AdsIndex = index;
    // Of three messages, index 0 allows only Next, index 1 both, and index 2 only Previous.
    BtnBack->setEnabled(index > 0);
    BtnNext->setEnabled(index < AdsIDs.size() - 1);
    CurrAdID = AdsIDs.at(index);
    // Cleared for each message, or one failed page would keep Delete disabled for the messages
    // after it.
    m_pageFailed = false;
    if (!NetworkAvailability::IsOnline()) {
        StaticText3->setText(OfflineText);
        GoNoMessage();
    }
    QString unread;
    if (!CurrAdID.isEmpty()) {
        const bool previous = BtnBack->isEnabled();
        const bool next = BtnNext->isEnabled();
        SetLoadStatus(false, true, true);
        QString page;
        AdsShared::Outcome outcome = AdsShared::Outcome::NoReply;
        QString refusal;
        const QString id = CurrAdID;
        if (!waitFor([&] { page = AdsShared::ShowAd(id, &outcome, &refusal); }))
            return;
        // A message the service did not give is not read: the page says why, and it stays unread.
        unread = failureText(outcome, refusal, true);
        // Has to be settled before SetLoadStatus(true, ...) below, which enables Delete according
        // to it.
        m_pageFailed = !unread.isEmpty();
        SttPageFailure->setText(unread);
        SttPageFailure->setVisible(!unread.isEmpty());
        if (unread.isEmpty())
            viewer()->loadTextOnly(page);
        // Tested because the viewer is first made for a page that arrived: if the first message
        // fails, there is none to hide.
        if (m_viewer)
            m_viewer->setVisible(unread.isEmpty());
        SetLoadStatus(true, previous, next);
    }
    // This is where a message becomes read. Going back to one already read changes nothing, since
    // removeOne then finds no entry.
    if (App::MainWindowLoaded && unread.isEmpty()) {
        UnviewedIDs.removeOne(CurrAdID);
        setBadge(int(UnviewedIDs.size()));
    }
}

void Window_Ads::setBadge(int count)
{
    if (!App::MainWindowLoaded)
        return;
    // The main window or its toolbar may be missing; the badge is then left alone.
    if (Window_main* main = Window_main::instance(); main && main->TlbAgent)
        main->TlbAgent->setAdsNumber(count);
}
