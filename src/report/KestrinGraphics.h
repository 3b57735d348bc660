/*
 * Splits a drawing surface into public calls that are not virtual and protected virtual events
 * that do the work, so drawing code is written once and a surface changes its behaviour only by
 * overriding events. The class holds no data: pen, font, colour and page live in the
 * implementation, and a value that is set can be read back only if the implementation keeps it.
 * Calls that share a name, such as the forms of DrawPolygon, are sorted by argument type into
 * events with names of their own.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QVector>

// These types pass through here by reference only, so declaring them is enough; code that builds
// or reads such an object includes its full definition.
class Object2D;
class PDFImage;
class PDFPageContentObject;
class StyledText;

// The drawing surface of the drawn reports: the same drawing code serves a printed page
// (GraphicsWrapper) and a page of a PDF document (PDFGraphicsWrapper). Every operation and
// property access raises its event, named Event_ and the event's name; an implementation
// supplies the events it handles. An event that it leaves out does nothing and yields the
// zero value of its result (0, 0.0, false, empty text, black). Arguments reach the events
// unchanged. Coordinates and sizes are whole numbers of the page's units, y downwards.
class KestrinGraphics
{
public:
    // Virtual, so that deleting an implementation through a pointer to this class also runs the
    // implementation's own destructor.
    virtual ~KestrinGraphics();

    // Operations.
    void ClearRect(qint32 x, qint32 y, qint32 width, qint32 height) { Event_ClearRect(x, y, width, height); }
    void DrawCautionIcon(qint32 x, qint32 y) { Event_DrawCautionIcon(x, y); }
    void DrawLine(qint32 x1, qint32 y1, qint32 x2, qint32 y2) { Event_DrawLine(x1, y1, x2, y2); }
    void DrawNoteIcon(qint32 x, qint32 y) { Event_DrawNoteIcon(x, y); }
    void DrawObject(const Object2D& shape, qint32 x, qint32 y) { Event_DrawObject(shape, x, y); }
    // The event has its own name because overriding one of several functions with the same name
    // hides the others inside the derived class.
    void DrawObject(const PDFPageContentObject& object) { Event_DrawObjectPDF(object); }
    void DrawOval(qint32 x, qint32 y, qint32 width, qint32 height) { Event_DrawOval(x, y, width, height); }
    void DrawPicture(const PDFImage& image, qint32 x, qint32 y) { Event_DrawPicturePDF(image, x, y); }
    // The first four numbers are the target rectangle and the last four the part of the picture to
    // take. All eight have the same type, so the compiler does not notice a swapped pair.
    void DrawPicture(const QImage& picture, qint32 x, qint32 y, qint32 width, qint32 height, qint32 sourceX,
                     qint32 sourceY, qint32 sourceWidth, qint32 sourceHeight)
    {
        Event_DrawPicture(picture, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight);
    }
    // The element type of the vector chooses the event: double, qint32 and float each have one. A
    // surface that draws all three must override all three, since none of them falls back on
    // another.
    void DrawPolygon(const QVector<double>& points) { Event_DrawPolygonDouble(points); }
    void DrawPolygon(const QVector<qint32>& points) { Event_DrawPolygon(points); }
    void DrawPolygon(const QVector<float>& points) { Event_DrawPolygonSingle(points); }
    void DrawRect(qint32 x, qint32 y, qint32 width, qint32 height) { Event_DrawRect(x, y, width, height); }
    void DrawRoundRect(qint32 x, qint32 y, qint32 width, qint32 height, qint32 arcWidth, qint32 arcHeight)
    {
        Event_DrawRoundRect(x, y, width, height, arcWidth, arcHeight);
    }
    void DrawStopIcon(qint32 x, qint32 y) { Event_DrawStopIcon(x, y); }
    // An implementation may disregard condense; the PDF surface draws the same text whether it is
    // true or false.
    void DrawString(const QString& text, qint32 x, qint32 y, qint32 wrapWidth, bool condense)
    {
        Event_DrawString(text, x, y, wrapWidth, condense);
    }
    // The PDF surface reads the three numbers as left, top and width.
    void DrawStyledText(const StyledText& text, qint32 a, qint32 b, qint32 c) { Event_DrawStyledText(text, a, b, c); }
    void FillOval(qint32 x, qint32 y, qint32 width, qint32 height) { Event_FillOval(x, y, width, height); }
    void FillPolygon(const QVector<double>& points) { Event_FillPolygonDouble(points); }
    void FillPolygon(const QVector<qint32>& points) { Event_FillPolygon(points); }
    void FillPolygon(const QVector<float>& points) { Event_FillPolygonSingle(points); }
    void FillRect(qint32 x, qint32 y, qint32 width, qint32 height) { Event_FillRect(x, y, width, height); }
    void FillRoundRect(qint32 x, qint32 y, qint32 width, qint32 height, qint32 arcWidth, qint32 arcHeight)
    {
        Event_FillRoundRect(x, y, width, height, arcWidth, arcHeight);
    }
    void NextPage() { Event_NextPage(); }
    // This height is a whole number, while StringWidth keeps its fraction, so code that places
    // text by its width decides itself how to round.
    qint32 StringHeight(const QString& text, qint32 wrapWidth) { return Event_StringHeight(text, wrapWidth); }
    double StringWidth(const QString& text) { return Event_StringWidth(text); }

    // Properties. PenHeight reads and writes the one pen size through the pen-width events.
    bool Bold() { return Event_GetBold(); }
    // Neither the getters nor their events are const, so even code that only reads a property
    // needs a surface that it may change.
    void setBold(bool value) { Event_SetBold(value); }
    QColor ForeColor() { return Event_GetForeColor(); }
    void setForeColor(const QColor& value) { Event_SetForeColor(value); }
    // Height and Width have no setters: callers can ask for the size but cannot change it through
    // this class.
    qint32 Height() { return Event_GetHeight(); }
    bool Italic() { return Event_GetItalic(); }
    void setItalic(bool value) { Event_SetItalic(value); }
    double PenHeight() { return Event_GetPenWidth(); }
    // The last write wins for both names: after setPenWidth(2) and setPenHeight(1), a surface that
    // keeps its pen size gives 1 for either.
    void setPenHeight(double value) { Event_SetPenWidth(value); }
    double PenWidth() { return Event_GetPenWidth(); }
    void setPenWidth(double value) { Event_SetPenWidth(value); }
    bool StrikeThrough() { return Event_GetStrikeThrough(); }
    void setStrikeThrough(bool value) { Event_SetStrikeThrough(value); }
    // TextAscent and TextHeight are measures without setters, and their events carry no "Get"; an
    // override that adds it matches nothing in this class.
    qint32 TextAscent() { return Event_TextAscent(); }
    QString TextFont() { return Event_GetTextFont(); }
    void setTextFont(const QString& value) { Event_SetTextFont(value); }
    qint32 TextHeight() { return Event_TextHeight(); }
    qint32 TextSize() { return Event_GetTextSize(); }
    void setTextSize(qint32 value) { Event_SetTextSize(value); }
    bool Underline() { return Event_GetUnderline(); }
    void setUnderline(bool value) { Event_SetUnderline(value); }
    qint32 Width() { return Event_GetWidth(); }

protected:
    // The events have empty bodies instead of being pure, so a class that overrides only some of
    // them can still be created. Mark each override as such: without the keyword, a slip in a
    // parameter type makes a new function, and the empty body here goes on being called.
    virtual void Event_ClearRect(qint32, qint32, qint32, qint32) {}
    virtual void Event_DrawCautionIcon(qint32, qint32) {}
    virtual void Event_DrawLine(qint32, qint32, qint32, qint32) {}
    virtual void Event_DrawNoteIcon(qint32, qint32) {}
    virtual void Event_DrawObject(const Object2D&, qint32, qint32) {}
    virtual void Event_DrawObjectPDF(const PDFPageContentObject&) {}
    virtual void Event_DrawOval(qint32, qint32, qint32, qint32) {}
    virtual void Event_DrawPicture(const QImage&, qint32, qint32, qint32, qint32, qint32, qint32, qint32, qint32) {}
    virtual void Event_DrawPicturePDF(const PDFImage&, qint32, qint32) {}
    virtual void Event_DrawPolygon(const QVector<qint32>&) {}
    virtual void Event_DrawPolygonDouble(const QVector<double>&) {}
    virtual void Event_DrawPolygonSingle(const QVector<float>&) {}
    virtual void Event_DrawRect(qint32, qint32, qint32, qint32) {}
    virtual void Event_DrawRoundRect(qint32, qint32, qint32, qint32, qint32, qint32) {}
    virtual void Event_DrawStopIcon(qint32, qint32) {}
    virtual void Event_DrawString(const QString&, qint32, qint32, qint32, bool) {}
    virtual void Event_DrawStyledText(const StyledText&, qint32, qint32, qint32) {}
    virtual void Event_FillOval(qint32, qint32, qint32, qint32) {}
    virtual void Event_FillPolygon(const QVector<qint32>&) {}
    virtual void Event_FillPolygonDouble(const QVector<double>&) {}
    virtual void Event_FillPolygonSingle(const QVector<float>&) {}
    virtual void Event_FillRect(qint32, qint32, qint32, qint32) {}
    virtual void Event_FillRoundRect(qint32, qint32, qint32, qint32, qint32, qint32) {}
    // Override a getter together with its setter. With the setter alone, setBold(true) followed by
    // Bold() still gives false.
    virtual bool Event_GetBold() { return false; }
    virtual QColor Event_GetForeColor() { return QColor(0, 0, 0); }
    // Layout code must expect a size of 0 from a surface that leaves this event out, before it
    // divides by the size or subtracts from it.
    virtual qint32 Event_GetHeight() { return 0; }
    virtual bool Event_GetItalic() { return false; }
    virtual double Event_GetPenWidth() { return 0.0; }
    virtual bool Event_GetStrikeThrough() { return false; }
    virtual QString Event_GetTextFont() { return QString(); }
    virtual qint32 Event_GetTextSize() { return 0; }
    virtual bool Event_GetUnderline() { return false; }
    virtual qint32 Event_GetWidth() { return 0; }
    virtual void Event_NextPage() {}
    virtual void Event_SetBold(bool) {}
    virtual void Event_SetForeColor(const QColor&) {}
    virtual void Event_SetItalic(bool) {}
    // Receives the values of both setPenWidth and setPenHeight and cannot tell which of them was
    // called.
    virtual void Event_SetPenWidth(double) {}
    virtual void Event_SetStrikeThrough(bool) {}
    virtual void Event_SetTextFont(const QString&) {}
    virtual void Event_SetTextSize(qint32) {}
    virtual void Event_SetUnderline(bool) {}
    virtual qint32 Event_StringHeight(const QString&, qint32) { return 0; }
    virtual double Event_StringWidth(const QString&) { return 0.0; }
    virtual qint32 Event_TextAscent() { return 0; }
    virtual qint32 Event_TextHeight() { return 0; }
};
