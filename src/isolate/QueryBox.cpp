/*
 * Lays out the criterion rows by hand, with no Qt layout: a row's y position decides its place,
 * its stripe colour and whether it is visible, while its place in QueryItems ties it to its group.
 * Adding, removing, opening or closing a group first shifts the rows below it, then recomputes the
 * scroll range, then hides rows that do not fit. The linked rows of closed groups are parked below
 * the window, so the same visibility test hides them. QueryItem::AvailableCount must be changed
 * before the rows are shifted, because the shifting code also sets the remove buttons from it.
 * GetQueryData and SetByQueryData turn the rows into a criteria list and back, with links held as
 * list positions.
 */
#include "isolate/QueryBox.h"

#include "isolate/QueryItem.h"
#include "platform/Dialogs.h"
#include "support/KestrinAssert.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kScrollWidth = 16;
// The first group plus the ten that the message in AddQueryItem speaks of.
constexpr int kMaxLiveGroups = 11;
const QColor kColourA(246, 246, 246);

} // namespace

QueryBox::QueryBox(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    QueryScroll = new QScrollBar(Qt::Vertical, this);
    QueryScroll->setObjectName(QStringLiteral("QueryScroll"));
    QueryScroll->setRange(0, 100);
    QueryScroll->setValue(0);
    QueryScroll->setSingleStep(1);
    QueryScroll->setPageStep(20);
    QueryScroll->setTracking(true);
    QueryScroll->hide();
    connect(QueryScroll, &QScrollBar::valueChanged, this, [this] { QueryScroll_ValueChanged(); });

    // Opening or closing a group blanks the captions of the linked rows; this timer writes them
    // back 50 ms later. Starting it again while it runs restarts the wait, so quick toggles end in
    // one refresh.
    TimerRefreshMac = new QTimer(this);
    TimerRefreshMac->setSingleShot(true);
    TimerRefreshMac->setInterval(50);
    connect(TimerRefreshMac, &QTimer::timeout, this, &QueryBox::TimerRefreshMac_Action);

    // The frame lies outside the box's own area, where the box cannot paint, so it is drawn during
    // the parent's paint event.
    if (parent)
        parent->installEventFilter(this);
}

// ---- Layout helpers ------------------------------------------------------------------------

int QueryBox::H() const
{
    // A row placed at this height or lower ends below the box's bottom edge, so
    // HideOutBoundItemsMac hides it even when the box is taller than its window.
    return std::max(window()->height(), height());
}

int QueryBox::rowWidth() const
{
    // isHidden reads the bar's own flag, so the answer is right even while the whole box is not on
    // screen. The extra pixel matches the bar's position in resizeEvent: in a box 400 wide the bar
    // starts at 385 and the rows are 385 wide.
    return QueryScroll->isHidden() ? width() : width() - QueryScroll->width() + 1;
}

QueryItem* QueryBox::embedRow(qint32 kind, int top, int width)
{
    auto* row = new QueryItem(kind, this);
    // The order of the embedRow calls fixes the order in the list. Each group must be created as
    // main, day before, day after, since SetByQueryData finds the linked rows at offsets 1 and 2
    // from the main row.
    QueryItems.append(row);
    row->SetWidth(width);
    row->move(0, top);
    row->show();
    return row;
}

QList<QueryItem*> QueryBox::shownRows() const
{
    QList<QueryItem*> rows;
    for (QueryItem* r : QueryItems) {
        // The test uses the flags and not visibility, so rows scrolled out of sight are included
        // and get moved with the others.
        if (!r->Removed && (r->Type == 0 || r->Extented))
            rows.append(r);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const QueryItem* a, const QueryItem* b) { return a->y() < b->y(); });
    return rows;
}

void QueryBox::enableRemoveButtons(QueryItem* row) const
{
    if (QueryItem::AvailableCount == 1)
        row->DisableRemoveButton();
    else
        row->EnableRemoveButton();
}

// ---- Opening, colours, drawing -------------------------------------------------------------

void QueryBox::Event_Open()
{
    InitQueryItem();
    Q_EMIT Open();
}

