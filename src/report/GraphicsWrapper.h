/*
 * Declares the drawing surface that turns KestrinGraphics events into calls on a print page. The
 * events are protected overrides, so drawing code reaches them through the base class, while the
 * owner of the print job sets `g` beforehand. Most are defined in the source file, where they go
 * through page(); those with a body here never touch the page.
 */
#pragma once

#include <memory>

#include "report/KestrinGraphics.h"

// Naming the class is enough for the shared pointer below, so users of this header do not need the
// page's own header.
class Graphics;

// The drawing surface on paper: every event goes to the page of the print job, `g`. The page
// has whole-number pen sizes and no strike-through; the events that only make sense on a PDF
// page do nothing. With no page every event that touches it raises NilObjectException.
class GraphicsWrapper : public KestrinGraphics
{
public:
    // Shared with whoever else holds the page, which stays alive at least as long as it is set
    // here. It starts empty and has to be set before the first event that draws or measures.
    std::shared_ptr<Graphics> g;

protected:
    void Event_ClearRect(qint32 x, qint32 y, qint32 width, qint32 height) override;
    void Event_DrawCautionIcon(qint32 x, qint32 y) override;
    void Event_DrawLine(qint32 x1, qint32 y1, qint32 x2, qint32 y2) override;
    void Event_DrawNoteIcon(qint32 x, qint32 y) override;
    void Event_DrawObject(const Object2D& shape, qint32 x, qint32 y) override;
    // Empty rather than forwarded, so it does not raise even when `g` is empty. The same holds for
    // the other events with an empty body.
    void Event_DrawObjectPDF(const PDFPageContentObject&) override {}
    void Event_DrawOval(qint32 x, qint32 y, qint32 width, qint32 height) override;
    // A width or height of -1, for the target or the source, means not given.
    void Event_DrawPicture(const QImage& picture, qint32 x, qint32 y, qint32 width, qint32 height, qint32 sourceX,
                           qint32 sourceY, qint32 sourceWidth, qint32 sourceHeight) override;
    void Event_DrawPicturePDF(const PDFImage&, qint32, qint32) override {}
    void Event_DrawPolygon(const QVector<qint32>& points) override;
    void Event_DrawPolygonDouble(const QVector<double>& points) override;
    void Event_DrawPolygonSingle(const QVector<float>& points) override;
    void Event_DrawRect(qint32 x, qint32 y, qint32 width, qint32 height) override;
    void Event_DrawRoundRect(qint32 x, qint32 y, qint32 width, qint32 height, qint32 arcWidth,
                             qint32 arcHeight) override;
    void Event_DrawStopIcon(qint32 x, qint32 y) override;
    void Event_DrawString(const QString& text, qint32 x, qint32 y, qint32 wrapWidth, bool condense) override;
    void Event_DrawStyledText(const StyledText&, qint32, qint32, qint32) override {}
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
    // Always false, in step with Event_SetStrikeThrough, which ignores its value: code that sets
    // it and reads it back gets false.
    bool Event_GetStrikeThrough() override { return false; }
    QString Event_GetTextFont() override;
    qint32 Event_GetTextSize() override;
    bool Event_GetUnderline() override;
    qint32 Event_GetWidth() override;
    void Event_NextPage() override;
    void Event_SetBold(bool value) override;
    void Event_SetForeColor(const QColor& value) override;
    void Event_SetItalic(bool value) override;
    void Event_SetPenWidth(double value) override;
    void Event_SetStrikeThrough(bool) override {}
    // A font the page cannot use leaves the former one in place and raises nothing.
    void Event_SetTextFont(const QString& value) override;
    void Event_SetTextSize(qint32 value) override;
    void Event_SetUnderline(bool value) override;
    qint32 Event_StringHeight(const QString& text, qint32 wrapWidth) override;
    double Event_StringWidth(const QString& text) override;
    qint32 Event_TextAscent() override;
    qint32 Event_TextHeight() override;

private:
    // The one way to the page for the events; using `g` directly would skip the check for a
    // missing page.
    Graphics& page();
    void polygon(const QVector<double>& points, bool fill);
};
