// The charts window's frame: its controls and their places, the window events, the refresh
// button and timer, the width rule and the view pop-up.
#include "charts/Window_charts.h"

#include "app/App.h"
#include "app/Pictures.h"
#include "app/ScreenPlacement.h"
#include "app/Window_main.h"
#include "charts/ChartDateRules.h"
#include "charts/ChartPageWriter.h"
#include "charts/ChartsShared.h"
#include "charts/ChartsWebView.h"
#include "charts/SmallArrow.h"
#include "charts/Window_alert.h"
#include "controls/ActiveWindowTracking.h"
#include "controls/TabChain.h"
#include "support/GlobalFunctions.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPoint>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <utility>

// Turns null by itself when the window deletes itself on closing, so instance() then makes a new
// window.
QPointer<Window_charts> Window_charts::s_instance;

namespace {

// The size for which the control positions in the constructor are written. The anchors measure
// growth against it, so a change here needs new positions there.
constexpr int kDesignWidth = 850;
constexpr int kDesignHeight = 528;

// The position in this list is the view number kept in ChartsShared::PopupChartsType. kViewTitles,
// SetMode and LoadCharts depend on the same order, with 6 as the free range.
const char* const kViewItems[] = {"2 Weeks",
                                  "4 Weeks",
                                  "1 Calendar Month",
                                  "3 Calendar Months (Overview)",
                                  "6 Calendar Months (Overview)",
                                  "All Data (Overview)",
                                  "Free Range"};
const char* const kViewTitles[] = {"2 Week Charts",
                                   "4 Week Charts",
                                   "1 Calendar Month Charts",
                                   "3 Calendar Months (Overview)",
                                   "6 Calendar Months (Overview)",
                                   "All Data (Overview)",
                                   "Free Range"};

// The layout's text sizes count screen pixels.
QFont sizedFont(const QWidget* w, int pixels, bool bold, const QString& family = QString())
{
    // Starts from the widget's own font, so the family stays as it is unless one is given.
    QFont f = w->font();
    if (!family.isEmpty())
        f.setFamily(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The widest long date of the calendar in the font: days 22 to 28 of every month hold every
// weekday with every month name.
QString widestLongDate(const QFont& font)
{
    const QFontMetrics metrics(font);
    QString widest;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 22; day <= 28; ++day) {
            const QString text = Date(2000, month, day).LongDate();
            // The empty starting text measures 0, so the first date is taken; of equally wide
            // dates the earliest stays.
            if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest))
                widest = text;
        }
    }
    return widest;
}

// Makes the control's text smaller, a pixel at a time, until the widest long date fits it whole.
void fitLongDates(QWidget* w, const QString& widest)
{
    // Labels and tool buttons share no setText() in a common base, but both have a "text"
    // property, so one function serves both.
    const QVariant shown = w->property("text");
    w->setProperty("text", widest);
    QFont f = w->font();
    // Needs a font set in pixels, as sizedFont does: for a font set in points pixelSize() is -1
    // and the loop would end at once. It stops at 8 pixels even if the date is still too wide.
    while (w->sizeHint().width() > w->width() && f.pixelSize() > 8) {
        f.setPixelSize(f.pixelSize() - 1);
        w->setFont(f);
    }
    // The widest date was there only to be measured; the control gets its own text back.
    w->setProperty("text", shown);
}

QToolButton* bevel(QWidget* parent, const QString& caption, const QString& picture, const QRect& geometry)
{
    auto* b = new QToolButton(parent);
    if (!picture.isEmpty())
        b->setIcon(QIcon(Pictures::get(picture)));
    b->setText(caption);
    // No caption gives an icon alone, a caption without a picture gives text alone, and both give
    // text beside the icon. An empty caption wins over an empty picture, which is why text buttons
    // are made with a blank.
    b->setToolButtonStyle(caption.isEmpty()   ? Qt::ToolButtonIconOnly
                          : picture.isEmpty() ? Qt::ToolButtonTextOnly
                                              : Qt::ToolButtonTextBesideIcon);
    b->setGeometry(geometry);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QLabel* label(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(geometry);
    return l;
}

QPushButton* push(QWidget* parent, const QString& caption, const QRect& geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(geometry);
    b->setFont(sizedFont(b, 12, false));
    b->setAutoDefault(false);
    return b;
}

} // namespace