void QueryBox::InitQueryItem()
{
    // This empties the list without deleting the rows; SetByQueryData deletes them itself before
    // it calls here.
    QueryItems.clear();
    // A fresh set of rows starts unscrolled.
    NotRunValueChanged = true;
    QueryScroll->hide();
    // setValue emits valueChanged when the value differs, and without the flag
    // QueryScroll_ValueChanged would run in the middle of the rebuild.
    QueryScroll->setValue(0);
    NotRunValueChanged = false;

    QueryItem* main = embedRow(0, 0, width());
    main->ID = 0;
    main->SetPpmTopVista();
    for (qint32 kind : {1, 2}) {
        // The linked rows start parked below the window and move under their main row when
        // ShowSubItems opens the group.
        QueryItem* sub = embedRow(kind, H() + main->height(), width());
        sub->ID = main->ID;
        sub->SetPpmTopVista();
    }
    QueryItem::AvailableCount = 1;
    main->DisableRemoveButton();
    SetItemsBackColor();
    HideOutBoundItemsMac();
}

// Stripes follow the screen order of the main rows, and linked rows take their group's colour by
// ID. This must run again after each add or remove: when the second of three groups goes, the
// third moves from index 2 to 1 and changes colour.
void QueryBox::SetItemsBackColor()
{
    QList<QueryItem*> mains;
    for (QueryItem* r : QueryItems) {
        if (!r->Removed && r->Type == 0)
            mains.append(r);
    }
    if (mains.isEmpty())
        return;
    std::stable_sort(mains.begin(), mains.end(),
                     [](const QueryItem* a, const QueryItem* b) { return a->y() < b->y(); });
    const QColor fill = palette().color(QPalette::Window);
    // Five steps lighter than the window colour, capped at 255: 240 becomes 245, and 252 becomes
    // 255.
    const QColor colourB(std::min(fill.red() + 5, 255), std::min(fill.green() + 5, 255),
                         std::min(fill.blue() + 5, 255));
    QHash<qint32, QColor> colours;
    for (int i = 0; i < mains.size(); ++i) {
        if (!colours.contains(mains.at(i)->ID))
            colours.insert(mains.at(i)->ID, i % 2 ? colourB : kColourA);
    }
    for (QueryItem* r : QueryItems) {
        if (r->Removed)
            continue;
        QPalette p = r->palette();
        p.setColor(QPalette::Window, colours.value(r->ID, kColourA));
        r->setPalette(p);
    }
}

// Coordinates are the parent's. For a box at x 10 that is 100 wide, the lines fall on 9 and 110,
// just beside its pixels 10 to 109.
void QueryBox::drawFrame(QWidget* on)
{
    QPainter painter(on);
    painter.setPen(palette().color(QPalette::Dark));
    // One pixel outside the box on every side.
    painter.drawRect(QRect(x() - 1, y() - 1, width() + 1, height() + 1));
}

bool QueryBox::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the parent's own paint handler, which still gets the event afterwards
    // because the base filter does not consume it.
    if (watched == parentWidget() && event->type() == QEvent::Paint && isVisible())
        drawFrame(parentWidget());
    return QWidget::eventFilter(watched, event);
}

void QueryBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QueryScroll->setGeometry(width() - kScrollWidth + 1, 0, kScrollWidth, height());
    // A change of height alone leaves the row widths as they are.
    if (width() != m_width) {
        m_width = width();
        for (QueryItem* r : QueryItems) {
            if (!r->Removed)
                r->SetWidth(rowWidth());
        }
    }
    if (!QueryItems.isEmpty()) {
        RefreshScrollbar();
        HideOutBoundItemsMac();
    }
    // The frame is on the parent's surface, so the parent must repaint when the box changes size.
    if (parentWidget())
        parentWidget()->update();
}

void QueryBox::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (parentWidget())
        parentWidget()->update();
}

// ---- Scrolling -----------------------------------------------------------------------------

