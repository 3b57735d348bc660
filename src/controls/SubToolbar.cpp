/*
 * Draws a 31 pixel high toolbar from a list of items made of segments and turns clicks on them
 * into signals. setMode() rebuilds Item for a page, and painting, hit testing, accessibility and
 * click handling read that list, telling groups apart by their Name strings. A press records
 * ItemPressed, SegmentPressed and SegRect, and the release calls ItemClick() if it lands in that
 * rectangle. Date texts and the plan, match and order choices live in members outside Item, so
 * they outlast a rebuild. Hidden() builds a second set of real widgets on demand, whose signals
 * are passed on as the bar's own.
 */
#include "controls/SubToolbar.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QtMath>

#include "controls/ActiveWindowTracking.h"
#include "controls/ChoiceMenu.h"
#include "controls/DrawnAccessibility.h"
#include "controls/DrawnFocus.h"
#include "controls/FromDateControlsWin.h"
#include "controls/IsolateSubBarWin.h"
#include "controls/RecordSwitchContolsWin.h"
#include "controls/SubBarPictures.h"
#include "controls/ToDateControlsWin.h"
#include "platform/Date.h"
#include "platform/Dialogs.h"
#include "platform/FontMap.h"
#include "platform/WindowForm.h"
#include "support/AppShared.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"
#include "support/ThemeColors.h"

namespace {

// The bar's design width, for which the hidden controls are laid out.
constexpr int kDesignWidth = 922;

// Today's date as the date captions show it.
QString todayLongDate()
{
    return Date().LongDate();
}

// Whether the program window activated last is the main window (a sheet records its parent).
bool activatedWindowIsMain()
{
    const QWidget* activated = AppShared::ActivedNoSheetWindow.data();
    // Without the null test, an activated window and a main window that are both unset would
    // compare as equal and count as the main window.
    return activated && activated == AppShared::MainWindow.data();
}

// A row of pixels from x1 to x2, both included.
void hline(QPainter& p, int x1, int x2, int y, const QColor& c)
{
    if (x2 >= x1)
        p.fillRect(x1, y, x2 - x1 + 1, 1, c);
}

// A column of pixels from y1 to y2, both included.
void vline(QPainter& p, int x, int y1, int y2, const QColor& c)
{
    if (y2 >= y1)
        p.fillRect(x, y1, 1, y2 - y1 + 1, c);
}

// The outline of a w by h rectangle with 4 by 4 round corners.
void roundOutline(QPainter& p, int x, int y, int w, int h, const QColor& c)
{
    // Smaller sizes have no room for two corners on a side. For x 10 and w 240 the top edge runs
    // from 12 to 247, the corner pixels sit one row lower at 11 and 248, and the sides stand at 10
    // and 249.
    if (w < 4 || h < 4)
        return;
    hline(p, x + 2, x + w - 3, y, c);
    hline(p, x + 2, x + w - 3, y + h - 1, c);
    vline(p, x, y + 2, y + h - 3, c);
    vline(p, x + w - 1, y + 2, y + h - 3, c);
    p.fillRect(x + 1, y + 1, 1, 1, c);
    p.fillRect(x + w - 2, y + 1, 1, 1, c);
    p.fillRect(x + 1, y + h - 2, 1, 1, c);
    p.fillRect(x + w - 2, y + h - 2, 1, 1, c);
}

} // namespace

SubToolbar::SubToolbar(QWidget* parent) : QWidget(parent), TplListMac(std::make_shared<QStringList>())
{
    setObjectName(QStringLiteral("SubBar"));
    resize(kDesignWidth, 35);
    // The parts are given as a function, not as a finished list, so a reader that asks again after
    // a page change gets the items of the new page.
    DrawnAccessibility::Register("SubToolbar", [](QWidget* w) {
        auto* bar = static_cast<SubToolbar*>(w);
        DrawnAccessibility::Description d;
        d.role = QAccessible::ToolBar;
        d.name = [] { return QStringLiteral("Sub-toolbar"); };
        d.parts = [bar] { return bar->AccessibleParts(); };
        return d;
    });
    // Keyboard focus takes its parts from the same function as accessibility, so both see the same
    // segments in the same order.
    m_focus = new DrawnFocus(this, [this] { return AccessibleParts(); });
    Constructor();
}

void SubToolbar::Constructor()
{
    FillColors(SystemVersion(),
               [](qint32 brush, const QColor& fallback) { return KestrinShared::GetThemeBrushColor(brush, fallback); });
}

// Counts a point as one pixel, so 10 points give a 10 pixel font. The lower bound of 1 is there
// because QFont refuses a pixel size of zero or less.
QFont SubToolbar::BarFont(qreal points, bool bold)
{
    // The captions keep the surface's font, the system font, as do the hidden controls.
    QFont f(FontMap::family(QStringLiteral("System")));
    // The bar's geometry counts a point as one pixel, as a 72-dpi screen does: sizes in screen
    // points would outgrow the segments at 96 dpi.
    f.setPixelSize(qMax(1, qRound(points)));
    f.setBold(bold);
    return f;
}

// Gives the first item with this name, or null when the current page has none, so callers must
// test the result. Labels share an empty name and cannot be told apart this way.
std::shared_ptr<SubBarItemMac> SubToolbar::FindItem(const QString& name) const
{
    for (const auto& item : Item) {
        if (item->Name == name)
            return item;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Opening and activation

void SubToolbar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times; m_opened lets the first showing alone run the set-up.
    if (!m_opened)
        Event_Open();
    // A bar shown after its window was activated has not heard of the activation.
    if (window()->isActiveWindow() != IsActive)
        window()->isActiveWindow() ? Event_Activate() : Event_Deactivate();
}

void SubToolbar::Event_Open()
{
    if (m_opened)
        return;
    // Both members are set before anything else runs. A slot of UpdateTemplateList that reaches
    // Hidden() must find the bar marked as opened, and the opening of the hidden controls needs
    // the size from before the resize below.
    m_opened = true;
    m_openSize = size();
    // The controls inside open before their container; hidden controls not yet built open as
    // they are built. Either way the template list is asked for now, as the isolate panel's
    // template pop-up asks for it when it opens.
    if (m_hiddenBuilt)
        openHiddenControls(true);
    else
        Q_EMIT UpdateTemplateList();

    // The width must be final before setMode(), because groups at the right edge take their Left
    // from width() as they are added: a two-button record switch starts at width() - 210.
    resize(WindowForm::of(this)->width(), height());
    setMode(0);
    setFixedHeight(31);
}

bool SubToolbar::event(QEvent* event)
{
    // The bar follows the activation of the window that holds it.
    const bool handled = QWidget::event(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
    return handled;
}

void SubToolbar::Event_Activate()
{
    IsActive = true;
    update();
}

void SubToolbar::Event_Deactivate()
{
    IsActive = false;
    update();
}

// The bar can count as active while its own window is not: that takes all four shared conditions,
// the last being that the main window was activated last. IsActive alone is therefore not the same
// test, and DrawTextItemTitleIcon() uses both.
bool SubToolbar::GetToolbarActived() const
{
    if (IsActive)
        return true;
    return AppShared::IsActive && AppShared::ActiveChangeException && AppShared::MainWindowLoaded &&
           activatedWindowIsMain();
}

void SubToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // This moves the hidden controls. The drawn items keep the Left they were given until
    // setMode() is called again, so a page that should follow a new width needs that call.
    m_anchors.follow(width());
}

// ---------------------------------------------------------------------------------------------
// Painting

void SubToolbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The Draw methods paint through m_painter without testing it, so they may run only between
    // here and the reset to null below.
    m_painter = &p;
    const bool active = GetToolbarActived();
    const int b = width();
    // The rows are 0 for the top line, 1 to 29 for the background and 30 for the separator, which
    // makes up the fixed height of 31. Column b is one past the right edge and is clipped.
    hline(p, 0, b, 0, active ? TopLineColor : InactiveTopLineColor);
    p.fillRect(0, 1, b, 29, active ? BackgroundColor : InactiveBackgroundColor);
    hline(p, 0, b, 30, active ? SeparatorColor : InactiveSeparatorColor);
    DrawItems();
    // Comes after the items so that their faces do not paint over the focus frame.
    m_focus->PaintFrame(p);
    m_painter = nullptr;
}

