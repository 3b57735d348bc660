/*
 * Fits a colour chosen for a light window to a dark palette by moving its lightness into the range
 * between text and window, and sets it as a widget's text colour.
 */
#include "support/ThemeColors.h"

#include <QApplication>
#include <QWidget>

namespace ThemeColors {

bool IsLight(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() >= palette.color(QPalette::WindowText).lightnessF();
}

QColor Text(const QColor& chosen, const QPalette& palette)
{
    if (IsLight(palette))
        return chosen;
    const QColor text = palette.color(QPalette::WindowText).toHsl();
    const QColor window = palette.color(QPalette::Window).toHsl();
    const QColor hsl = chosen.toHsl();
    // Black lands on the text's lightness and white on the window's. With text 0.9 and window 0.2,
    // a chosen 0.5 gives 0.9 + 0.5 * (0.2 - 0.9) = 0.55.
    const float lightness = text.lightnessF() + hsl.lightnessF() * (window.lightnessF() - text.lightnessF());
    // A grey takes the tint of the palette's text.
    const bool grey = hsl.hslSaturationF() <= 0.0f || hsl.hslHueF() < 0.0f;
    const QColor tint = grey ? text : hsl;
    // A grey tint has hue -1, raised here to 0; with saturation 0 the hue has no effect.
    return QColor::fromHslF(qMax(0.0f, tint.hslHueF()), tint.hslSaturationF(), lightness, chosen.alphaF());
}

void SetTextColor(QWidget* widget, const QColor& chosen)
{
    // Measured against the palette the widget inherits, not one a former call changed.
    const QWidget* parent = widget->parentWidget();
    const QPalette inherited = parent ? parent->palette() : QApplication::palette(widget);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Text(chosen, inherited));
    widget->setPalette(palette);
}

} // namespace ThemeColors
