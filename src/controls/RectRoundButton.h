#pragma once

#include <QColor>
#include <QList>

class QPainter;

// The grey tables of the small rounded "Custom..." button that the group title bar and the
// module grid's section headers draw on their own surfaces, and the drawing itself.
namespace RectRoundButton {

extern QList<QColor> ActiveFaceColors;   // 18 face lines at rest, top edge first
extern QList<QColor> InactiveFaceColors; // 18 face lines while held down
extern QList<QColor> FontColors;         // 0: the caption, 1: its light copy one pixel lower

// Fills the three tables; called once at start-up. Filling again leaves the same tables.
void LoadColors();

// Draws the button at the right end of an owner `ownerWidth` wide, `t` pixels down (1 when
// the owner draws a line above its content), in its held-down look when `heldDown`.
void Draw(QPainter& g, int ownerWidth, int t, bool heldDown);

} // namespace RectRoundButton