void SubToolbar::DrawItems()
{
    for (qint32 i = 0; i < Item.size(); ++i) {
        const SubBarItemMac& item = *Item[i];
        if (!item.Visible)
            continue;
        switch (item.Kind) {
        case SubBarItemMac::KindButton:
        case SubBarItemMac::KindDropDown:
            // Goes from back to front. The face fills the inside of the frame and covers what the
            // shadow outline left there, and the text and picture go on top.
            DrawItemFrame(i);
            DrawItemFace(i);
            DrawTextItemTitleIcon(i);
            break;
        case SubBarItemMac::KindIcon:
            DrawIcon(i);
            break;
        case SubBarItemMac::KindLabel:
            DrawTextItemTitleIcon(i);
            break;
        default:
            break;
        }
    }
}

void SubToolbar::DrawItemFrame(qint32 index)
{
    QPainter& p = *m_painter;
    const SubBarItemMac& item = *Item[index];
    const bool active = GetToolbarActived();
    const QColor frame = active ? ActiveFrameColor : InactiveFrameColor;
    // The shadow is the same outline one row lower and is drawn first, so mostly its lower edge
    // stays in view: for Top 5 the frame takes rows 5 to 24 and the shadow shows in row 25.
    roundOutline(p, item.Left, item.Top + 1, item.Width, 20,
                 active ? ActiveFrameShadowColor : InactiveFrameShadowColor);
    roundOutline(p, item.Left, item.Top, item.Width, 20, frame);
    // Stops before the last segment, so an item with a single segment gets no divider.
    for (qint32 s = 0; s + 1 < item.SegmentView.size(); ++s) {
        const ItemSegment& seg = *item.SegmentView[s];
        // The face of a segment at Left 1 with Width 23 fills columns 1 to 24, the divider takes
        // 25, and the next segment starts at 26. Segments laid out with any other spacing would
        // not meet their dividers.
        const int x = item.Left + seg.Left + seg.Width + 1;
        vline(p, x, item.Top + 1, item.Top + 19, frame);
    }
}

void SubToolbar::DrawItemFace(qint32 index)
{
    QPainter& p = *m_painter;
    const SubBarItemMac& item = *Item[index];
    const qint32 count = item.SegmentView.size();
    for (qint32 s = 0; s < count; ++s) {
        const ItemSegment& seg = *item.SegmentView[s];
        // An inactive bar and a disabled segment ask for the same faces. The row loop also stops
        // at the end of the list, so a short or empty one draws fewer rows instead of reading past
        // it.
        const QList<QColor>& a = FaceColors(GetToolbarActived() && seg.Enabled, seg.Pressed, seg.Selected);
        // These flags mark the outer ends of the item. In rows 0 and 17 the face is drawn one
        // pixel shorter there, to follow the frame's round corners. For the arrow at Left 216 with
        // Width 23, the inner rows run to column 238 and the two outer rows to 237.
        const int first = s == 0 ? 1 : 0;
        const int last = s == count - 1 ? 1 : 0;
        const int x0 = item.Left + seg.Left;
        for (int r = 0; r < 18 && r < a.size(); ++r) {
            const int y = item.Top + 1 + r;
            if (r == 0 || r == 17)
                hline(p, x0 + first, x0 + seg.Width - 2 * last, y, a[r]);
            else
                hline(p, x0, x0 + seg.Width - last, y, a[r]);
        }
    }
}

void SubToolbar::DrawTextItemTitleIcon(qint32 index)
{
    QPainter& p = *m_painter;
    SubBarItemMac& item = *Item[index];
    const QFont font = BarFont(10);
    p.setFont(font);
    const QFontMetrics fm(font);
    const QFontMetricsF fmf(font);

    for (const auto& segPtr : item.SegmentView) {
        ItemSegment& seg = *segPtr;

        // 1. The text.
        QString text;
        // The date is taken from the bar's members and not from Caption, so a changed date shows
        // after a repaint without rebuilding the items.
        if (seg.Name == QLatin1String("SegCalendar")) {
            text = item.Name == QLatin1String("FromItemsGroup") ? mFromDataText : mToDataText;
        } else {
            if (item.Kind == SubBarItemMac::KindDropDown) {
                // The caption is fetched anew at each paint, so a change to ListIndex or to the
                // shared template list needs nothing but update(). An index outside the list, such
                // as -1 for no choice, gives an empty caption.
                const QStringList& list = *item.ListItems;
                seg.Caption = (!list.isEmpty() && item.ListIndex >= 0 && item.ListIndex < list.size())
                                  ? list.at(item.ListIndex)
                                  : QString();
            }
            text = seg.Caption;
        }

        // 2. The state.
        const bool active = GetToolbarActived();
        const QList<QColor>& a = FaceColors(active && seg.Enabled, seg.Pressed, seg.Selected);
        // Pressed or selected alone is not enough: on an inactive bar or a disabled segment the
        // pressed picture is not used.
        const bool highlighted = active && seg.Enabled && (seg.Pressed || seg.Selected);

        // 3. The text, shadowed on a face that is not light.
        if (!text.isEmpty()) {
            // Rounded up, so that the centring below does not count a fraction of a pixel too
            // little.
            const int textWidth = qCeil(fmf.horizontalAdvance(text));
            // Centres by the full text, before it is shortened. In a segment 188 wide, a text of
            // 100 starts 44 pixels in; one of 200 would start at -6 and is moved to 1.
            int x = item.Left + seg.Left + (seg.Width - textWidth) / 2;
            if (x < item.Left + seg.Left + 1)
                x = item.Left + seg.Left + 1;
            // A drop-down gives up 22 pixels to its arrow, so a segment 72 wide shortens its text
            // at 50. The qMax keeps a very narrow segment from passing a negative width.
            const int wrap = item.Kind == SubBarItemMac::KindDropDown ? seg.Width - 22 : seg.Width;
            const QString shown = fm.elidedText(text, Qt::ElideRight, qMax(0, wrap));
            // Judges the face by its middle row: of 18 colours that is number 8, counted from 0.
            // An empty list counts as black and so takes the shadowed text, unless the item is a
            // label on a dark theme.
            const QColor m = a.isEmpty() ? QColor(0, 0, 0) : a.at((a.size() - 1) / 2);
            const int ascent = fm.ascent();
            if (item.Kind == SubBarItemMac::KindLabel && !ThemeColors::IsLight(palette())) {
                // A caption on a dark theme's band, not on a face: in the theme's text colour.
                p.setPen(ThemeColors::Text(seg.Enabled ? ItemTextColor : ItemDisabledTextColor, palette()));
                p.drawText(x, item.Top + ascent + 4, shown);
            } else if (m.red() - ItemShadowTextColor.red() < 25) {
                // Reached when the face's red is less than 25 above that of the shadow colour. The
                // shadow is drawn first and one pixel lower, so the text itself stays whole on
                // top.
                p.setPen(ItemShadowTextColor);
                p.drawText(x, item.Top + ascent + 5, shown);
                p.setPen(ItemTextColor);
                p.drawText(x, item.Top + ascent + 4, shown);
            } else {
                p.setPen(seg.Enabled ? ItemInactiveTextColor : ItemDisabledTextColor);
                p.drawText(x, item.Top + ascent + 4, shown);
            }
        }

        // 4. The picture.
        QPixmap picture;
        if (item.Kind == SubBarItemMac::KindButton) {
            // With its own window inactive, a button takes the inactive picture, or the normal one
            // if it has none. If the bar still counts as active through the main window, the
            // picture without shadow replaces it where there is one.
            if (!IsActive) {
                picture = seg.InactiveIcon.isNull() ? seg.Icon : seg.InactiveIcon;
                if (active && !seg.NoShadowInactIcon.isNull())
                    picture = seg.NoShadowInactIcon;
            } else {
                picture = seg.Icon;
            }
            // Tested last, so a pressed or selected segment overrides whichever picture was picked
            // above. A segment without a pressed picture keeps that one.
            if (highlighted && !seg.PressedIcon.isNull())
                picture = seg.PressedIcon;
        } else if (item.Kind == SubBarItemMac::KindDropDown) {
            picture = SubBarPictures::Picture(IsActive ? QStringLiteral("MacPpmArrowActive")
                                                       : QStringLiteral("MacPpmArrowInactive"));
            if (highlighted)
                picture = SubBarPictures::Picture(QStringLiteral("MacPpmArrowPressed"));
        }

        // 5. Drawn in its own size after the text.
        if (!picture.isNull()) {
            const int pw = picture.width(), ph = picture.height();
            // A button's picture is centred in its segment; in an item 20 high, one 11 high starts
            // (20 - 11) / 2 = 4 pixels down. A drop-down's arrow starts 12 pixels before the
            // segment's end, so one 7 wide leaves 5 free.
            if (item.Kind == SubBarItemMac::KindButton)
                p.drawPixmap(item.Left + seg.Left + (seg.Width - pw) / 2, item.Top + (item.Height - ph) / 2, picture);
            else
                p.drawPixmap(item.Left + seg.Left + seg.Width - 12, item.Top + (item.Height - ph) / 2 + 1, picture);
        }
    }
}