Window_charts::Window_charts(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // A window built while another exists does not take its place as the shared one.
    if (!s_instance)
        s_instance = this;
    // Closing destroys the window, which is what lets s_instance go back to null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Charts"));
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(700, 500);
    setMaximumSize(32000, 32000);

    ArrBackED = new SmallArrow(SmallArrow::Back, this);
    ArrBackED->move(619, 15);
    SttEndDate = label(this, QStringLiteral("Date"), {631, 11, 186, 17});
    SttEndDate->setFont(sizedFont(SttEndDate, 11, true));
    PushTodayED = push(this, QStringLiteral("Today"), {730, 30, 102, 20});
    PushButtonED = push(this, QStringLiteral("Calendar"), {618, 30, 102, 20});
    SttStartDate = label(this, QStringLiteral("Date"), {30, 11, 186, 17});
    SttStartDate->setFont(sizedFont(SttStartDate, 11, true));
    PbnToday = push(this, QStringLiteral("Today"), {128, 30, 102, 20});
    PbnCalendar = push(this, QStringLiteral("Calendar"), {15, 30, 102, 20});
    ArrBack = new SmallArrow(SmallArrow::Back, this);
    ArrBack->move(18, 15);
    BtnPrint = bevel(this, QStringLiteral("Print..."), QStringLiteral("smallprint"), {15, 479, 120, 33});
    BtnClose = bevel(this, QStringLiteral("Close"), QStringLiteral("smallclose"), {715, 479, 120, 33});
    ChartsViewer = new ChartsWebView(this);
    ChartsViewer->setGeometry(16, 63, 818, 403);
    ArrForwardED = new SmallArrow(SmallArrow::Forward, this);
    ArrForwardED->move(824, 15);
    ArrForward = new SmallArrow(SmallArrow::Forward, this);
    ArrForward->move(223, 15);
    BtnReport = bevel(this, QStringLiteral("View Report"), QStringLiteral("smallreport"), {279, 479, 120, 33});
    BbnRefresh = bevel(this, QStringLiteral("Refresh"), QStringLiteral("refreshMac"), {583, 479, 120, 33});
    SttStatus = label(this, QString(), {271, 42, 313, 15});
    SttStatus->setFont(sizedFont(SttStatus, 10, false));
    BbtFirst = bevel(this, QString(), QStringLiteral("ArrowFirst"), {15, -57, 34, 27});
    BbtBack = bevel(this, QString(), QStringLiteral("ArrowBack"), {51, -57, 34, 27});
    BbtFore = bevel(this, QString(), QStringLiteral("ArrowFore"), {762, -57, 34, 27});
    BbtLast = bevel(this, QString(), QStringLiteral("ArrowLast"), {798, -57, 34, 27});
    // The single blank makes bevel() choose the text style; with an empty caption the button would
    // be set to show an icon alone, and dates given to it later would not appear. BbtEnd and
    // BbnTitle are made the same way. The negative y is replaced in BbtStart_Open.
    BbtStart = bevel(this, QStringLiteral(" "), QString(), {87, -57, 210, 27});
    BbtStart->setText(QString());
    BbtStart->setFont(sizedFont(BbtStart, 12, true));
    BbtEnd = bevel(this, QStringLiteral(" "), QString(), {550, -57, 210, 27});
    BbtEnd->setText(QString());
    BbtEnd->setFont(sizedFont(BbtEnd, 12, true));
    TimerRefresh = new QTimer(this);
    // Fires once per start, 200 ms later, so that the steps which need the window's real frame run
    // after it is up.
    TimerRefresh->setSingleShot(true);
    TimerRefresh->setInterval(200);
    SttStart = label(this, QStringLiteral("Start Date"), {87, -78, 210, 15});
    SttStart->setFont(sizedFont(SttStart, 11, false));
    SttEnd = label(this, QStringLiteral("End Date"), {550, -78, 210, 15});
    SttEnd->setFont(sizedFont(SttEnd, 11, false));
    BtnExport = bevel(this, QStringLiteral("Export..."), QStringLiteral("smallexppdf"), {147, 479, 120, 33});
    BbnTitle = bevel(this, QStringLiteral(" "), QString(), {300, 11, 250, 24});
    BbnTitle->setText(QString());
    BbnTitle->setFont(sizedFont(BbnTitle, 13, true, QStringLiteral("Arial")));
    BbnTitle->setPopupMode(QToolButton::InstantPopup);

    // Only the text of the widest date is taken from this font. Each of the four controls then
    // shrinks its own font until that text fits its own width.
    const QString widest = widestLongDate(BbtStart->font());
    for (QWidget* w : std::initializer_list<QWidget*>{SttStartDate, SttEndDate, BbtStart, BbtEnd})
        fitLongDates(w, widest);

    // The range controls start hidden; SetMode shows those of the view.
    for (QWidget* w : std::initializer_list<QWidget*>{
             SttStatus, ArrBack, SttStartDate, ArrForward, PbnCalendar, PbnToday, ArrBackED, SttEndDate, ArrForwardED,
             PushButtonED, PushTodayED, SttStart, SttEnd, BbtFirst, BbtBack, BbtStart, BbtEnd, BbtFore, BbtLast})
        w->hide();

    // These steps move controls to their final design places, so they must come before anchor(),
    // which records the places. BbnTitle_Open also creates m_views, which is connected further
    // down.
    BbnTitle_Open();
    BbtFirst_Open();
    BbtBack_Open();
    BbtStart_Open();
    BbtEnd_Open();
    BbtFore_Open();
    BbtLast_Open();
    SttStart_Open();
    SttEnd_Open();
    BbnRefresh_Open();
    BtnReport_Open();
    BtnClose_Open();
    SttStatus_Open();

    // The geometry is recorded as it stands now and read against the 850 x 528 design, so a
    // control moved after this would jump back at the next resize.
    for (QWidget* w : std::initializer_list<QWidget*>{BbnTitle, SttStatus, ArrBack, SttStartDate, ArrForward,
                                                      PbnCalendar, PbnToday, SttStart, BbtFirst, BbtBack, BbtStart})
        anchor(w, true, true, false, false);
    for (QWidget* w : std::initializer_list<QWidget*>{ArrBackED, SttEndDate, ArrForwardED, PushButtonED, PushTodayED,
                                                      SttEnd, BbtEnd, BbtFore, BbtLast})
        anchor(w, false, true, true, false);
    // Tied to all four sides, the viewer takes up the whole growth of the window.
    anchor(ChartsViewer, true, true, true, true);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnPrint, BtnExport, BtnReport})
        anchor(w, true, false, false, true);
    for (QWidget* w : std::initializer_list<QWidget*>{BbnRefresh, BtnClose})
        anchor(w, false, false, true, true);

    // The tab order of the layout; the static texts take no focus. The viewer's page is drawn by a
    // child that its engine makes when it likes, so the window walks the order itself.
    m_tabOrder = {ChartsViewer, BbnTitle,    BbtFirst,   BbtBack,     BbtStart,  BbtEnd,     BbtFore,
                  BbtLast,      ArrBack,     ArrForward, PbnCalendar, PbnToday,  ArrBackED,  ArrForwardED,
                  PushButtonED, PushTodayED, BtnPrint,   BtnExport,   BtnReport, BbnRefresh, BtnClose};

    // The group emits triggered for a choice made in the menu, not for setChecked(), so Reset()
    // can move the tick without calling itself again.
    connect(m_views, &QActionGroup::triggered, this, [this] { BbnTitle_Action(); });
    connect(BbnRefresh, &QToolButton::clicked, this, &Window_charts::BbnRefresh_Action);
    connect(TimerRefresh, &QTimer::timeout, this, &Window_charts::TimerRefresh_Action);
    connect(ArrBack, &SmallArrow::mouseDown, this, &Window_charts::ArrBack_MouseDown);
    connect(ArrForward, &SmallArrow::mouseDown, this, &Window_charts::ArrForward_MouseDown);
    connect(ArrBackED, &SmallArrow::mouseDown, this, &Window_charts::ArrBackED_MouseDown);
    connect(ArrForwardED, &SmallArrow::mouseDown, this, &Window_charts::ArrForwardED_MouseDown);
    connect(PbnCalendar, &QPushButton::clicked, this, &Window_charts::PbnCalendar_Action);
    connect(PbnToday, &QPushButton::clicked, this, &Window_charts::PbnToday_Action);
    connect(PushButtonED, &QPushButton::clicked, this, &Window_charts::PushButtonED_Action);
    connect(PushTodayED, &QPushButton::clicked, this, &Window_charts::PushTodayED_Action);
    connect(BbtFirst, &QToolButton::clicked, this, &Window_charts::BbtFirst_Action);
    connect(BbtBack, &QToolButton::clicked, this, &Window_charts::BbtBack_Action);
    connect(BbtStart, &QToolButton::clicked, this, &Window_charts::BbtStart_Action);
    connect(BbtEnd, &QToolButton::clicked, this, &Window_charts::BbtEnd_Action);
    connect(BbtFore, &QToolButton::clicked, this, &Window_charts::BbtFore_Action);
    connect(BbtLast, &QToolButton::clicked, this, &Window_charts::BbtLast_Action);
    connect(BtnPrint, &QToolButton::clicked, this, &Window_charts::BtnPrint_Action);
    connect(BtnExport, &QToolButton::clicked, this, &Window_charts::BtnExport_Action);
    connect(BtnReport, &QToolButton::clicked, this, &Window_charts::BtnReport_Action);
    connect(BtnClose, &QToolButton::clicked, this, &Window_charts::BtnClose_Action);

    // Placed over the main window, like a window opened from it, on a screen smaller than the
    // window as large as the screen leaves room for.
    ScreenPlacement::fitToArea(this);
    ScreenPlacement::centreOver(this, Window_main::existing());

    // The first range already knows how many recorded days fit the width the window will take.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        MostDaysShowed = ChartDateRules::WidthRule(screen->geometry().width()).mostDays;

    // Started before the window is shown. If it fires too early, TimerRefresh_Action leaves a note
    // and showEvent starts it again.
    TimerRefresh->start();
    Event_Open();
}

