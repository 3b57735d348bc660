#pragma once

#include <QObject>
#include <functional>

#include "controls/DrawnAccessibility.h"

class QPainter;
class QWidget;

// Keyboard focus for a control that draws its own parts and acts on them (a segment of the
// sub-toolbar, the help icon and button of a title band, or the whole control as one part).
// The control takes the focus from Tab only, so a click works as it always did. Tab and
// Shift+Tab step through the parts that act before they leave the control, Space and Return
// act on the part that has the focus as its click does, and PaintFrame draws the style's focus
// frame around that part.
class DrawnFocus : public QObject
{
    Q_OBJECT
public:
    using Parts = std::function<QList<DrawnAccessibility::Part>()>;

    DrawnFocus(QWidget* control, Parts parts);

    // The index, among the control's parts, of the part that has the focus; -1 when none does.
    int Current() const;
    // Draws the focus frame; the control calls it at the end of its paint.
    void PaintFrame(QPainter& painter) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The next part that acts from `from` on, in the direction; -1 when there is none.
    int step(const QList<DrawnAccessibility::Part>& parts, int from, bool forward) const;

    QWidget* m_control;
    Parts m_parts;
    int m_current = -1;
};