void SubToolbar::DrawIcon(qint32 index)
{
    const SubBarItemMac& item = *Item[index];
    if (item.SegmentView.isEmpty())
        return;
    const ItemSegment& seg = *item.SegmentView.first();
    // The icon looks the same in active and inactive windows. It is drawn at the segment's corner
    // without centring, as its 16 by 16 item is meant to be filled by the picture.
    const QPixmap& picture = seg.Pressed ? seg.PressedIcon : seg.Icon;
    if (!picture.isNull())
        m_painter->drawPixmap(item.Left + seg.Left, item.Top, picture);
}

// ---------------------------------------------------------------------------------------------
// Page layouts

void SubToolbar::setMode(qint32 value)
{
    // The mode is stored even when it is outside 0 to 5; the items of the page before then stay
    // and are just painted again. A valid mode discards the old items, so pointers and indexes
    // taken before this call must not be relied on after it.
    mMode = value;
    if (value >= 0 && value <= 5) {
        Item.clear();
        switch (value) {
        case 0:
        case 1:
        case 5:
            AddFromGroup();
            AddTodayGroup(260, QStringLiteral("FromToday"));
            // Turns the mode into the number of the selected button: 0 stays 0 for the main
            // entries, 1 stays 1 for the modules, and 5 becomes 2 for the notes.
            AddRecordSwitchGroup(value == 0 ? 0 : value == 1 ? 1 : 2);
            break;
        case 2:
            // From the left, the date group takes 10 to 250, its Today group 260 to 400, and the
            // help icon starts at 410. From the right, the Today group starts at width() - 400 and
            // ends 10 before the date group at width() - 250.
            AddFromGroup();
            AddTodayGroup(260, QStringLiteral("FromToday"));
            AddTodayGroup(width() - 400, QStringLiteral("ToToday"));
            AddToGroup();
            AddHelpIcon(410);
            break;
        case 3:
            AddHelpIcon(10);
            AddQuerySettingItems();
            AddTemplateGroup();
            AddQueryButtonsGroup();
            break;
        case 4:
            AddHelpIcon(10);
            AddPlanDropDown();
            break;
        }
    }
    update();
}

// Items are kept in the order they are added. That order decides which one takes a click where two
// overlap, the order of the accessible parts, and the indexes held in ItemPressed.
std::shared_ptr<SubBarItemMac> SubToolbar::AddItem(const QString& name, qint32 kind, qint32 left, qint32 top,
                                                   qint32 width, qint32 height)
{
    auto item = std::make_shared<SubBarItemMac>();
    item->Name = name;
    item->Kind = kind;
    item->Left = left;
    item->Top = top;
    item->Width = width;
    item->Height = height;
    item->Visible = true;
    Item.append(item);
    return item;
}

// The segment's left is counted from the left of its item, not of the bar, so painting and hit
// testing add the two.
std::shared_ptr<ItemSegment> SubToolbar::AddSegment(SubBarItemMac& item, const QString& name, const QString& caption,
                                                    qint32 left, qint32 width)
{
    auto seg = std::make_shared<ItemSegment>();
    seg->Name = name;
    seg->Caption = caption;
    seg->Left = left;
    seg->Width = width;
    item.SegmentView.append(seg);
    return seg;
}

namespace {

void setArrowPictures(ItemSegment& seg, const QString& side)
{
    // Puts the side into the picture names, so "Left" gives MacLeftArrowActive and its variants.
    // The results must be names SubBarPictures knows, or the button gets a null picture and shows
    // nothing.
    seg.Icon = SubBarPictures::Picture(QStringLiteral("Mac%1ArrowActive").arg(side));
    seg.InactiveIcon = SubBarPictures::Picture(QStringLiteral("Mac%1ArrowInactive").arg(side));
    seg.PressedIcon = SubBarPictures::Picture(QStringLiteral("Mac%1ArrowPressed").arg(side));
    seg.NoShadowInactIcon = SubBarPictures::Picture(QStringLiteral("Mac%1ArrowInactiveNoShadow").arg(side));
}

// Each segment starts 2 after the end of the one before, which leaves room for the divider: 1 + 23
// + 2 = 26 and 26 + 188 + 2 = 216. The last ends at 239, one pixel short of the item's width of
// 240, where the frame runs.
void addDateSegments(SubBarItemMac& item,
                     const std::function<std::shared_ptr<ItemSegment>(SubBarItemMac&, const QString&, const QString&,
                                                                      qint32, qint32)>& add)
{
    setArrowPictures(*add(item, QStringLiteral("SegLeftArrow"), QString(), 1, 23), QStringLiteral("Left"));
    add(item, QStringLiteral("SegCalendar"), QString(), 26, 188);
    setArrowPictures(*add(item, QStringLiteral("SegRightArrow"), QString(), 216, 23), QStringLiteral("Right"));
}

} // namespace

void SubToolbar::AddFromGroup()
{
    auto item = AddItem(QStringLiteral("FromItemsGroup"), SubBarItemMac::KindButton, 10, 5, 240, 20);
    addDateSegments(*item, [this](SubBarItemMac& i, const QString& n, const QString& c, qint32 l, qint32 w) {
        return AddSegment(i, n, c, l, w);
    });
}

