/*
 * Builds Pango layouts from styled runs and reads sizes and lines back from them in points.
 * Layouts are made on a context: a lasting one for each thread for measuring, or a new one for a
 * cairo surface, both given the same settings so that text measures as it draws. The metrics class
 * makes a layout for each question and drops it once answered. Contexts from drawingContext and
 * layouts belong to the caller, who must unref them; the measuring context must not be released.
 */
#include "platform/PangoText.h"

#include "platform/PdfLibraries.h"

#include <QByteArray>
#include <QThreadStorage>

using PdfLibraries::lib;

namespace PangoText {

namespace {

// The font options of every text context: no hinting, so advances are the same in any
// context and at any scale.
void applySettings(PangoContext* context)
{
    cairo_font_options_t* options = lib().cairo_font_options_create();
    lib().cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    lib().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    lib().cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    lib().pango_cairo_context_set_font_options(context, options);
    lib().cairo_font_options_destroy(options);
    // At 72 dots an inch a point is one cairo unit, so text of size 12 is 12 units high in its
    // font size.
    lib().pango_cairo_context_set_resolution(context, 72);
    // Glyphs keep fractional positions; rounding would make the width of a line depend on the
    // scale.
    lib().pango_context_set_round_glyph_positions(context, FALSE);
}

// The caller frees the description. A blank face name falls back to Sans and a size of zero or
// less to 12, which is 12288 in Pango's units of 1024 to a point.
PangoFontDescription* fontDescription(const TextStyle& style)
{
    PangoFontDescription* font = lib().pango_font_description_new();
    const QByteArray family = style.font.trimmed().isEmpty() ? QByteArray("Sans") : style.font.trimmed().toUtf8();
    lib().pango_font_description_set_family(font, family.constData());
    lib().pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    lib().pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    lib().pango_font_description_set_size(font, int((style.size > 0 ? style.size : 12) * PANGO_SCALE));
    return font;
}

// Held by the thread storage, which deletes it when its thread ends and so releases the context.
struct ContextHolder
{
    PangoContext* context = nullptr;
    ~ContextHolder()
    {
        if (context)
            lib().g_object_unref(context);
    }
};

} // namespace

PangoContext* measuringContext()
{
    // Pango contexts and the layouts made on them must not be used by two threads at once, so each
    // thread makes its own at first use and keeps it.
    static QThreadStorage<ContextHolder*> holders;
    if (!holders.hasLocalData()) {
        auto* holder = new ContextHolder;
        holder->context = lib().pango_font_map_create_context(lib().pango_cairo_font_map_get_default());
        applySettings(holder->context);
        holders.setLocalData(holder);
    }
    return holders.localData()->context;
}

PangoContext* drawingContext(cairo_t* cr)
{
    PangoContext* context = lib().pango_cairo_create_context(cr);
    applySettings(context);
    return context;
}

PangoLayout* layout(PangoContext* context, const QList<TextRun>& runs, double wrapWidth)
{
    PangoLayout* layout = lib().pango_layout_new(context);
    QByteArray text;
    PangoAttrList* attrs = lib().pango_attr_list_new();
    for (const TextRun& run : runs) {
        const QByteArray piece = run.text.toUtf8();
        // Pango counts attribute ranges in UTF-8 bytes, not characters: a run "é" followed by "a"
        // gives the ranges 0 to 2 and 2 to 3.
        const guint start = guint(text.size());
        const guint end = guint(text.size() + piece.size());
        text += piece;
        const auto add = [&](PangoAttribute* a) {
            // The list takes ownership of the attribute, so it is not freed here.
            a->start_index = start;
            a->end_index = end;
            lib().pango_attr_list_insert(attrs, a);
        };
        PangoFontDescription* font = fontDescription(run.style);
        add(lib().pango_attr_font_desc_new(font));
        lib().pango_font_description_free(font);
        const QColor c = run.style.color.toRgb();
        // Widens 8 bits to 16 so that both ends meet: 0 stays 0 and 255 becomes 65535.
        add(lib().pango_attr_foreground_new(guint16(c.red() * 257), guint16(c.green() * 257), guint16(c.blue() * 257)));
        if (c.alpha() < 255)
            add(lib().pango_attr_foreground_alpha_new(guint16(c.alpha() * 257)));
        if (run.style.underline)
            add(lib().pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (run.style.strikeThrough)
            add(lib().pango_attr_strikethrough_new(TRUE));
    }
    // Attributes cover no bytes when the text is empty, so the first run's font is also the
    // layout's own and still gives the line its height.
    if (!runs.isEmpty()) {
        PangoFontDescription* base = fontDescription(runs.first().style);
        lib().pango_layout_set_font_description(layout, base);
        lib().pango_font_description_free(base);
    }
    lib().pango_layout_set_text(layout, text.constData(), int(text.size()));
    lib().pango_layout_set_attributes(layout, attrs);
    // The layout holds its own reference to the list by now.
    lib().pango_attr_list_unref(attrs);
    if (wrapWidth > 0) {
        lib().pango_layout_set_width(layout, int(wrapWidth * PANGO_SCALE));
        lib().pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
        // A width of -1 turns wrapping off; lines then end only at line ends in the text.
        lib().pango_layout_set_width(layout, -1);
    }
    return layout;
}

double width(PangoLayout* layout)
{
    PangoRectangle logical;
    lib().pango_layout_get_extents(layout, nullptr, &logical);
    return double(logical.width) / PANGO_SCALE;
}

double height(PangoLayout* layout)
{
    PangoRectangle logical;
    lib().pango_layout_get_extents(layout, nullptr, &logical);
    return double(logical.height) / PANGO_SCALE;
}

double baseline(PangoLayout* layout)
{
    // Measured from the top of the layout to the baseline of its first line.
    return double(lib().pango_layout_get_baseline(layout)) / PANGO_SCALE;
}

double firstLineWidth(PangoLayout* layout)
{
    // The line belongs to the layout and must not be released or changed.
    PangoLayoutLine* line = lib().pango_layout_get_line_readonly(layout, 0);
    if (!line)
        return 0;
    PangoRectangle logical;
    lib().pango_layout_line_get_extents(line, nullptr, &logical);
    return double(logical.width) / PANGO_SCALE;
}

QStringList lines(PangoLayout* layout)
{
    const char* text = lib().pango_layout_get_text(layout);
    QStringList out;
    const int count = lib().pango_layout_get_line_count(layout);
    for (int i = 0; i < count; ++i) {
        PangoLayoutLine* line = lib().pango_layout_get_line_readonly(layout, i);
        // Start and length are in bytes, so the piece is cut from the UTF-8 text before it is
        // converted. The line end itself is not part of the length.
        out.append(QString::fromUtf8(text + line->start_index, line->length));
    }
    return out;
}

} // namespace PangoText

namespace {

// Owns one reference, released at the end. A copy would release it twice, so pass it on only as
// the temporary that measure returns.
struct LayoutRef
{
    PangoLayout* layout;
    ~LayoutRef() { lib().g_object_unref(layout); }
};

LayoutRef measure(const QString& text, double wrapWidth, const TextStyle& style)
{
    // The temporary lives to the end of the caller's full expression, long enough to read the
    // layout; keeping the bare pointer longer would leave it dangling.
    return LayoutRef{PangoText::layout(PangoText::measuringContext(), {TextRun{text, style}}, wrapWidth)};
}

// A line of ordinary Latin letters, for the font's line height and ascent.
const QString kProbe = QStringLiteral("Xg");

} // namespace

double PangoTextMetrics::width(const QString& text, const TextStyle& style)
{
    if (text.isEmpty())
        return 0;
    return PangoText::width(measure(text, 0, style).layout);
}

double PangoTextMetrics::height(const QString& text, double wrapWidth, const TextStyle& style)
{
    // Without this an empty text would be one line high, as Pango gives even an empty layout a
    // line.
    if (text.isEmpty())
        return 0;
    return PangoText::height(measure(text, wrapWidth, style).layout);
}

double PangoTextMetrics::ascent(const TextStyle& style)
{
    // With a single line the baseline's distance from the top is the ascent.
    return PangoText::baseline(measure(kProbe, 0, style).layout);
}

double PangoTextMetrics::lineHeight(const TextStyle& style)
{
    return PangoText::height(measure(kProbe, 0, style).layout);
}

QStringList PangoTextMetrics::lines(const QString& text, double wrapWidth, const TextStyle& style)
{
    // Empty text counts as one empty line, though its height is 0.
    if (text.isEmpty())
        return {QString()};
    return PangoText::lines(measure(text, wrapWidth, style).layout);
}