void QueryBox::RefreshScrollbar()
{
    // Only main rows are counted, an open one as three rows of equal height. With rows 40 high,
    // four closed groups and an open one make 280; in a box 200 high the scroll maximum is 80.
    int content = 0;
    for (const QueryItem* r : QueryItems) {
        if (!r->Removed && r->Type == 0)
            content += r->Extented ? r->height() * 3 : r->height();
    }
    // Changing the maximum can clamp the value and emit valueChanged; the flag keeps the snapping
    // code out while the range is being set.
    NotRunValueChanged = true;
    if (content > height()) {
        QueryScroll->setMaximum(content - height());
        QueryScroll->setPageStep(height());
        // Widths and step are set only when the bar appears. While it stays shown, just the range
        // and page step change.
        if (QueryScroll->isHidden()) {
            QueryScroll->show();
            QueryScroll->setSingleStep(QueryItems.value(0) ? QueryItems.value(0)->height() : QueryItem::RowHeight);
            for (QueryItem* r : QueryItems) {
                if (!r->Removed)
                    r->SetWidth(width() - QueryScroll->width() + 1);
            }
        }
    } else if (!QueryScroll->isHidden()) {
        QueryScroll->hide();
        for (QueryItem* r : QueryItems) {
            if (!r->Removed)
                r->SetWidth(width());
        }
        // Rows may still carry a scroll offset, so they are stacked again from 0 before the value
        // returns to 0.
        int top = 0;
        for (QueryItem* r : shownRows()) {
            r->move(0, top);
            top += r->height();
        }
        QueryScroll->setValue(0);
        HideOutBoundItemsMac();
    }
    NotRunValueChanged = false;
}

void QueryBox::HideOutBoundItemsMac()
{
    for (QueryItem* r : QueryItems) {
        if (r->Removed)
            continue;
        // Only rows that fit whole are shown, with one pixel of tolerance at the top. In a box 200
        // high, a row 40 high is visible at y 160 and hidden at 161; at the top it is visible at
        // -1 and hidden at -2.
        r->setVisible(!(height() < r->y() + r->height()) && !(r->y() < -1));
    }
}

void QueryBox::QueryScroll_ValueChanged()
{
    if (NotRunValueChanged)
        return;
    // Each shown row is placed at its offset in the full stack minus the snapped scroll value.
    // Snapping is repeated for each row, but a value already on a row boundary stays put.
    int acc = 0;
    for (QueryItem* r : shownRows()) {
        // setValue below would call this slot again; the flag makes that nested call return at
        // once.
        NotRunValueChanged = true;
        int v = QueryScroll->value();
        const int m = QueryScroll->maximum();
        const int h = r->height();
        // Comparing with LastValue gives the direction: moving up to under 15 snaps to the start,
        // moving down to within 15 of the end snaps to the end.
        if (v < LastValue && v < 15) {
            v = 0;
        } else if (v > LastValue && m - v < 15) {
            v = m;
        } else {
            // Otherwise the value goes to the nearest row boundary. With rows 40 high and a
            // maximum of 200, 87 has a rest of 7 and drops to 80, while 110 has a rest of 30 and
            // rises to 120. A rise that would pass the maximum is not made.
            const int rest = v % h;
            const int half = h / 2;
            if (rest < half && v != m)
                v = half <= m ? v - rest : m;
            else if (v + (h - rest) <= m)
                v += h - rest;
        }
        QueryScroll->setValue(v);
        NotRunValueChanged = false;
        Q_EMIT ControlRefresh();
        r->move(0, acc - QueryScroll->value());
        acc += r->height();
    }
    HideOutBoundItemsMac();
    LastValue = QueryScroll->value();
}

void QueryBox::TimerRefreshMac_Action()
{
    TimerRefreshMac->stop();
    for (QueryItem* r : QueryItems) {
        if (r->Type != 0 && r->Extented)
            r->setSubTitle(r->Type == 1 ? QStringLiteral("Day Before:") : QStringLiteral("Day After:"));
    }
}

// ---- Adding and removing groups ------------------------------------------------------------

bool QueryBox::AddQueryItem(qint32 groupID)
{
    // With 10 live groups an eleventh is still added; with 11 the call is refused.
    if (QueryItem::AvailableCount > kMaxLiveGroups - 1) {
        Dialogs::message(QStringLiteral("You can only add 10 criteria groups."));
        return false;
    }
    // The first row serves as anchor when no row has the given ID. A search by ID meets the main
    // row first, because it precedes its linked rows in the list.
    QueryItem* anchor = QueryItems.value(0);
    for (QueryItem* r : QueryItems) {
        if (r->ID == groupID) {
            anchor = r;
            break;
        }
    }
    const int w = rowWidth();
    QueryItem* main = embedRow(0, H() + QueryItem::RowHeight, w);
    const int anchorTop = anchor ? anchor->y() : -main->height();
    // The new row goes below the anchor's whole group: three rows down if that is open, one if
    // closed. Without an anchor, anchorTop is minus one row height, which gives 0.
    main->move(0, anchor && anchor->Extented ? anchorTop + 3 * main->height() : anchorTop + main->height());
    // The ID must be set before AdjustItemsTopAdded, which uses it to leave the new group's own
    // rows unmoved.
    main->ID = ++QueryItem::IDCount;
    main->SetPpmTopVista();
    // Taken before the two linked rows are appended, while the main row is still the last one.
    const int mainIndex = int(QueryItems.size()) - 1;
    QueryItem* before = embedRow(1, H() + main->height(), w);
    before->ID = main->ID;
    before->SetPpmTopVista();
    QueryItem* after = embedRow(2, H() + main->height() + before->height(), w);
    after->ID = main->ID;
    after->SetPpmTopVista();
    // Raised before the shift so that the remove buttons are enabled as soon as a second group
    // exists.
    ++QueryItem::AvailableCount;
    AdjustItemsTopAdded(mainIndex);
    HideOutBoundItemsMac();
    SetItemsBackColor();
    return true;
}

