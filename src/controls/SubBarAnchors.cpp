/*
 * Records each placed child's gaps to both sides of a parent width and later rebuilds its geometry
 * from them for a new width. The width is passed in, so a child can be placed for one width and
 * moved to another afterwards.
 */
#include "controls/SubBarAnchors.h"

void SubBarAnchors::place(QWidget* parent, QWidget* child, const QRect& geometry, Anchor anchor)
{
    place(parent->width(), child, geometry, anchor);
}

void SubBarAnchors::place(int parentWidth, QWidget* child, const QRect& geometry, Anchor anchor)
{
    child->setGeometry(geometry);
    const int pw = parentWidth;
    // Placing a child again replaces its entry, so follow() does not move it by two sets of gaps.
    for (Entry& e : m_entries) {
        if (e.child == child) {
            e = Entry{child,          geometry.left(),  pw - geometry.left() - geometry.width(),
                      geometry.top(), geometry.width(), geometry.height(),
                      anchor};
            return;
        }
    }
    m_entries.append(Entry{child, geometry.left(), pw - geometry.left() - geometry.width(), geometry.top(),
                           geometry.width(), geometry.height(), anchor});
}

void SubBarAnchors::follow(int parentWidth)
{
    for (const Entry& e : m_entries) {
        if (!e.child)
            continue;
        switch (e.anchor) {
        case Left:
            e.child->setGeometry(e.leftGap, e.top, e.width, e.height);
            break;
        case Right:
            e.child->setGeometry(parentWidth - e.rightGap - e.width, e.top, e.width, e.height);
            break;
        case LeftAndRight:
            // With gaps of 10 and 20, a parent 100 wide gives 70; one narrower than 30 gives 0,
            // not a negative width.
            e.child->setGeometry(e.leftGap, e.top, qMax(0, parentWidth - e.leftGap - e.rightGap), e.height);
            break;
        }
    }
}
