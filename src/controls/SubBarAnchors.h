#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

// Keeps child controls at their distance to the left edge, the right edge or both (stretching)
// of their parent when the parent's width changes.
class SubBarAnchors
{
public:
    enum Anchor { Left = 1, Right = 2, LeftAndRight = 3 };

    // Places the child at `geometry` in the parent's current coordinates and remembers its anchoring.
    void place(QWidget* parent, QWidget* child, const QRect& geometry, Anchor anchor);
    // The same for a parent `parentWidth` wide, whatever its width now.
    void place(int parentWidth, QWidget* child, const QRect& geometry, Anchor anchor);
    // Moves and stretches the children for the parent's new width.
    void follow(int parentWidth);

private:
    struct Entry
    {
        QPointer<QWidget> child;
        int leftGap;
        int rightGap;
        int top;
        int width;
        int height;
        Anchor anchor;
    };
    QList<Entry> m_entries;
};