Window_charts::~Window_charts()
{
    // Does nothing if closeEvent was already accepted; otherwise it resets the shared state for a
    // window destroyed without being closed.
    Event_Close();
    // Clears the shared pointer only if it names this window, so that it is not left pointing at a
    // destroyed one.
    if (App::ActivedNoSheetWindow == this)
        App::ActivedNoSheetWindow = nullptr;
}

Window_charts* Window_charts::instance()
{
    // The result is not stored here because the constructor enters itself in s_instance.
    if (!s_instance)
        new Window_charts;
    return s_instance;
}

Window_charts* Window_charts::existing()
{
    return s_instance.data();
}

void Window_charts::Event_Open()
{
    App::PopupChartsOpened = true;
    FirstTimeShowed = true;
}

void Window_charts::Event_Close()
{
    // Runs from closeEvent and again from the destructor. The second call must not touch the App
    // values, which may have changed in between.
    if (m_closed)
        return;
    m_closed = true;
    App::PopupChartsOpened = false;
    App::FrontWindow = 0;
}

void Window_charts::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // A close that was refused leaves the window open, and its state in App must stay as it is.
    if (event->isAccepted())
        Event_Close();
}

void Window_charts::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_charts::Event_Activate()
{
    ActiveWindowTracking::activated(this);
    // Each activation hands the keyboard to the charts, whichever control had it before.
    ChartsViewer->setFocus();
    if (!App::NotChangeFrontWindow)
        App::FrontWindow = 1;
}