void QueryBox::AdjustItemsTopAdded(qint32 NewItemIdx)
{
    const bool inRange = NewItemIdx >= 0 && NewItemIdx < QueryItems.size();
    KestrinAssert::LogAndAssert(inRange, QStringLiteral("QueryBox.AdjustItemsTopAdded"), QString(),
                                QStringLiteral("NewItemIdx>ItemCount"), false);
    if (inRange) {
        const QueryItem* n = QueryItems.at(NewItemIdx);
        for (QueryItem* r : QueryItems) {
            if (r->Removed)
                continue;
            enableRemoveButtons(r);
            // The new row already has its final position, which the next group may still occupy,
            // so rows at the same height must move too.
            if (n->y() <= r->y() && r->ID != n->ID) {
                // Parked rows are parked again and not shifted, so repeated changes cannot make
                // them drift.
                if (r->Type != 0 && !r->Extented) {
                    r->move(0, H() + 2 * r->height());
                    r->setSubTitle(QString());
                } else {
                    // Serves both adding and opening. With rows 40 high, adding a closed group at
                    // 40 moves the row there to 80; opening a group at 0 moves the row at 40 to
                    // 120, making room for two linked rows.
                    r->move(0, r->y() + (n->Extented ? 2 * n->height() : n->height()));
                }
            }
        }
    }
    RefreshScrollbar();
}

void QueryBox::RemoveQueryItem(qint32 groupID)
{
    const bool live = std::any_of(QueryItems.cbegin(), QueryItems.cend(),
                                  [groupID](const QueryItem* r) { return !r->Removed && r->ID == groupID; });
    if (!live)
        return; // an unknown group leaves rows and counters alone
    // Lowered before AdjustItemsTopRemoved, so the last remaining group gets its remove button
    // disabled.
    --QueryItem::AvailableCount;
    int index = 0;
    int top = 0;
    int rowHeight = 0;
    for (int i = 0; i < QueryItems.size(); ++i) {
        QueryItem* r = QueryItems.at(i);
        if (r->ID != groupID)
            continue;
        // The row stays in the list, so positions of other rows do not change; code that walks the
        // list has to test this flag.
        r->Removed = true;
        r->setVisible(false);
        r->setPpmsVisible(false);
        if (r->Type == 0) {
            index = i;
            top = r->y();
            rowHeight = r->height();
        }
    }
    AdjustItemsTopRemoved(top, rowHeight, index);
    HideOutBoundItemsMac();
    SetItemsBackColor();
}

// Closes the gap left by a group. With rows 40 high, removing an open group at 40 brings the next
// one from 160 up by 120 to 40; a closed group would leave a gap of only 40.
void QueryBox::AdjustItemsTopRemoved(qint32 removedTop, qint32 removedHeight, qint32 removedIndex)
{
    const QueryItem* g = QueryItems.value(removedIndex);
    const bool wasOpen = g && g->Extented;
    for (QueryItem* r : QueryItems) {
        if (r->Removed)
            continue;
        enableRemoveButtons(r);
        if (removedTop < r->y()) {
            if (r->Type != 0 && !r->Extented) {
                r->move(0, H() + 2 * r->height());
                r->setSubTitle(QString());
            } else {
                r->move(0, r->y() - (wasOpen ? 3 * removedHeight : removedHeight));
            }
        }
    }
    RefreshScrollbar();
}

// ---- Day-before and day-after rows, reset --------------------------------------------------

