/*
 * Carries the drawing events over to the PDF document g. Plain shapes, text and settings use the
 * document's own methods and fields, while icons, Object2D shapes, QImage pictures and styled text
 * go through helper functions that take the document as their first argument. Each event reaches
 * the document through doc(), so Constructor has to run before the first one. Pen, colour and font
 * are kept in the document alone, so a change made directly on g shows in the next event.
 */
#include "report/PDFGraphicsWrapper.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/PDFClasses.h"
#include "platform/PDFGUIOnlyFunctions.h"
#include "platform/PDFGraphics.h"

namespace {

// Copies the coordinates into doubles, with order and count unchanged, for the polygon calls of
// the document. A double holds every qint32 and every float exactly, so no point moves; an empty
// vector gives an empty one.
template <typename T>
QVector<double> widened(const QVector<T>& points)
{
    QVector<double> out(points.size());
    for (int i = 0; i < points.size(); ++i)
        out[i] = double(points[i]);
    return out;
}

} // namespace

// A second call puts a new document in g and destroys the one g still owns, so references taken
// from the old one are no longer valid.
void PDFGraphicsWrapper::Constructor()
{
    g = std::make_unique<PDFGraphics>(612, 792);
    g->MarginBottom = 25;
    g->MarginLeft = 25;
    g->MarginRight = 25;
    g->MarginTop = 25;
    QString font = PDFClasses::FirstDocumentFont(true, true);
    if (font.isEmpty()) {
        // This only informs the user; the setup goes on with the fallback face.
        Dialogs::message(QStringLiteral("No font is available!"));
        // Never an empty name: the document takes a face that exists.
        font = PDFClasses::DefaultFontFamily();
    }
    // Written straight to the field, without the tests that Event_SetTextFont makes.
    g->TextFont = font;
}

// The one way from the events to the document. It tests g on each call, because g is public and
// can be emptied or moved away after Constructor; a null g then ends in an exception and not in a
// null dereference.
PDFGraphics& PDFGraphicsWrapper::doc()
{
    if (!g)
        throw NilObjectException(QStringLiteral("The PDF document has not been made."));
    return *g;
}

void PDFGraphicsWrapper::Event_ClearRect(qint32 x, qint32 y, qint32 width, qint32 height)
{
    doc().ClearRect(x, y, width, height);
}

void PDFGraphicsWrapper::Event_DrawCautionIcon(qint32 x, qint32 y)
{
    PDFGUIOnlyFunctions::DrawCautionIcon(doc(), x, y);
}

void PDFGraphicsWrapper::Event_DrawLine(qint32 x1, qint32 y1, qint32 x2, qint32 y2)
{
    doc().DrawLine(x1, y1, x2, y2);
}

void PDFGraphicsWrapper::Event_DrawNoteIcon(qint32 x, qint32 y)
{
    PDFGUIOnlyFunctions::DrawNoteIcon(doc(), x, y);
}

void PDFGraphicsWrapper::Event_DrawObject(const Object2D& shape, qint32 x, qint32 y)
{
    PDFGUIOnlyFunctions::DrawObject(doc(), shape, x, y);
}

void PDFGraphicsWrapper::Event_DrawObjectPDF(const PDFPageContentObject& object)
{
    doc().DrawObject(object);
}

void PDFGraphicsWrapper::Event_DrawOval(qint32 x, qint32 y, qint32 width, qint32 height)
{
    doc().DrawOval(x, y, width, height);
}

void PDFGraphicsWrapper::Event_DrawPicture(const QImage& picture, qint32 x, qint32 y, qint32 width, qint32 height,
                                           qint32 sourceX, qint32 sourceY, qint32 sourceWidth, qint32 sourceHeight)
{
    PDFGUIOnlyFunctions::DrawPicture(doc(), picture, x, y, width, height, sourceX, sourceY, sourceWidth,
                                     sourceHeight);
}

void PDFGraphicsWrapper::Event_DrawPicturePDF(const PDFImage& image, qint32 x, qint32 y)
{
    doc().DrawPicture(image, x, y);
}

void PDFGraphicsWrapper::Event_DrawPolygon(const QVector<qint32>& points)
{
    // The whole-number points need a converted copy, whereas the double form below passes its
    // vector on as it is.
    doc().DrawPolygon(widened(points));
}

void PDFGraphicsWrapper::Event_DrawPolygonDouble(const QVector<double>& points)
{
    doc().DrawPolygon(points);
}

void PDFGraphicsWrapper::Event_DrawPolygonSingle(const QVector<float>& points)
{
    doc().DrawPolygon(widened(points));
}

void PDFGraphicsWrapper::Event_DrawRect(qint32 x, qint32 y, qint32 width, qint32 height)
{
    doc().DrawRect(x, y, width, height);
}

void PDFGraphicsWrapper::Event_DrawRoundRect(qint32 x, qint32 y, qint32 width, qint32 height, qint32 arcWidth,
                                             qint32 arcHeight)
{
    doc().DrawRoundRect(x, y, width, height, arcWidth, arcHeight);
}

void PDFGraphicsWrapper::Event_DrawStopIcon(qint32 x, qint32 y)
{
    PDFGUIOnlyFunctions::DrawStopIcon(doc(), x, y);
}

// The unnamed last parameter is condense, which has no effect here; only wrapWidth reaches the
// document.
void PDFGraphicsWrapper::Event_DrawString(const QString& text, qint32 x, qint32 y, qint32 wrapWidth, bool)
{
    doc().DrawString(text, x, y, wrapWidth);
}