void Window_charts::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(this);
}

bool Window_charts::focusNextPrevChild(bool next)
{
    // The base class gets its turn only when the window's own chain did not move the focus.
    return TabChain::step(this, m_tabOrder, next) || QWidget::focusNextPrevChild(next);
}

void Window_charts::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The anchors must come first: they put the controls back to design size and place for the new
    // window size, and centring and narrowing then start from there. Without this a title once
    // narrowed would not widen again.
    followAnchors();
    Event_Resizing();
    Event_Resized();
}

void Window_charts::Event_Resized()
{
    SetControlsPosSize();
}

void Window_charts::Event_Resizing()
{
    SetControlsPosSize();
}

void Window_charts::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_refreshWhenShown, false))
        TimerRefresh->start();
}

void Window_charts::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    const QRect v = ChartsViewer->geometry();
    // drawRect() covers one pixel more than the width and height it is given. For a viewer at (16,
    // 63) of 818 x 403 the line runs through x 15 and 834 and y 62 and 466, just outside the
    // viewer, which would otherwise cover it.
    p.drawRect(v.left() - 1, v.top() - 1, v.width() + 1, v.height() + 1);
}

void Window_charts::anchor(QWidget* widget, bool left, bool top, bool right, bool bottom)
{
    m_anchors.append({widget, widget->geometry(), left, top, right, bottom});
}