void SubToolbar::AddToGroup()
{
    auto item = AddItem(QStringLiteral("ToItemsGroup"), SubBarItemMac::KindButton, width() - 250, 5, 240, 20);
    addDateSegments(*item, [this](SubBarItemMac& i, const QString& n, const QString& c, qint32 l, qint32 w) {
        return AddSegment(i, n, c, l, w);
    });
}

void SubToolbar::AddTodayGroup(qint32 left, const QString& name)
{
    auto item = AddItem(name, SubBarItemMac::KindButton, left, 5, 140, 20);
    const QString calendar = QStringLiteral("Calendar"), today = QStringLiteral("Today");
    // The two groups mirror each other: the from group shows Calendar and then Today, the to group
    // Today and then Calendar. SetTodayButtonEnabled() relies on this order, as it reaches the
    // Today segment by index.
    const QString first = name == QLatin1String("FromToday") ? calendar : today;
    const QString second = name == QLatin1String("ToToday") ? calendar : today;
    AddSegment(*item, first, first, 1, 68);
    AddSegment(*item, second, second, 71, 68);
    // Must follow the adding of the segments, because SetTodayButtonEnabled() returns without
    // effect if the one it looks for is not there yet.
    if (name == QLatin1String("FromToday"))
        SetTodayButtonEnabled(true, mFromDataText);
    else
        SetTodayButtonEnabled(false, mToDataText);
}

void SubToolbar::AddRecordSwitchGroup(qint32 selected)
{
    // The notes button stands for number 2 in both layouts, though it is the second segment when
    // the modules are off. In that layout a selected value of 1 marks no button.
    const int w = width();
    if (GlobalFunctions::TurnOnModule) {
        auto item = AddItem(QStringLiteral("RecordSwitchGroup"), SubBarItemMac::KindButton, w - 310, 5, 300, 20);
        AddSegment(*item, QStringLiteral("SegCoreData"), QStringLiteral("Main Entries"), 1, 98)->Selected =
            selected == 0;
        AddSegment(*item, QStringLiteral("SegModules"), QStringLiteral("Modules"), 101, 98)->Selected = selected == 1;
        // The name ends in a space. ItemClick() compares against the same spelling when it marks
        // the shown page, so a change here has to be made there and in the other layout too.
        AddSegment(*item, QStringLiteral("SegNotes "), QStringLiteral("Notes"), 201, 98)->Selected = selected == 2;
    } else {
        auto item = AddItem(QStringLiteral("RecordSwitchGroup"), SubBarItemMac::KindButton, w - 210, 5, 200, 20);
        AddSegment(*item, QStringLiteral("SegCoreData"), QStringLiteral("Main Entries"), 1, 98)->Selected =
            selected == 0;
        AddSegment(*item, QStringLiteral("SegNotes "), QStringLiteral("Notes"), 101, 98)->Selected = selected == 2;
    }
}

void SubToolbar::AddHelpIcon(qint32 left)
{
    auto item = AddItem(QStringLiteral("HelpIcon"), SubBarItemMac::KindIcon, left, 7, 16, 16);
    // The segment needs no name, since ItemClick() knows the help icon by the name of its item.
    auto seg = AddSegment(*item, QString(), QString(), 0, 16);
    seg->Icon = SubBarPictures::Picture(QStringLiteral("help_small"));
    seg->PressedIcon = SubBarPictures::Picture(QStringLiteral("help_small_pressed"));
}

void SubToolbar::AddPlanDropDown()
{
    auto item = AddItem(QStringLiteral("PlanDropDown"), SubBarItemMac::KindDropDown, width() - 190, 5, 180, 20);
    *item->ListItems = QStringList{
        QStringLiteral("All"),      QStringLiteral("Stay Well Strategies"),   QStringLiteral("Triggers"),
        QStringLiteral("Symptoms"), QStringLiteral("Signs That I Need Help"), QStringLiteral("Getting Help")};
    // The choice comes from the member, so it survives leaving the page and coming back.
    // PlanChanged carries an index into the list above, and the hidden PlanSwitch has the same
    // entries in the same order, so an index means the same from either.
    item->ListIndex = mPlanListItem;
    AddSegment(*item, QString(), QString(), 1, 178);
}

void SubToolbar::AddQuerySettingItems()
{
    // Each item starts from the end of the one before: the label takes 40 to 80, the match list 80
    // to 154, then after a gap of 10 the second label 164 to 232 and the order list 232 to 326.
    // Widening one moves all that follow, but not the template group, which starts at a fixed 379.
    auto label = AddItem(QString(), SubBarItemMac::KindLabel, 40, 5, 40, 20);
    AddSegment(*label, QString(), QStringLiteral("Match"), 0, 40);

    auto match =
        AddItem(QStringLiteral("MatchDropDown"), SubBarItemMac::KindDropDown, label->Left + label->Width, 5, 74, 20);
    *match->ListItems = QStringList{QStringLiteral("All"), QStringLiteral("Any")};
    match->ListIndex = mMatchListItem;
    AddSegment(*match, QString(), QString(), 1, 72);

    auto orderLabel = AddItem(QString(), SubBarItemMac::KindLabel, match->Left + match->Width + 10, 5, 68, 20);
    AddSegment(*orderLabel, QString(), QStringLiteral("Initial Order"), 0, 68);

    auto order = AddItem(QStringLiteral("OrderDropDown"), SubBarItemMac::KindDropDown,
                         orderLabel->Left + orderLabel->Width, 5, 94, 20);
    *order->ListItems = QStringList{QStringLiteral("Ascending"), QStringLiteral("Descending")};
    order->ListIndex = mOrderListItem;
    AddSegment(*order, QString(), QString(), 1, 92);
}

void SubToolbar::AddTemplateGroup()
{
    auto label = AddItem(QString(), SubBarItemMac::KindLabel, 379, 5, 56, 20);
    AddSegment(*label, QString(), QStringLiteral("Template"), 0, 56);

    auto tpl = AddItem(QStringLiteral("TemplateDropDown"), SubBarItemMac::KindDropDown, label->Left + label->Width, 5,
                       170, 20);
    // Replaces the item's own list with the bar's, so entries added or removed later show in the
    // drop-down without another step.
    tpl->ListItems = TplListMac;
    // Unlike the match and order choices, the template choice is not remembered: a rebuilt page
    // starts with none.
    tpl->ListIndex = -1;
    AddSegment(*tpl, QString(), QString(), 1, 168);

    auto save =
        AddItem(QStringLiteral("SaveButton"), SubBarItemMac::KindButton, tpl->Left + tpl->Width + 10, 5, 70, 20);
    AddSegment(*save, QString(), QStringLiteral("Save..."), 1, 68);

    // Sent last, so a slot that fills the list and calls setTemplateListIndex() finds the
    // drop-down already in place.
    Q_EMIT UpdateTemplateList();
}

void SubToolbar::AddQueryButtonsGroup()
{
    // Both buttons are 90 wide with a gap of 10 and end 10 before the right edge: in a bar 922
    // wide they take 722 to 812 and 822 to 912.
    const int w = width();
    auto query = AddItem(QStringLiteral("QueryButton"), SubBarItemMac::KindButton, w - 200, 5, 90, 20);
    AddSegment(*query, QString(), QStringLiteral("Search"), 1, 88);
    auto reset = AddItem(QStringLiteral("ResetButton"), SubBarItemMac::KindButton, w - 100, 5, 90, 20);
    AddSegment(*reset, QString(), QStringLiteral("Reset"), 1, 88);
}