void PDFGraphicsWrapper::Event_DrawStyledText(const StyledText& text, qint32 left, qint32 top, qint32 width)
{
    PDFGUIOnlyFunctions::DrawStyledText(doc(), text, left, top, width);
}

void PDFGraphicsWrapper::Event_FillOval(qint32 x, qint32 y, qint32 width, qint32 height)
{
    doc().FillOval(x, y, width, height);
}

void PDFGraphicsWrapper::Event_FillPolygon(const QVector<qint32>& points)
{
    doc().FillPolygon(widened(points));
}

void PDFGraphicsWrapper::Event_FillPolygonDouble(const QVector<double>& points)
{
    doc().FillPolygon(points);
}

void PDFGraphicsWrapper::Event_FillPolygonSingle(const QVector<float>& points)
{
    doc().FillPolygon(widened(points));
}

void PDFGraphicsWrapper::Event_FillRect(qint32 x, qint32 y, qint32 width, qint32 height)
{
    doc().FillRect(x, y, width, height);
}

void PDFGraphicsWrapper::Event_FillRoundRect(qint32 x, qint32 y, qint32 width, qint32 height, qint32 arcWidth,
                                             qint32 arcHeight)
{
    doc().FillRoundRect(x, y, width, height, arcWidth, arcHeight);
}

bool PDFGraphicsWrapper::Event_GetBold()
{
    return doc().Bold;
}

QColor PDFGraphicsWrapper::Event_GetForeColor()
{
    return doc().ForeColor;
}

// Gives the height between the margins and not that of the sheet: after Constructor, 792 - 25 - 25
// = 742.
qint32 PDFGraphicsWrapper::Event_GetHeight()
{
    return doc().VisibleHeight();
}

bool PDFGraphicsWrapper::Event_GetItalic()
{
    return doc().Italic;
}

// Reading the width alone is enough while the pen is set through Event_SetPenWidth, which keeps
// both fields equal.
double PDFGraphicsWrapper::Event_GetPenWidth()
{
    return doc().PenWidth;
}

bool PDFGraphicsWrapper::Event_GetStrikeThrough()
{
    return doc().StrikeThrough;
}

QString PDFGraphicsWrapper::Event_GetTextFont()
{
    return doc().TextFont;
}

// The field is cut to a whole number: a size of 10.5 set on the document itself would read as 10,
// and writing that back would lose the half.
qint32 PDFGraphicsWrapper::Event_GetTextSize()
{
    return qint32(doc().TextSize);
}

bool PDFGraphicsWrapper::Event_GetUnderline()
{
    return doc().Underline;
}

qint32 PDFGraphicsWrapper::Event_GetWidth()
{
    return doc().VisibleWidth();
}

void PDFGraphicsWrapper::Event_NextPage()
{
    doc().NextPage();
}

void PDFGraphicsWrapper::Event_SetBold(bool value)
{
    doc().Bold = value;
}

void PDFGraphicsWrapper::Event_SetForeColor(const QColor& value)
{
    doc().ForeColor = value;
}

void PDFGraphicsWrapper::Event_SetItalic(bool value)
{
    doc().Italic = value;
}

// Sets both dimensions, so the pen stays square and PenWidth speaks for both.
void PDFGraphicsWrapper::Event_SetPenWidth(double value)
{
    PDFGraphics& d = doc();
    d.PenWidth = d.PenHeight = value;
}

void PDFGraphicsWrapper::Event_SetStrikeThrough(bool value)
{
    doc().StrikeThrough = value;
}

// Takes the new font only if it is available in the current bold and italic style and the document
// can measure text with it. A refused name raises nothing, so a caller that must know reads the
// font back. The style in force at this moment counts: Event_SetBold and Event_SetItalic do not
// repeat the test.
void PDFGraphicsWrapper::Event_SetTextFont(const QString& value)
{
    PDFGraphics& d = doc();
    if (value.isEmpty() || !PDFClasses::IsFontAvailable(value, d.Bold, d.Italic))
        return;
    // Kept before the change so that the catch block can restore it.
    const QString previous = d.TextFont;
    d.TextFont = value;
    try {
        // The result is not used; the call is there to bring out the exception of a face that
        // cannot be measured.
        d.TextHeight();
    } catch (const std::exception&) {
        d.TextFont = previous;
    }
}

void PDFGraphicsWrapper::Event_SetTextSize(qint32 value)
{
    doc().TextSize = value;
}

void PDFGraphicsWrapper::Event_SetUnderline(bool value)
{
    doc().Underline = value;
}

// The fraction is cut, not rounded: 23.9 becomes 23, so the result can be almost a point below the
// document's own measure.
qint32 PDFGraphicsWrapper::Event_StringHeight(const QString& text, qint32 wrapWidth)
{
    return qint32(doc().StringHeight(text, wrapWidth));
}

// Keeps its fraction, so adding up several widths gathers no rounding error from here.
double PDFGraphicsWrapper::Event_StringWidth(const QString& text)
{
    return doc().StringWidth(text);
}

qint32 PDFGraphicsWrapper::Event_TextAscent()
{
    return qint32(doc().TextAscent());
}

qint32 PDFGraphicsWrapper::Event_TextHeight()
{
    return qint32(doc().TextHeight());
}