QRect Window_charts::anchored(const Anchored& a) const
{
    // In a window 950 wide dw is 100: the viewer, tied left and right, grows from 818 to 918,
    // while the Close button, tied to the right alone, moves from 715 to 815. The growth is taken
    // from the design and not from the last size, so repeated resizing adds up no errors.
    const int dw = width() - kDesignWidth;
    const int dh = height() - kDesignHeight;
    QRect r = a.design;
    if (a.left && a.right)
        r.setWidth(r.width() + dw);
    else if (a.right)
        r.translate(dw, 0);
    if (a.top && a.bottom)
        r.setHeight(r.height() + dh);
    else if (a.bottom)
        r.translate(0, dh);
    return r;
}

void Window_charts::followAnchors()
{
    for (const Anchored& a : std::as_const(m_anchors))
        if (a.widget)
            a.widget->setGeometry(anchored(a));
}

void Window_charts::keepTitleClear()
{
    constexpr int gap = 4;
    // Looks up the place a control has before any narrowing. Reading its current geometry instead
    // would make each call start from the result of the last; a control without an anchor has only
    // that geometry to give.
    const auto place = [this](QWidget* w) {
        for (const Anchored& a : std::as_const(m_anchors))
            if (a.widget == w)
                return anchored(a);
        return w->geometry();
    };
    // The title gives up width first, down to what the longest of the views' titles needs.
    const QRect start = place(BbtStart);
    const QRect end = place(BbtEnd);
    const QFontMetrics metrics(BbnTitle->font());
    int need = 0;
    for (const char* title : kViewTitles)
        need = qMax(need, metrics.horizontalAdvance(QString::fromLatin1(title)));
    // Adds what the button needs beyond its text, such as margins and menu mark: its size hint
    // less the width of the text it shows now.
    need += BbnTitle->sizeHint().width() - metrics.horizontalAdvance(BbnTitle->text());
    QRect title = BbnTitle->geometry();
    // QRect::right() is the last pixel inside, hence the extra 1. At the design width the start
    // button ends at 296 and the end button begins at 550, which leaves 550 - 296 - 1 - 8 = 245.
    const int room = end.left() - start.right() - 1 - 2 * gap;
    if (title.width() > room) {
        // The title of 250 shrinks to those 245 if its longest text needs no more. If the text
        // needs more it gets that much, but never above its present width, and the date buttons
        // give way below.
        title.setWidth(qMin(title.width(), qMax(room, need)));
        title.moveLeft(int((width() - title.width()) / 2.0));
        BbnTitle->setGeometry(title);
    }
    // Then the range's start and end, should the title still need more.
    for (QWidget* w : std::initializer_list<QWidget*>{SttStart, BbtStart}) {
        QRect r = place(w);
        // The right edge moves inwards only where the title comes too close. With a title of 245
        // at x 302 the limit is 297, so a start button ending at 296 keeps its width.
        r.setRight(qMin(r.right(), title.left() - gap - 1));
        w->setGeometry(r);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{SttEnd, BbtEnd}) {
        QRect r = place(w);
        // The mirror of the step above: that title ends at 546, so the end button begins at 551
        // instead of 550.
        r.setLeft(qMax(r.left(), title.right() + gap + 1));
        w->setGeometry(r);
    }
}

void Window_charts::SetArrowButton(QToolButton* button)
{
    // Replaces the y outside the window given at creation. The labels above, at 10 and 15 high,
    // end before 26.
    button->move(button->x(), 26);
}

void Window_charts::SetStaticText(QLabel* label)
{
    label->move(label->x(), 10);
}

void Window_charts::SetControlsPosSize()
{
    // Only x changes. The division is by 2.0 and then cut off: the status text of 313 in a window
    // of 850 gets x 268.
    for (QWidget* w : std::initializer_list<QWidget*>{SttStatus, BbnTitle})
        w->move(int((width() - w->width()) / 2.0), w->y());
    // Must follow the centring, since it compares the title's centred place with the date buttons.
    keepTitleClear();
}

void Window_charts::BbtFirst_Open()
{
    SetArrowButton(BbtFirst);
}
void Window_charts::BbtStart_Open()
{
    SetArrowButton(BbtStart);
}
void Window_charts::BbtEnd_Open()
{
    SetArrowButton(BbtEnd);
}
void Window_charts::BbtLast_Open()
{
    SetArrowButton(BbtLast);
}
void Window_charts::SttStart_Open()
{
    SetStaticText(SttStart);
}
void Window_charts::SttEnd_Open()
{
    SetStaticText(SttEnd);
}

