#pragma once

#include <memory>

#include "report/KestrinGraphics.h"

class PDFGraphics;

// The drawing surface on a PDF document: every event goes to the document `g`, which
// Constructor makes (US Letter portrait, 612 x 792 points, margins of 25, so the drawable
// area is 562 x 742). Measures are whole points; the pen width keeps its fraction. Before
// Constructor every event that touches the document raises NilObjectException.
class PDFGraphicsWrapper : public KestrinGraphics
{
public:
    std::unique_ptr<PDFGraphics> g;

    // Makes the document and chooses its font: the first of "Arial", "Monaco" and "Gulim"
    // available in bold italic; when none is, says "No font is available!" and takes the
    // desktop's sans-serif face.
    void Constructor();

protected:
    void Event_ClearRect(qint32 x, qint32 y, qint32 width, qint32 height) override;
    void Event_DrawCautionIcon(qint32 x, qint32 y) override;
    void Event_DrawLine(qint32 x1, qint32 y1, qint32 x2, qint32 y2) override;
    void Event_DrawNoteIcon(qint32 x, qint32 y) override;
    void Event_DrawObject(const Object2D& shape, qint32 x, qint32 y) override;
    void Event_DrawObjectPDF(const PDFPageContentObject& object) override;
    void Event_DrawOval(qint32 x, qint32 y, qint32 width, qint32 height) override;
    void Event_DrawPicture(const QImage& picture, qint32 x, qint32 y, qint32 width, qint32 height, qint32 sourceX,
                           qint32 sourceY, qint32 sourceWidth, qint32 sourceHeight) override;
    void Event_DrawPicturePDF(const PDFImage& image, qint32 x, qint32 y) override;
    void Event_DrawPolygon(const QVector<qint32>& points) override;
    void Event_DrawPolygonDouble(const QVector<double>& points) override;
    void Event_DrawPolygonSingle(const QVector<float>& points) override;
    void Event_DrawRect(qint32 x, qint32 y, qint32 width, qint32 height) override;
    void Event_DrawRoundRect(qint32 x, qint32 y, qint32 width, qint32 height, qint32 arcWidth,
                             qint32 arcHeight) override;
    void Event_DrawStopIcon(qint32 x, qint32 y) override;
    void Event_DrawString(const QString& text, qint32 x, qint32 y, qint32 wrapWidth, bool condense) override;
    void Event_DrawStyledText(const StyledText& text, qint32 left, qint32 top, qint32 width) override;
    void Event_FillOval(qint32 x, qint32 y, qint32 width, qint32 height) override;
    void Event_FillPolygon(const QVector<qint32>& points) override;
    void Event_FillPolygonDouble(const QVector<double>& points) override;
    void Event_FillPolygonSingle(const QVector<float>& points) override;
    void Event_FillRect(qint32 x, qint32 y, qint32 width, qint32 height) override;
    void Event_FillRoundRect(qint32 x, qint32 y, qint32 width, qint32 height, qint32 arcWidth,
                             qint32 arcHeight) override;
    bool Event_GetBold() override;
    QColor Event_GetForeColor() override;
    qint32 Event_GetHeight() override;
    bool Event_GetItalic() override;
    double Event_GetPenWidth() override;
    bool Event_GetStrikeThrough() override;
    QString Event_GetTextFont() override;
    qint32 Event_GetTextSize() override;
    bool Event_GetUnderline() override;
    qint32 Event_GetWidth() override;
    void Event_NextPage() override;
    void Event_SetBold(bool value) override;
    void Event_SetForeColor(const QColor& value) override;
    void Event_SetItalic(bool value) override;
    void Event_SetPenWidth(double value) override;
    void Event_SetStrikeThrough(bool value) override;
    void Event_SetTextFont(const QString& value) override;
    void Event_SetTextSize(qint32 value) override;
    void Event_SetUnderline(bool value) override;
    qint32 Event_StringHeight(const QString& text, qint32 wrapWidth) override;
    double Event_StringWidth(const QString& text) override;
    qint32 Event_TextAscent() override;
    qint32 Event_TextHeight() override;

private:
    PDFGraphics& doc();
};
