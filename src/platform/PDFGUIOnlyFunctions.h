#pragma once

class Object2D;
class PDFGraphics;
class QImage;
class StyledText;

// Drawing of desktop things (vector shapes, pictures, styled text, alert icons) on a PDF page.
namespace PDFGUIOnlyFunctions {

// The shape (or each member of a group) moved by x and y.
void DrawObject(PDFGraphics& g, const Object2D& shape, double x, double y);
void DrawPicture(PDFGraphics& g, const QImage& picture, double x, double y, double width, double height, double sourceX,
                 double sourceY, double sourceWidth, double sourceHeight);
// The text as a block whose top-left corner is (left, top), wrapped at width.
void DrawStyledText(PDFGraphics& g, const StyledText& text, double left, double top, double width);
void DrawCautionIcon(PDFGraphics& g, double x, double y);
void DrawNoteIcon(PDFGraphics& g, double x, double y);
void DrawStopIcon(PDFGraphics& g, double x, double y);

} // namespace PDFGUIOnlyFunctions