// Sets Selected, not Enabled: the Today segment is highlighted when the given text is today's
// date. The two are compared as text, so dateText must be in the LongDate() form. The result holds
// from this call to the next and does not change by itself at midnight. On a page without the
// group nothing happens.
void SubToolbar::SetTodayButtonEnabled(bool isFrom, const QString& dateText)
{
    const QString today = todayLongDate();
    const auto item = FindItem(isFrom ? QStringLiteral("FromToday") : QStringLiteral("ToToday"));
    const int index = isFrom ? 1 : 0;
    if (!item || index >= item->SegmentView.size())
        return;
    item->SegmentView[index]->Selected = dateText == today;
}

void SubToolbar::AddTemplateItem(const QString& name)
{
    // Appends without looking for duplicates. A page change does not empty the list, so filling it
    // again without ClearTemplateList() first would list the entries twice.
    TplListMac->append(name);
}

// Gives -1 both when no template is chosen and when the current page has no template list.
qint32 SubToolbar::TemplateListIndex() const
{
    const auto tpl = FindItem(QStringLiteral("TemplateDropDown"));
    return tpl ? tpl->ListIndex : -1;
}

// Shows a choice without sending TemplateChange. An index outside the list becomes -1, so the
// entries have to be added before this is called.
void SubToolbar::setTemplateListIndex(qint32 index)
{
    if (auto tpl = FindItem(QStringLiteral("TemplateDropDown")))
        tpl->ListIndex = index >= 0 && index < TplListMac->size() ? index : -1;
    update();
}

void SubToolbar::ClearTemplateList()
{
    if (TplListMac->isEmpty())
        return;
    // The entries are removed from the list object itself, because the drop-down shares it.
    // Pointing TplListMac to a new list would leave the drop-down showing the old one.
    while (!TplListMac->isEmpty())
        TplListMac->removeLast();
    if (auto tpl = FindItem(QStringLiteral("TemplateDropDown")))
        tpl->ListIndex = -1;
    update();
}

// ---------------------------------------------------------------------------------------------
// Input and events

void SubToolbar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_pressTaken = Event_MouseDown(pos.x(), pos.y());
    // A press that hits no segment is passed on to the parent. As m_pressTaken is false then, no
    // drag or release is handled with the press state of an earlier click.
    if (!m_pressTaken) {
        event->ignore();
        return;
    }
    // A drop-down's menu takes the release that closes it: end the press here then.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        // Cleared first, so a release that still arrives is not handled a second time. The press
        // position counts as the release position, which resets the pressed look; ItemClick() has
        // no branch for drop-downs and does nothing more.
        m_pressTaken = false;
        Event_MouseUp(pos.x(), pos.y());
    }
}

void SubToolbar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressTaken) {
        const QPoint pos = event->position().toPoint();
        Event_MouseDrag(pos.x(), pos.y());
    }
}

void SubToolbar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressTaken || event->button() != Qt::LeftButton)
        return;
    m_pressTaken = false;
    const QPoint pos = event->position().toPoint();
    Event_MouseUp(pos.x(), pos.y());
}

bool SubToolbar::Event_MouseDown(qint32 x, qint32 y)
{
    if (Item.isEmpty())
        return false;
    qint32 hit = -1;
    for (qint32 i = 0; i < Item.size(); ++i) {
        const SubBarItemMac& item = *Item[i];
        // The edges themselves do not count, and the area reaches 1 pixel below the item, over its
        // shadow. An item at Left 10, Top 5, 240 wide and 20 high takes x from 11 to 249 and y
        // from 6 to 26.
        if (item.Top < y && y < item.Top + item.Height + 2 && item.Left < x && x < item.Left + item.Width) {
            hit = i;
            break;
        }
    }
    if (hit < 0)
        return false;

    const SubBarItemMac& item = *Item[hit];
    // SegRect is the area in which the release must land to count as a click. Its top and bottom
    // come from the item, its left and right from the segment found below.
    SegRect.top = qint16(item.Top);
    SegRect.bottom = qint16(item.Top + 22);
    ItemPressed = hit;
    if (item.SegmentView.isEmpty())
        return false;

    qint32 segHit = -1;
    for (qint32 s = 0; s < item.SegmentView.size(); ++s) {
        const ItemSegment& seg = *item.SegmentView[s];
        const int l = item.Left + seg.Left;
        // The 3 extra pixels cover the divider, so neighbours meet without a gap. In an item at
        // Left 10, the segment at 1 with Width 23 takes x from 12 to 36, and the next one, at 26,
        // starts with 37.
        if (l < x && x < l + seg.Width + 3) {
            segHit = s;
            SegRect.left = qint16(l);
            SegRect.right = qint16(l + seg.Width + 3);
            break;
        }
    }
    if (segHit < 0)
        return false;

    SegmentPressed = segHit;
    item.SegmentView[segHit]->Pressed = true;
    update();
    // Slots called from the menu may rebuild the page and with it free this item, so nothing after
    // this call may use the item reference.
    if (item.Kind == SubBarItemMac::KindDropDown)
        PopMenuClick(ItemPressed);
    return true;
}

void SubToolbar::Event_MouseDrag(qint32, qint32)
{
    // The pressed look does not follow the pointer.
}

void SubToolbar::Event_MouseUp(qint32 x, qint32 y)
{
    // The items are only rebuilt during a press by a page change, which keeps the indexes of
    // the record switch; still, never reach past the current items.
    if (ItemPressed >= 0 && ItemPressed < Item.size() && SegmentPressed >= 0 &&
        SegmentPressed < Item[ItemPressed]->SegmentView.size()) {
        // The pressed look is reset before the click is carried out, because ItemClick() sends
        // signals whose slots may replace the items. A release outside SegRect resets it too, but
        // cancels the click.
        Item[ItemPressed]->SegmentView[SegmentPressed]->Pressed = false;
        if (SegRect.left < x && x < SegRect.right && SegRect.top < y && y < SegRect.bottom)
            ItemClick(ItemPressed, SegmentPressed);
    }
    update();
}