void Window_charts::BbtBack_Open()
{
    SetArrowButton(BbtBack);
    // Goes from x 51 to 48 and so ends five pixels before the start date button at 87.
    BbtBack->move(BbtBack->x() - 3, BbtBack->y());
}

void Window_charts::BbtFore_Open()
{
    SetArrowButton(BbtFore);
    // Goes from x 762 to 765, which leaves five pixels after the end date button, the same as on
    // the other side.
    BbtFore->move(BbtFore->x() + 3, BbtFore->y());
}

void Window_charts::BbnTitle_Open()
{
    auto* menu = new QMenu(BbnTitle);
    m_views = new QActionGroup(BbnTitle);
    // Exclusive, so that a choice takes the tick from the view chosen before; checkedAction() then
    // names one view.
    m_views->setExclusive(true);
    for (const char* item : kViewItems) {
        QAction* action = menu->addAction(QString::fromLatin1(item));
        action->setCheckable(true);
        m_views->addAction(action);
    }
    BbnTitle->setMenu(menu);
    BbnTitle->setGeometry(BbnTitle->x(), BbnTitle->y() - 2, BbnTitle->width(), BbnTitle->height() + 5);
}

void Window_charts::BbnTitle_Action()
{
    const int chosen = m_views->actions().indexOf(m_views->checkedAction());
    // The index in the menu is the view number. Without a ticked item the first view, 0, is taken.
    ChartsShared::PopupChartsType = chosen < 0 ? 0 : chosen;
    Reset(false);
}

void Window_charts::Reset(bool fromMainWindow)
{
    if (App::PopupChartsOpened) {
        raise();
        activateWindow();
    }
    if (fromMainWindow)
        FirstTimeShowed = true;
    const SqlHelpers::OneAction acting;
    // The end date is settled before the start date, and the start is left out once the end could
    // not be read. Mode, title and charts change only if both succeeded, so they keep matching
    // each other.
    if (readRange([this] {
            InitEndDate();
            if (!m_unread)
                InitStartDate();
        })) {
        SetMode();
        SetTitle();
        LoadCharts();
    }
    // Runs after a failed read too, so the window appears even when there is no new range to show.
    if (!App::PopupChartsOpened || !isVisible())
        show();
    const QList<QAction*> items = m_views->actions();
    const int view = ChartsShared::PopupChartsType;
    // The tick is set from the view number as it stands after the read, not from the menu choice
    // that led here.
    if (items.indexOf(m_views->checkedAction()) != view) {
        if (view >= 0 && view < items.size())
            items.at(view)->setChecked(true);
        else if (QAction* checked = m_views->checkedAction())
            checked->setChecked(false);
    }
}

void Window_charts::SetMode()
{
    const QList<QWidget*> period{BbtBack, BbtFirst, BbtLast, BbtFore, BbtStart, BbtEnd, SttStart, SttEnd};
    const QList<QWidget*> free{ArrBack,      ArrForward,  ArrBackED,    ArrForwardED, PbnCalendar, PbnToday,
                               PushButtonED, PushTodayED, SttStartDate, SttEndDate,   SttStatus};
    const bool freeRange = ChartsShared::PopupChartsType == 6;
    // The set not in use is hidden before the other appears, as both occupy the same strip above
    // the viewer.
    for (QWidget* w : freeRange ? period : free)
        w->hide();
    for (QWidget* w : freeRange ? free : period)
        w->show();
}

void Window_charts::SetTitle()
{
    const int view = ChartsShared::PopupChartsType;
    // The check guards the array access; with another number the former title stays.
    if (view >= 0 && view <= 6)
        BbnTitle->setText(QString::fromLatin1(kViewTitles[view]));
}

void Window_charts::TimerRefresh_Action()
{
    // The window's width and place follow its frame, which is known only once the window is up;
    // a first read of the diary that outlasts the timer shows the window after it fired.
    if (!isVisible()) {
        // Picked up by showEvent, which clears the note and starts the timer once more.
        m_refreshWhenShown = true;
        return;
    }
    ScreenPlacement::place(this, QPoint(x(), y() - 8));
    // The alert comes last because it is placed relative to this window, whose width and position
    // are settled here.
    InitWindowWidthLeft();
    ShowAlerts();
}

