/*
 * Passes drawing events on to the page of a print job and adapts the values where the two sides
 * differ. Every event here fetches the page through page(), which raises an exception when there
 * is none. Colour, font and pen live on the page alone, so a getter reads what the page holds at
 * that moment. Polygon points, picture sizes, pen widths and text measures are converted on the
 * way; the rest goes through unchanged.
 */
#include "report/GraphicsWrapper.h"

#include "platform/Errors.h"
#include "platform/Graphics.h"

#include <QtMath>

namespace {

// Fractional points rounded to whole numbers, as the page's polygon operation takes them.
template <typename T>
QVector<double> rounded(const QVector<T>& points)
{
    // The number and order of the points stay the same, and only the values change: 10.4 becomes
    // 10 and 20.6 becomes 21.
    QVector<double> out(points.size());
    for (int i = 0; i < points.size(); ++i)
        out[i] = double(qRound64(double(points[i])));
    return out;
}

// Every qint32 fits a double exactly, so whole points need no rounding.
QVector<double> widened(const QVector<qint32>& points)
{
    return QVector<double>(points.cbegin(), points.cend());
}

// -1 is "not given" to the caller and -10000 to the page.
double picturePart(qint32 v)
{
    return v == -1 ? -10000.0 : double(v);
}

} // namespace

// Asked for anew by each event, because `g` is public and can be replaced or emptied between two
// of them. The reference is good only as long as something holds that page.
Graphics& GraphicsWrapper::page()
{
    if (!g)
        throw NilObjectException(QStringLiteral("The printer page is missing."));
    return *g;
}

void GraphicsWrapper::Event_ClearRect(qint32 x, qint32 y, qint32 width, qint32 height)
{
    page().ClearRect(x, y, width, height);
}

void GraphicsWrapper::Event_DrawCautionIcon(qint32 x, qint32 y)
{
    page().DrawCautionIcon(x, y);
}

void GraphicsWrapper::Event_DrawLine(qint32 x1, qint32 y1, qint32 x2, qint32 y2)
{
    page().DrawLine(x1, y1, x2, y2);
}

void GraphicsWrapper::Event_DrawNoteIcon(qint32 x, qint32 y)
{
    page().DrawNoteIcon(x, y);
}

void GraphicsWrapper::Event_DrawObject(const Object2D& shape, qint32 x, qint32 y)
{
    page().DrawObject(shape, x, y);
}

void GraphicsWrapper::Event_DrawOval(qint32 x, qint32 y, qint32 width, qint32 height)
{
    page().DrawOval(x, y, width, height);
}

void GraphicsWrapper::Event_DrawPicture(const QImage& picture, qint32 x, qint32 y, qint32 width, qint32 height,
                                        qint32 sourceX, qint32 sourceY, qint32 sourceWidth, qint32 sourceHeight)
{
    // Only the four sizes are translated. In a position -1 is an ordinary coordinate, one unit
    // left of or above the origin, and must reach the page as it is.
    page().DrawPicture(picture, x, y, picturePart(width), picturePart(height), sourceX, sourceY,
                       picturePart(sourceWidth), picturePart(sourceHeight));
}

// The common end of the six polygon events, which differ only in the type of their points and in
// `fill`. The points must already be whole numbers, so callers pass them through rounded or
// widened.
void GraphicsWrapper::polygon(const QVector<double>& points, bool fill)
{
    if (fill)
        page().FillPolygon(points);
    else
        page().DrawPolygon(points);
}

void GraphicsWrapper::Event_DrawPolygon(const QVector<qint32>& points)
{
    polygon(widened(points), false);
}

void GraphicsWrapper::Event_DrawPolygonDouble(const QVector<double>& points)
{
    polygon(rounded(points), false);
}

void GraphicsWrapper::Event_DrawPolygonSingle(const QVector<float>& points)
{
    polygon(rounded(points), false);
}

void GraphicsWrapper::Event_DrawRect(qint32 x, qint32 y, qint32 width, qint32 height)
{
    page().DrawRect(x, y, width, height);
}

void GraphicsWrapper::Event_DrawRoundRect(qint32 x, qint32 y, qint32 width, qint32 height, qint32 arcWidth,
                                          qint32 arcHeight)
{
    page().DrawRoundRect(x, y, width, height, arcWidth, arcHeight);
}

void GraphicsWrapper::Event_DrawStopIcon(qint32 x, qint32 y)
{
    page().DrawStopIcon(x, y);
}