void QueryBox::ShowSubItems(qint32 groupID)
{
    int main = -1;
    int before = -1;
    int after = -1;
    for (int i = 0; i < QueryItems.size(); ++i) {
        QueryItem* r = QueryItems.at(i);
        if (r->Removed)
            continue;
        r->setSubTitle(QString());
        if (r->ID != groupID)
            continue;
        if (r->Type == 0) {
            main = i;
        } else {
            (r->Type == 1 ? before : after) = i;
            // Only the linked rows are flagged here. The shift and the scroll range read the main
            // row's Extented, so that must already be true when this is called.
            r->Extented = true;
        }
    }
    if (main >= 0 && before >= 0 && after >= 0) {
        const QueryItem* m = QueryItems.at(main);
        QueryItems.at(before)->move(0, m->y() + m->height());
        QueryItems.at(after)->move(0, m->y() + m->height() + QueryItems.at(before)->height());
        // Passing the existing main row as the new item pushes the rows below it down. Every call
        // pushes again, so call once per opening.
        AdjustItemsTopAdded(main);
        HideOutBoundItemsMac();
    }
    TimerRefreshMac->start();
}

void QueryBox::HideSubItems(qint32 groupID)
{
    int main = -1;
    int before = -1;
    int after = -1;
    // Stops as soon as all three rows of the group are found.
    for (int i = 0; i < QueryItems.size() && (main < 0 || before < 0 || after < 0); ++i) {
        QueryItem* r = QueryItems.at(i);
        if (r->Removed || r->ID != groupID)
            continue;
        if (r->Type == 0) {
            main = i;
        } else {
            (r->Type == 1 ? before : after) = i;
            r->Extented = false;
        }
    }
    if (before >= 0 && after >= 0) {
        QueryItem* b = QueryItems.at(before);
        QueryItem* a = QueryItems.at(after);
        b->setSubTitle(QString());
        a->setSubTitle(QString());
        b->move(0, H() + b->height());
        a->move(0, H() + b->height() + a->height());
        const int mainTop = main >= 0 ? QueryItems.at(main)->y() : 0;
        for (QueryItem* r : QueryItems) {
            if (r->Removed)
                continue;
            r->setSubTitle(QString());
            // Rows above the group keep their place; the group's linked rows were parked just
            // before.
            if (r->ID == groupID || r->y() < mainTop)
                continue;
            // Rows below move up by the two linked rows: with rows 40 high and the main row at 40,
            // the next group goes from 160 to 80.
            if (r->Type != 0 && !r->Extented)
                r->move(0, H() + 2 * r->height());
            else
                r->move(0, r->y() - (b->height() + a->height()));
        }
        // Counts the group by its main row's Extented, which must already be false here for the
        // range to shrink.
        RefreshScrollbar();
        HideOutBoundItemsMac();
    }
    TimerRefreshMac->start();
}

void QueryBox::Reset()
{
    for (QueryItem* r : QueryItems) {
        // The group numbered 0 is the one kept, wherever it stood on screen; the others are
        // flagged as removed and parked.
        if (r->ID == 0) {
            r->SetWidth(width());
            r->Reset();
            r->setPpmsVisible(true);
            if (r->Type == 0) {
                r->setVisible(true);
                r->move(0, 0);
                r->DisableRemoveButton();
            } else {
                r->move(0, H() + 2 * r->height());
                r->setSubTitle(QString());
            }
        } else {
            r->Removed = true;
            r->setVisible(false);
            r->setPpmsVisible(false);
            r->move(0, H() + 3 * r->height());
        }
    }
    QueryItem::AvailableCount = 1;
    SetItemsBackColor();
    HideOutBoundItemsMac();
    RefreshScrollbar();
    update();
}

// ---- The criteria list ---------------------------------------------------------------------

