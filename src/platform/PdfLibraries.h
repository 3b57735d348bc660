#pragma once

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <QString>

// The PDF layer's libraries (Cairo, Pango and the GLib object system under them), loaded when a
// PDF or its text is first made rather than with the program: they cost every start several
// milliseconds, and most runs make no PDF. Headers give the functions' types; nothing links them.
namespace PdfLibraries {

// clang-format off
#define MERROWIN_PDF_LIBRARY_FUNCTIONS(X) \
    X(cairo_clip) \
    X(cairo_close_path) \
    X(cairo_create) \
    X(cairo_curve_to) \
    X(cairo_destroy) \
    X(cairo_fill) \
    X(cairo_fill_preserve) \
    X(cairo_font_options_create) \
    X(cairo_font_options_destroy) \
    X(cairo_font_options_set_antialias) \
    X(cairo_font_options_set_hint_metrics) \
    X(cairo_font_options_set_hint_style) \
    X(cairo_image_surface_create_for_data) \
    X(cairo_line_to) \
    X(cairo_matrix_init) \
    X(cairo_move_to) \
    X(cairo_new_path) \
    X(cairo_pdf_surface_add_outline) \
    X(cairo_pdf_surface_create_for_stream) \
    X(cairo_pdf_surface_set_metadata) \
    X(cairo_pdf_surface_set_size) \
    X(cairo_rectangle) \
    X(cairo_restore) \
    X(cairo_save) \
    X(cairo_scale) \
    X(cairo_set_fill_rule) \
    X(cairo_set_line_cap) \
    X(cairo_set_line_join) \
    X(cairo_set_line_width) \
    X(cairo_set_source_rgba) \
    X(cairo_set_source_surface) \
    X(cairo_show_page) \
    X(cairo_status_to_string) \
    X(cairo_stroke) \
    X(cairo_surface_destroy) \
    X(cairo_surface_finish) \
    X(cairo_surface_status) \
    X(cairo_transform) \
    X(cairo_translate) \
    X(g_object_unref) \
    X(pango_attr_font_desc_new) \
    X(pango_attr_foreground_alpha_new) \
    X(pango_attr_foreground_new) \
    X(pango_attr_list_insert) \
    X(pango_attr_list_new) \
    X(pango_attr_list_unref) \
    X(pango_attr_strikethrough_new) \
    X(pango_attr_underline_new) \
    X(pango_cairo_context_set_font_options) \
    X(pango_cairo_context_set_resolution) \
    X(pango_cairo_create_context) \
    X(pango_cairo_font_map_get_default) \
    X(pango_cairo_show_layout) \
    X(pango_context_set_round_glyph_positions) \
    X(pango_font_description_free) \
    X(pango_font_description_new) \
    X(pango_font_description_set_family) \
    X(pango_font_description_set_size) \
    X(pango_font_description_set_style) \
    X(pango_font_description_set_weight) \
    X(pango_font_map_create_context) \
    X(pango_layout_get_baseline) \
    X(pango_layout_get_extents) \
    X(pango_layout_get_line_count) \
    X(pango_layout_get_line_readonly) \
    X(pango_layout_get_text) \
    X(pango_layout_line_get_extents) \
    X(pango_layout_new) \
    X(pango_layout_set_attributes) \
    X(pango_layout_set_font_description) \
    X(pango_layout_set_text) \
    X(pango_layout_set_width) \
    X(pango_layout_set_wrap)
// clang-format on

struct Functions
{
#define MERROWIN_PDF_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
    MERROWIN_PDF_LIBRARY_FUNCTIONS(MERROWIN_PDF_LIBRARY_POINTER)
#undef MERROWIN_PDF_LIBRARY_POINTER
};

inline const QString CannotMakePdf = QStringLiteral("Merrowin cannot make PDF files.");

// Loads the libraries at the first call (on any thread) and tells whether every function was
// found; when not, `why` says to the user which library (or function) is missing and which
// package brings it. A failure is remembered for the run: the user installs the package
// and starts again.
bool available(QString* why = nullptr);
// The functions. Only after available() said yes: otherwise a RuntimeException with its reason.
const Functions& get();
// The same, by a short name for the files that call them.
inline const Functions& lib()
{
    return get();
}

// For tests: from the next use on, the library of the Debian package `package` is loaded from
// `file` instead (an empty `file` restores it), and the libraries are loaded again.
void setLibraryFileForTest(const QString& package, const QString& file);

} // namespace PdfLibraries