void SubToolbar::ItemClick(qint32 itemIndex, qint32 segmentIndex)
{
    // The item and the segment are held as shared pointers of this method's own. A slot may call
    // setMode(), which clears Item, and the names used in the comparisons below would otherwise be
    // gone. An index outside the list gives a null pointer here.
    const std::shared_ptr<SubBarItemMac> item = Item.value(itemIndex);
    if (!item || segmentIndex < 0 || segmentIndex >= item->SegmentView.size())
        return;
    const std::shared_ptr<ItemSegment> seg = item->SegmentView[segmentIndex];
    // A disabled segment can still be pressed and released; this is where its click ends. The
    // check also covers presses that come from AccessibleParts() without the mouse.
    if (!seg->Enabled)
        return;

    const QString& in = item->Name;
    const QString& sn = seg->Name;
    if (in == QLatin1String("FromItemsGroup")) {
        if (sn == QLatin1String("SegLeftArrow"))
            Q_EMIT FromGoBack();
        else if (sn == QLatin1String("SegCalendar"))
            Q_EMIT FromSelectDate();
        else
            Q_EMIT FromGoNext();
    } else if (in == QLatin1String("FromToday")) {
        if (sn == QLatin1String("Today"))
            Q_EMIT FromGoToday();
        else
            Q_EMIT FromSelectDate();
    } else if (in == QLatin1String("ToToday")) {
        if (sn == QLatin1String("Today"))
            Q_EMIT ToGoToday();
        else
            Q_EMIT ToSelectDate();
    } else if (in == QLatin1String("ToItemsGroup")) {
        if (sn == QLatin1String("SegLeftArrow"))
            Q_EMIT ToGoBack();
        else if (sn == QLatin1String("SegCalendar"))
            Q_EMIT ToSelectDate();
        else
            Q_EMIT ToGoNext();
    } else if (in == QLatin1String("RecordSwitchGroup")) {
        // The button of the page already shown does nothing, so clicking it again does not load
        // that page anew.
        if (seg->Selected)
            return;
        if (sn == QLatin1String("SegCoreData"))
            Q_EMIT GoToCoreData();
        else if (sn == QLatin1String("SegModules"))
            Q_EMIT GoToModules();
        else
            Q_EMIT GoToNotes();
        // The switch shows the page that is shown now: the clicked one when the handler moved
        // there, the one left unchanged when it stayed (a save that failed keeps the page).
        if (itemIndex < Item.size() && Item[itemIndex]->Name == QLatin1String("RecordSwitchGroup")) {
            // The mode is read after the signal, and the item is taken from Item again by its
            // index, because a slot that changed the page has replaced the old items. Modes 1 and
            // 5 mark the modules and the notes; any other marks the main entries.
            const QString shown = mMode == 1   ? QStringLiteral("SegModules")
                                  : mMode == 5 ? QStringLiteral("SegNotes ")
                                               : QStringLiteral("SegCoreData");
            for (const auto& segment : Item[itemIndex]->SegmentView)
                segment->Selected = segment->Name == shown;
        }
    } else if (in == QLatin1String("QueryButton")) {
        Q_EMIT SearchRecord();
    } else if (in == QLatin1String("ResetButton")) {
        Q_EMIT ResetQueryList();
        // Looked up after the signal, so the choice is cleared in the items that are current by
        // then.
        if (auto tpl = FindItem(QStringLiteral("TemplateDropDown")))
            tpl->ListIndex = -1;
    } else if (in == QLatin1String("SaveButton")) {
        Q_EMIT ShowTemplateSave();
    } else if (in == QLatin1String("HelpIcon")) {
        ShowPanelHelp();
    }
}

QList<DrawnAccessibility::Part> SubToolbar::AccessibleParts()
{
    QList<DrawnAccessibility::Part> parts;
    for (qint32 i = 0; i < Item.size(); ++i) {
        const SubBarItemMac& item = *Item[i];
        if (!item.Visible)
            continue;
        const bool from = item.Name == QLatin1String("FromItemsGroup");
        const bool to = item.Name == QLatin1String("ToItemsGroup");
        // On the report page the date groups name the range's first and last day.
        const bool fromSide = from || item.Name == QLatin1String("FromToday");
        const bool toSide = to || item.Name == QLatin1String("ToToday");
        // The end date prefix comes with the to groups, whatever the mode. The from groups also
        // stand on the record pages, where there is just one date, so they get a prefix in mode 2
        // alone.
        const QString side = toSide                   ? QStringLiteral("End Date: ")
                             : fromSide && mMode == 2 ? QStringLiteral("Start Date: ")
                                                      : QString();
        for (qint32 s = 0; s < item.SegmentView.size(); ++s) {
            const ItemSegment& seg = *item.SegmentView[s];
            DrawnAccessibility::Part part;
            part.rect = QRect(item.Left + seg.Left, item.Top, seg.Width, item.Height);
            part.enabled = seg.Enabled;
            // Holds indexes, not pointers, so it cannot reach a freed item, and ItemClick() checks
            // their range. After a page change the same indexes may mean other segments, so the
            // parts have to be asked for again.
            part.press = [this, i, s] { ItemClick(i, s); };
            if (from || to) {
                if (seg.Name == QLatin1String("SegLeftArrow")) {
                    part.name = side + QStringLiteral("Previous Day");
                } else if (seg.Name == QLatin1String("SegRightArrow")) {
                    part.name = side + QStringLiteral("Next Day");
                } else {
                    // The date itself serves as the name, so it is what gets read out, and the
                    // purpose of the button goes into the description.
                    part.name = from ? mFromDataText : mToDataText;
                    part.description = side + QStringLiteral("Choose a day on the calendar");
                }
            } else if (item.Kind == SubBarItemMac::KindIcon) {
                part.name = QStringLiteral("Help");
            } else if (item.Kind == SubBarItemMac::KindLabel) {
                part.role = QAccessible::StaticText;
                part.name = seg.Caption;
                // A label is plain text, so it is left without an action to press.
                part.press = nullptr;
            } else if (item.Kind == SubBarItemMac::KindDropDown) {
                part.role = QAccessible::ComboBox;
                const QStringList& entries = *item.ListItems;
                part.name = item.Name == QLatin1String("MatchDropDown")      ? QStringLiteral("Match")
                            : item.Name == QLatin1String("OrderDropDown")    ? QStringLiteral("Initial Order")
                            : item.Name == QLatin1String("TemplateDropDown") ? QStringLiteral("Template")
                                                                             : QStringLiteral("Plan Section");
                // An index of -1 gives an empty value here, the same as the empty caption that is
                // painted.
                part.value = entries.value(item.ListIndex);
                // Opens the menu directly, since ItemClick() does nothing for drop-downs.
                part.press = [this, i] { PopMenuClick(i); };
            } else {
                part.name = side + seg.Caption;
                if (item.Name == QLatin1String("RecordSwitchGroup"))
                    part.role = QAccessible::RadioButton;
                // The record switch's buttons are checkable in either state. Another button, such
                // as Today, is reported as checkable while it is selected and as a plain button
                // otherwise.
                part.checkable = part.role == QAccessible::RadioButton || seg.Selected;
                part.checked = seg.Selected;
            }
            parts.append(part);
        }
    }
    return parts;
}

void SubToolbar::PopMenuClick(qint32 itemIndex)
{
    // The shared pointer keeps the item, and the name taken from it below, alive if the page
    // changes while the menu is open.
    const std::shared_ptr<SubBarItemMac> item = Item.value(itemIndex);
    if (!item || item->Kind != SubBarItemMac::KindDropDown || item->ListItems->isEmpty())
        return;
    // A copy, because the template list is shared with the bar and may be changed while the menu
    // is open. The answer is matched against the entries that were offered.
    const QStringList entries = *item->ListItems;
    const qint32 checked = item->ListIndex;
    // For the usual item at Top 5 with Height 20 the menu opens at y 30, the bar's separator row.
    const QPoint at = mapToGlobal(QPoint(item->Left, item->Top + item->Height + 5));

    Dialogs::Shown record;
    record.kind = QStringLiteral("popup-menu");
    record.title = item->Name;
    record.buttons = entries;
    record.message = checked >= 0 && checked < entries.size() ? entries.at(checked) : QString();
    const QVariant answer = Dialogs::custom(
        record, [this, &entries, checked, at]() -> QVariant { return ChoiceMenu::exec(this, entries, checked, at); });

    // An answer is the chosen entry's tag, its index; an entry's text is taken too.
    qint32 tag = -1;
    // Text has to be tested first, since a QVariant holding a string also counts as convertible to
    // int. Text that matches no entry gives -1 and, like a menu closed without a choice, ends at
    // the check below.
    if (answer.typeId() == QMetaType::QString)
        tag = entries.indexOf(answer.toString());
    else if (answer.isValid() && answer.canConvert<int>())
        tag = answer.toInt();
    if (tag < 0 || tag >= entries.size())
        return;

    const QString& name = item->Name;
    // A template is shown as chosen once the main window has put its criteria in place
    // (setTemplateListIndex): one that could not be read leaves the choice shown before.
    if (name != QLatin1String("TemplateDropDown"))
        item->ListIndex = tag;
    if (name == QLatin1String("PlanDropDown")) {
        // Stored before the signal, so a slot that rebuilds the page gets a drop-down with the new
        // choice. Nothing compares it with the old one: choosing the same entry again sends
        // PlanChanged again.
        mPlanListItem = tag;
        Q_EMIT PlanChanged(tag);
    } else if (name == QLatin1String("MatchDropDown")) {
        // The match and order choices send no signal. They are kept here for the next time the
        // page is built.
        mMatchListItem = tag;
    } else if (name == QLatin1String("OrderDropDown")) {
        mOrderListItem = tag;
    } else if (name == QLatin1String("TemplateDropDown")) {
        Q_EMIT TemplateChange(entries.at(tag));
    }
}

