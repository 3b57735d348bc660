#pragma once

#include <QList>

#include "platform/Graphics.h"

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

// Text on PDF pages: one pango layout, made the same way for measuring and for drawing, so
// that text wraps on the page exactly where it was measured to wrap. Sizes are points at 72
// units an inch, metrics are unhinted; fontconfig finds the faces ("Arial" is the metric-
// compatible Liberation Sans) and falls back to a face that has the glyphs (Korean notes).
namespace PangoText {

// A context for measuring on the calling thread (owned by the thread).
PangoContext* measuringContext();
// A context that draws on cr with the measuring settings; the caller unrefs it.
PangoContext* drawingContext(cairo_t* cr);
// A new layout of the runs wrapped at wrapWidth (0: no wrapping); the caller unrefs it.
PangoLayout* layout(PangoContext* context, const QList<TextRun>& runs, double wrapWidth);

// Measures in points.
double width(PangoLayout* layout);
double height(PangoLayout* layout);
double baseline(PangoLayout* layout);
double firstLineWidth(PangoLayout* layout);
QStringList lines(PangoLayout* layout);

} // namespace PangoText

// Text measured by pango, as the PDF pages draw it.
class PangoTextMetrics : public TextMetrics
{
public:
    double width(const QString& text, const TextStyle& style) override;
    double height(const QString& text, double wrapWidth, const TextStyle& style) override;
    double ascent(const TextStyle& style) override;
    double lineHeight(const TextStyle& style) override;
    QStringList lines(const QString& text, double wrapWidth, const TextStyle& style) override;
};
