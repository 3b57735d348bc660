#pragma once

#include <QPixmap>
#include <QString>

class QPainter;
class QColor;

// Small drawing helpers with the old framework's pixel rules, shared by the self-drawn
// controls.
namespace Drawing {

// The outline of the rectangle covering columns x … x + w − 1 and rows y … y + h − 1.
void outline(QPainter& p, int x, int y, int w, int h, const QColor& colour);
// A one-pixel line from (x1, y1) to (x2, y2), both end points included.
void line(QPainter& p, int x1, int y1, int x2, int y2, const QColor& colour);
// A picture of the program's resources, loaded by file name on first use and kept for the
// run; a null picture when the file is missing.
QPixmap picture(const QString& fileName);

} // namespace Drawing