void GraphicsWrapper::Event_DrawString(const QString& text, qint32 x, qint32 y, qint32 wrapWidth, bool condense)
{
    page().DrawString(text, x, y, wrapWidth, condense);
}

void GraphicsWrapper::Event_FillOval(qint32 x, qint32 y, qint32 width, qint32 height)
{
    page().FillOval(x, y, width, height);
}

void GraphicsWrapper::Event_FillPolygon(const QVector<qint32>& points)
{
    polygon(widened(points), true);
}

void GraphicsWrapper::Event_FillPolygonDouble(const QVector<double>& points)
{
    polygon(rounded(points), true);
}

void GraphicsWrapper::Event_FillPolygonSingle(const QVector<float>& points)
{
    polygon(rounded(points), true);
}

void GraphicsWrapper::Event_FillRect(qint32 x, qint32 y, qint32 width, qint32 height)
{
    page().FillRect(x, y, width, height);
}

void GraphicsWrapper::Event_FillRoundRect(qint32 x, qint32 y, qint32 width, qint32 height, qint32 arcWidth,
                                          qint32 arcHeight)
{
    page().FillRoundRect(x, y, width, height, arcWidth, arcHeight);
}

// Reads the page itself, so a change made directly on `g` shows here too; the wrapper keeps no
// copy that could go stale.
bool GraphicsWrapper::Event_GetBold()
{
    return page().Bold;
}

QColor GraphicsWrapper::Event_GetForeColor()
{
    return page().ForeColor;
}

qint32 GraphicsWrapper::Event_GetHeight()
{
    return page().Height();
}

bool GraphicsWrapper::Event_GetItalic()
{
    return page().Italic;
}

// Cut to a whole number, not rounded: 1.9 reads as 1. The width stands for the height as well,
// since Event_SetPenWidth sets both alike.
double GraphicsWrapper::Event_GetPenWidth()
{
    return double(qint32(page().PenWidth));
}

QString GraphicsWrapper::Event_GetTextFont()
{
    return page().TextFont;
}

// Cuts off the fraction, so a size of 10.5 set directly on the page reads as 10.
qint32 GraphicsWrapper::Event_GetTextSize()
{
    return qint32(page().TextSize);
}

bool GraphicsWrapper::Event_GetUnderline()
{
    return page().Underline;
}

qint32 GraphicsWrapper::Event_GetWidth()
{
    return page().Width();
}

void GraphicsWrapper::Event_NextPage()
{
    page().NextPage();
}

void GraphicsWrapper::Event_SetBold(bool value)
{
    page().Bold = value;
}

void GraphicsWrapper::Event_SetForeColor(const QColor& value)
{
    page().ForeColor = value;
}

void GraphicsWrapper::Event_SetItalic(bool value)
{
    page().Italic = value;
}

void GraphicsWrapper::Event_SetPenWidth(double value)
{
    // The page's pen is whole and square.
    Graphics& p = page();
    // The fraction is dropped, not rounded, so 2.7 gives a pen of 2 by 2. Setting only one side
    // would make lines differ in thickness with their direction.
    p.PenWidth = p.PenHeight = double(qint32(value));
}

void GraphicsWrapper::Event_SetTextFont(const QString& value)
{
    Graphics& p = page();
    const QString previous = p.TextFont;
    p.TextFont = value;
    try {
        // Called only to make the page use the new font; the height itself is not needed. If that
        // throws, the former font comes back and the error ends here, so a caller learns of it
        // only by reading the font again. A missing page still raises, because page() is called
        // outside the try.
        p.TextHeight();
    } catch (const std::exception&) {
        p.TextFont = previous;
    }
}

void GraphicsWrapper::Event_SetTextSize(qint32 value)
{
    page().TextSize = float(value);
}

void GraphicsWrapper::Event_SetUnderline(bool value)
{
    page().Underline = value;
}

qint32 GraphicsWrapper::Event_StringHeight(const QString& text, qint32 wrapWidth)
{
    return qRound(page().StringHeight(text, wrapWidth));
}

// Passed on without rounding, so adding up the widths of several pieces does not add up rounding
// errors.
double GraphicsWrapper::Event_StringWidth(const QString& text)
{
    return page().StringWidth(text);
}

// Ascent and height are each rounded on their own, so their difference can be one off from the
// rounded distance below the baseline.
qint32 GraphicsWrapper::Event_TextAscent()
{
    return qRound(page().TextAscent());
}

qint32 GraphicsWrapper::Event_TextHeight()
{
    return qRound(page().TextHeight());
}