void Window_charts::InitWindowWidthLeft()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The full screen area chooses the width; the free area is taken into account afterwards.
    const QRect area = screen->geometry();
    const ChartDateRules::Width rule = ChartDateRules::WidthRule(area.width());
    setMinimumWidth(rule.width);
    resize(rule.width, height());
    // Its frame, known now that the window is up, stays within the screen's free area: on a screen
    // that leaves less room than the rule's width or the window's height, the window takes what
    // there is, and its days follow the width it took.
    ScreenPlacement::fitToArea(this);
    // If the window became narrower than the rule, it is centred in the space the rule gives it:
    // with a left of 100, a rule width of 1000 and a window of 900, x is 100 + 50 = 150 on a
    // screen that begins at 0.
    ScreenPlacement::place(this, QPoint(area.x() + rule.left + (rule.width - width()) / 2, y()));
    MostDaysShowed = ChartDateRules::MostDays(width());
}

void Window_charts::BbnRefresh_Action()
{
    const SqlHelpers::OneAction acting;
    // Only the free range has its start date set again. The other views reload with the range they
    // have.
    if (readRange([this] {
            if (ChartsShared::PopupChartsType == 6)
                ResetStartDate();
        }))
        LoadCharts();
}

bool Window_charts::readRange(const std::function<void()>& steps)
{
    // A diary that could not be read gives no range: the charts on show keep theirs.
    m_unread = false;
    // The steps report a failed read by setting m_unread, which is why it is cleared just before.
    // A flag left from an earlier failure would make this read count as failed too.
    steps();
    if (m_unread)
        putBackShown();
    return !m_unread;
}

void Window_charts::LoadCharts()
{
    switch (ChartsShared::PopupChartsType) {
    case 0:
    case 1:
    case 2:
        LoadChartsWithItems();
        break;
    case 3:
    case 4:
    case 5:
        LoadChartsOnly();
        break;
    default:
        // Takes view 6, and also any number outside the list.
        LoadChartsFreeMode();
    }
}

void Window_charts::ShowAlerts()
{
    if (!ChartsShared::FirstTimeShowCharts)
        return;
    // Cleared before the marker file is looked for, so the file is checked once and not at each
    // timer run.
    ChartsShared::FirstTimeShowCharts = false;
    // The marker is written by Window_alert::Event_Close when its box was ticked; its presence is
    // enough, the content is not read.
    if (QFileInfo::exists(GlobalFunctions::SupportFolder() + QStringLiteral("/ShowChartsAlert")))
        return;
    // 160 ticks of 1/60 second, while the window goes on loading and drawing.
    auto* delay = new QTimer(this);
    delay->setObjectName(QStringLiteral("AlertDelay"));
    delay->setSingleShot(true);
    // deleteLater() waits for the event loop, so the timer still exists while the second
    // connection runs.
    connect(delay, &QTimer::timeout, delay, &QObject::deleteLater);
    connect(delay, &QTimer::timeout, this, [this] {
        // Returns the alert already open if there is one; that one is moved and given its text but
        // not centred or shown again.
        Window_alert* alert = Window_alert::unshown(this);
        const bool opening = !alert->isVisible();
        // Placed before it is shown: a window moved while the window manager is still taking it
        // may be left where it was first shown. Its own place is centred over this window.
        if (opening)
            ScreenPlacement::centreOver(alert, this);
        // Lower by as much as the charts window lies below the screen's top, but whole on the
        // screen: a charts window that sits low would put it below the bottom edge.
        ScreenPlacement::place(alert, QPoint(alert->x(), alert->y() + y()));
        if (opening)
            alert->show();
        alert->Message->setText(
            QStringLiteral("If the Charts have not displayed then please close ") +
            QStringLiteral("the Charts window") + QStringLiteral(" and restart Merrowin.") + QLatin1Char('\n') +
            QLatin1Char('\n') +
            QStringLiteral("If the Charts still do not display after you restart then you may need to ") +
            QStringLiteral("reinstall Merrowin, or make sure that you may write to the Charts folder in ") +
            QDir::toNativeSeparators(GlobalFunctions::SupportFolder()) + QStringLiteral("."));
    });
    // Gives 2666 ms. The multiplication comes first because 1000 / 60 in whole numbers is 16 and
    // would give 2560.
    delay->start(160 * 1000 / 60);
}

QString Window_charts::ConvertYearMonth(const QString& text)
{
    // The rule lives in the page writer, so a change there applies to callers of this window as
    // well; the same goes for TabChars.
    return ChartPageWriter::ConvertYearMonth(text);
}

QString Window_charts::TabChars(qint32 count)
{
    return ChartPageWriter::TabChars(count);
}
