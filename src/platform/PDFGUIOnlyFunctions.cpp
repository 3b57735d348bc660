/*
 * Forwards each free function to the PDFGraphics method of the same name, with the arguments
 * unchanged and in the same order. Nothing is kept between calls, so the page a drawing lands on
 * and its place among other drawings depend on the graphics object alone.
 */
#include "platform/PDFGUIOnlyFunctions.h"

#include "platform/PDFGraphics.h"
#include "platform/Shapes.h"

namespace PDFGUIOnlyFunctions {

void DrawObject(PDFGraphics& g, const Object2D& shape, double x, double y)
{
    g.DrawObject(shape, x, y);
}

void DrawPicture(PDFGraphics& g, const QImage& picture, double x, double y, double width, double height, double sourceX,
                 double sourceY, double sourceWidth, double sourceHeight)
{
    g.DrawPicture(picture, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight);
}

void DrawStyledText(PDFGraphics& g, const StyledText& text, double left, double top, double width)
{
    g.DrawStyledText(text, left, top, width);
}

void DrawCautionIcon(PDFGraphics& g, double x, double y)
{
    g.DrawCautionIcon(x, y);
}

void DrawNoteIcon(PDFGraphics& g, double x, double y)
{
    g.DrawNoteIcon(x, y);
}

void DrawStopIcon(PDFGraphics& g, double x, double y)
{
    g.DrawStopIcon(x, y);
}

} // namespace PDFGUIOnlyFunctions