void SubToolbar::ShowPanelHelp()
{
    // Modes 2, 3 and 4 are the pages that have a help icon, and each has its own help number,
    // which is not in step with the mode: 2 gives 4, 3 gives 6 and 4 gives 5. In other modes a
    // click on the hidden help button sends nothing.
    switch (mMode) {
    case 2:
        Q_EMIT ShowHelp(4);
        break;
    case 4:
        Q_EMIT ShowHelp(5);
        break;
    case 3:
        Q_EMIT ShowHelp(6);
        break;
    default:
        break;
    }
}

// The bar is drawn again: the window may have drawn it since the last click (it does while a
// report is read), and the new caption would not show until the next one.
void SubToolbar::setFromDateText(const QString& text)
{
    // Kept even when the page has no from group; AddFromGroup() and AddTodayGroup() show it once a
    // page with one is built.
    mFromDataText = text;
    SetTodayButtonEnabled(true, text);
    update();
}

void SubToolbar::setToDateText(const QString& text)
{
    mToDataText = text;
    SetTodayButtonEnabled(false, text);
    update();
}

void SubToolbar::setIsolateMatchListIndex(qint32 value)
{
    // Works on any page: the member is what AddQuerySettingItems() starts from, and the drop-down
    // is updated too if it is there. The value is not checked, and one outside the list shows as
    // an empty caption.
    mMatchListItem = value;
    if (auto item = FindItem(QStringLiteral("MatchDropDown")))
        item->ListIndex = value;
    update();
}

void SubToolbar::setIsolateSortListIndex(qint32 value)
{
    // Kept in the member first, for the same reason as the match choice, so it may be set before
    // the page is built.
    mOrderListItem = value;
    if (auto item = FindItem(QStringLiteral("OrderDropDown")))
        item->ListIndex = value;
    update();
}

// ---------------------------------------------------------------------------------------------
// The hidden control-based copy of the groups

const SubToolbar::HiddenControls& SubToolbar::Hidden()
{
    if (!m_hiddenBuilt) {
        // Set before the controls exist, so a slot that calls Hidden() while they are being opened
        // gets the ones in the making instead of starting a second set.
        m_hiddenBuilt = true;
        // Placed for the width the bar was made at, then moved along as the bar has been since.
        CreateHiddenControls();
        if (m_opened) {
            // Two moves are needed. The Open methods place controls for the width the bar had when
            // it opened and read their present geometry, so the controls must first stand as they
            // would have then. The second move takes them to the width of today.
            m_anchors.follow(m_openSize.width());
            openHiddenControls(false);
        }
        m_anchors.follow(width());
    }
    return m_hidden;
}

// With `withIsolatePanel` false (controls built after the bar opened), the isolate panel is not
// opened: its pop-up would ask for the template list again.
void SubToolbar::openHiddenControls(bool withIsolatePanel)
{
    // These methods use the controls without testing them, so CreateHiddenControls() must have run
    // and the controls must stand as for m_openSize.
    BarSeparator_Open();
    FromDateWin_Open();
    ToDateWin_Open();
    RecordSwitchWin_Open();
    PlanSwitch_Open();
    HelpButtonWin_Open();
    if (withIsolatePanel)
        IsolateBarWin_Open();
}

void SubToolbar::CreateHiddenControls()
{
    HiddenControls& h = m_hidden;
    // Each is placed for the width the bar was made at, out of sight.
    const auto place = [this](QWidget* control, const QRect& geometry, SubBarAnchors::Anchor anchor) {
        m_anchors.place(kDesignWidth, control, geometry, anchor);
        control->hide();
    };

    h.BarSeparator = new QFrame(this);
    h.BarSeparator->setFrameShape(QFrame::HLine);
    h.BarSeparator->setFrameShadow(QFrame::Sunken);
    // Placed directly and not through the helper, so it is not hidden here; BarSeparator_Open()
    // does that.
    m_anchors.place(kDesignWidth, h.BarSeparator, QRect(0, 0, 922, 3), SubBarAnchors::LeftAndRight);

    h.FromDateWin = new FromDateControlsWin(this);
    place(h.FromDateWin, QRect(0, 59, 384, 30), SubBarAnchors::Left);
    connect(h.FromDateWin, &FromDateControlsWin::GoBack, this, &SubToolbar::FromDateWin_GoBack);
    connect(h.FromDateWin, &FromDateControlsWin::GoNext, this, &SubToolbar::FromDateWin_GoNext);
    connect(h.FromDateWin, &FromDateControlsWin::GoToday, this, &SubToolbar::FromDateWin_GoToday);
    connect(h.FromDateWin, &FromDateControlsWin::SelectDate, this, &SubToolbar::FromDateWin_SelectDate);

    h.ToDateWin = new ToDateControlsWin(this);
    // Ends at 533 + 389 = 922, the design width, so its right gap is 0. In a bar 1000 wide it
    // moves to 1000 - 389 = 611.
    place(h.ToDateWin, QRect(533, 59, 389, 30), SubBarAnchors::Right);
    // The to panel inherits these signals from FromDateControlsWin, so they are named through that
    // class, while the slots are the to side's own.
    connect(h.ToDateWin, &FromDateControlsWin::GoBack, this, &SubToolbar::ToDateWin_GoBack);
    connect(h.ToDateWin, &FromDateControlsWin::GoNext, this, &SubToolbar::ToDateWin_GoNext);
    connect(h.ToDateWin, &FromDateControlsWin::GoToday, this, &SubToolbar::ToDateWin_GoToday);
    connect(h.ToDateWin, &FromDateControlsWin::SelectDate, this, &SubToolbar::ToDateWin_SelectDate);

    h.RecordSwitchWin = new RecordSwitchContolsWin(this);
    place(h.RecordSwitchWin, QRect(710, 101, 212, 30), SubBarAnchors::Right);
    connect(h.RecordSwitchWin, &RecordSwitchContolsWin::ShowCoreData, this, &SubToolbar::RecordSwitchWin_ShowCoreData);
    connect(h.RecordSwitchWin, &RecordSwitchContolsWin::ShowModules, this, &SubToolbar::RecordSwitchWin_ShowModules);
    connect(h.RecordSwitchWin, &RecordSwitchContolsWin::ShowNotes, this, &SubToolbar::RecordSwitchWin_ShowNotes);

    h.PlanSwitch = new QComboBox(this);
    h.PlanSwitch->addItems({QStringLiteral("All"), QStringLiteral("Stay Well Strategies"), QStringLiteral("Triggers"),
                            QStringLiteral("Symptoms"), QStringLiteral("Signs That I Need Help"),
                            QStringLiteral("Getting Help")});
    h.PlanSwitch->setCurrentIndex(0);
    h.PlanSwitch->setFont(BarFont(10));
    h.PlanSwitch->setFocusPolicy(Qt::NoFocus);
    place(h.PlanSwitch, QRect(731, 147, 181, 20), SubBarAnchors::Right);
    // Connected after the entries and the current index are set, so filling the list does not send
    // PlanChanged.
    connect(h.PlanSwitch, &QComboBox::currentIndexChanged, this, &SubToolbar::PlanSwitch_Change);

    h.HelpButtonWin = new QToolButton(this);
    h.HelpButtonWin->setIcon(QIcon(SubBarPictures::Picture(QStringLiteral("help_small"))));
    h.HelpButtonWin->setToolButtonStyle(Qt::ToolButtonIconOnly);
    h.HelpButtonWin->setFocusPolicy(Qt::NoFocus);
    place(h.HelpButtonWin, QRect(358, 105, 26, 26), SubBarAnchors::Left);
    connect(h.HelpButtonWin, &QToolButton::clicked, this, &SubToolbar::HelpButtonWin_Action);

    h.IsolateBarWin = new IsolateSubBarWin(this);
    place(h.IsolateBarWin, QRect(4, 187, 918, 32), SubBarAnchors::Right);
    connect(h.IsolateBarWin, &IsolateSubBarWin::TemplateChange, this, &SubToolbar::IsolateBarWin_TemplateChange);
    connect(h.IsolateBarWin, &IsolateSubBarWin::SaveTemplate, this, &SubToolbar::IsolateBarWin_SaveTemplate);
    connect(h.IsolateBarWin, &IsolateSubBarWin::SearchClick, this, &SubToolbar::IsolateBarWin_SearchClick);
    connect(h.IsolateBarWin, &IsolateSubBarWin::ResetClick, this, &SubToolbar::IsolateBarWin_ResetClick);
    connect(h.IsolateBarWin, &IsolateSubBarWin::InitTemplateList, this, &SubToolbar::IsolateBarWin_InitTemplateList);
}