QList<QueryData> QueryBox::GetQueryData(qint32 match) const
{
    QList<QueryData> list;
    QHash<qint32, qint32> mainAt;
    const auto take = [&list, match](const QueryItem* r) -> bool {
        // A row without a value is left out, so list positions can differ from row positions.
        const std::unique_ptr<QueryData> v = r->GetValue();
        if (!v)
            return false;
        QueryData q = *v;
        q.Relation = match;
        q.ExtraIndex = 0;
        // -1 means no linked criterion; the second pass below fills in real positions.
        q.SubLastIdx = -1;
        q.SubNextIdx = -1;
        q.TargetSub = q.ConvertSubItemIDToText();
        list.append(q);
        return true;
    };
    // Main rows go first, so a linked criterion always lands at a position above 0, as GroupSql
    // requires. Two main criteria and a day-after row of the second give positions 0, 1 and 2,
    // with SubNextIdx of item 1 set to 2.
    for (const QueryItem* r : QueryItems) {
        if (!r->Removed && r->Type == 0 && take(r))
            mainAt.insert(list.last().ID, qint32(list.size()) - 1);
    }
    for (const QueryItem* r : QueryItems) {
        if (r->Removed || r->Type == 0 || !take(r))
            continue;
        // A linked row whose main row gave no value stays in the list, but no main criterion
        // points to it.
        const auto m = mainAt.constFind(list.last().ID);
        if (m == mainAt.cend())
            continue;
        const qint32 index = qint32(list.size()) - 1;
        (r->Type == 1 ? list[*m].SubLastIdx : list[*m].SubNextIdx) = index;
    }
    return list;
}

void QueryBox::SetByQueryData(const QList<QueryData>& list)
{
    if (list.isEmpty())
        return;
    // Rows are deleted before InitQueryItem empties the list, while their pointers are still at
    // hand.
    for (auto it = QueryItems.rbegin(); it != QueryItems.rend(); ++it) {
        (*it)->hide();
        delete *it;
    }
    QueryItems.clear();
    InitQueryItem();

    // The groups are numbered afresh (the first 0, the others from the counter), so numbers
    // stay distinct whatever the template stored. `groupOf` maps a stored number to the new one.
    QList<QueryData> loaded = list;
    QHash<qint32, qint32> groupOf;
    // The first entry always fills the first group's main row, whatever its IsSub says.
    loaded[0].ID = 0;
    groupOf.insert(list.at(0).ID, 0);
    QueryItems.at(0)->SetValue(loaded, 0, 0);
    QueryItems.at(1)->ID = 0;
    QueryItems.at(2)->ID = 0;

    int refused = 0;
    qint32 previous = 0;
    for (qint32 i = 1; i < list.size(); ++i) {
        const QueryData& entry = list.at(i);
        if (!entry.IsSub) {
            // Tested here so that AddQueryItem does not show its message for every group too many;
            // they are counted and reported once at the end.
            if (QueryItem::AvailableCount >= kMaxLiveGroups) {
                ++refused;
                continue;
            }
            // Each loaded group goes under the one loaded before it, so the screen keeps the
            // list's order.
            AddQueryItem(previous);
            // AddQueryItem has just appended three rows, so the main row is third from the end.
            QueryItem* main = QueryItems.at(QueryItems.size() - 3);
            loaded[i].ID = main->ID;
            // When a stored number occurs twice, the first group keeps it and receives the linked
            // criteria that carry it.
            if (!groupOf.contains(entry.ID))
                groupOf.insert(entry.ID, main->ID);
            main->SetValue(loaded, i, 0);
            QueryItems.at(QueryItems.size() - 2)->ID = main->ID;
            QueryItems.at(QueryItems.size() - 1)->ID = main->ID;
            previous = main->ID;
            continue;
        }
        const auto group = groupOf.constFind(entry.ID);
        if (group == groupOf.cend())
            continue; // no group of its own was loaded
        // Links are read from the first main entry with the same stored number, by its position in
        // the original list.
        qint32 parent = 0;
        for (qint32 j = 0; j < list.size(); ++j) {
            if (list.at(j).ID == entry.ID && !list.at(j).IsSub) {
                parent = j;
                break;
            }
        }
        const auto mainRow = std::find_if(QueryItems.cbegin(), QueryItems.cend(),
                                          [&group](const QueryItem* r) { return r->ID == *group; });
        if (mainRow == QueryItems.cend())
            continue;
        // The entry is a day-before criterion if its main entry's SubLastIdx names it; any other
        // counts as day after. The result, 1 or 2, is also the offset from the main row to the row
        // to fill.
        const qint32 kind = list.at(parent).SubLastIdx == i ? 1 : 2;
        loaded[i].ID = *group;
        (*(mainRow + kind))->SetValue(loaded, i, kind);
    }
    if (list.size() > 1)
        HideOutBoundItemsMac();
    // A list of 13 groups loads 11, counts 2 as refused and shows this message once.
    if (refused > 0)
        Dialogs::message(
            QStringLiteral("You can only add 10 criteria groups."),
            QStringLiteral("Only the first %1 criteria groups of the template were loaded.").arg(kMaxLiveGroups));
}