void SubToolbar::BarSeparator_Open()
{
    // Shifts by -1 - y, which puts the line at y -1 wherever it stood before. Placing it again
    // also replaces its remembered top, so a later follow() does not move it back.
    m_anchors.place(m_openSize.width(), m_hidden.BarSeparator,
                    m_hidden.BarSeparator->geometry().translated(0, -1 - m_hidden.BarSeparator->y()),
                    SubBarAnchors::LeftAndRight);
    m_hidden.BarSeparator->hide();
}

// The hidden controls send the same signals as the drawn segments, so a receiver handles both
// alike and cannot tell which one was used.
void SubToolbar::FromDateWin_GoBack()
{
    Q_EMIT FromGoBack();
}

void SubToolbar::FromDateWin_GoNext()
{
    Q_EMIT FromGoNext();
}

void SubToolbar::FromDateWin_GoToday()
{
    Q_EMIT FromGoToday();
}

void SubToolbar::FromDateWin_SelectDate()
{
    Q_EMIT FromSelectDate();
}

void SubToolbar::FromDateWin_Open() {}

void SubToolbar::ToDateWin_Open() {}

void SubToolbar::ToDateWin_GoBack()
{
    Q_EMIT ToGoBack();
}

void SubToolbar::ToDateWin_GoNext()
{
    Q_EMIT ToGoNext();
}

void SubToolbar::ToDateWin_GoToday()
{
    Q_EMIT ToGoToday();
}

void SubToolbar::ToDateWin_SelectDate()
{
    Q_EMIT ToSelectDate();
}

void SubToolbar::RecordSwitchWin_Open()
{
    if (!GlobalFunctions::TurnOnModule)
        return;
    RecordSwitchContolsWin* panel = m_hidden.RecordSwitchWin;
    // The order matters: the notes button is placed from the modules button, and the panel's width
    // is then taken from the right end of the notes button.
    panel->BbnModules->move(panel->BbnModules->x(), panel->BbnCoreData->y());
    panel->BbnNotes->move(panel->BbnModules->x() + panel->BbnModules->width(), panel->BbnNotes->y());
    const int panelWidth = panel->BbnNotes->x() + panel->BbnNotes->width();
    const int left = WindowForm::of(this)->width() - panelWidth + 15;
    m_anchors.place(m_openSize.width(), panel, QRect(left, panel->y(), panelWidth, panel->height()),
                    SubBarAnchors::Right);
}

void SubToolbar::RecordSwitchWin_ShowCoreData()
{
    Q_EMIT GoToCoreData();
}

void SubToolbar::RecordSwitchWin_ShowModules()
{
    Q_EMIT GoToModules();
}

void SubToolbar::RecordSwitchWin_ShowNotes()
{
    Q_EMIT GoToNotes();
}

void SubToolbar::PlanSwitch_Open()
{
    // Centres the list by the height the bar opened with, then lifts it by 2. For a bar 35 high
    // and a list 20 high that is int(7.5) - 2 = 5, the top of the drawn drop-downs.
    const int top = int((m_openSize.height() - m_hidden.PlanSwitch->height()) / 2.0) - 2;
    m_anchors.place(m_openSize.width(), m_hidden.PlanSwitch,
                    QRect(m_hidden.PlanSwitch->x(), top, m_hidden.PlanSwitch->width(), m_hidden.PlanSwitch->height()),
                    SubBarAnchors::Right);
    PlanListIndex = 0;
}

void SubToolbar::PlanSwitch_Change()
{
    const qint32 index = m_hidden.PlanSwitch->currentIndex();
    // PlanListIndex holds the index sent last, so returning to it sends nothing. It is separate
    // from mPlanListItem: a choice in this list does not change the one shown in the drawn
    // drop-down.
    if (index == PlanListIndex)
        return;
    PlanListIndex = index;
    Q_EMIT PlanChanged(index);
}

void SubToolbar::HelpButtonWin_Open()
{
    // Moves the button up to y 5 and keeps its left. With its height of 26 it ends at 31, the
    // bar's fixed height.
    m_anchors.place(
        m_openSize.width(), m_hidden.HelpButtonWin,
        QRect(m_hidden.HelpButtonWin->x(), 5, m_hidden.HelpButtonWin->width(), m_hidden.HelpButtonWin->height()),
        SubBarAnchors::Left);
}

void SubToolbar::HelpButtonWin_Action()
{
    ShowPanelHelp();
}

void SubToolbar::IsolateBarWin_Open()
{
    // Opening the panel opens its template pop-up, which asks for the template list.
    m_hidden.IsolateBarWin->Open();
}

void SubToolbar::IsolateBarWin_TemplateChange(const QString& name)
{
    Q_EMIT TemplateChange(name);
}

void SubToolbar::IsolateBarWin_SaveTemplate()
{
    Q_EMIT ShowTemplateSave();
}

void SubToolbar::IsolateBarWin_SearchClick()
{
    Q_EMIT SearchRecord();
}

void SubToolbar::IsolateBarWin_ResetClick()
{
    Q_EMIT ResetQueryList();
}

// This is how the template list is asked for when the panel opens along with the bar. Event_Open()
// sends UpdateTemplateList itself only when the hidden controls are not built yet, so the request
// is not made twice.
void SubToolbar::IsolateBarWin_InitTemplateList()
{
    Q_EMIT UpdateTemplateList();
}
