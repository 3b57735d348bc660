#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The program's fixed text colours (black, navy, dark greys) were chosen for text on a light
// window. Here they meet the palette of the desktop's theme, so that a dark theme keeps them
// readable.
namespace ThemeColors {

// Whether the palette puts dark text on a light window.
bool IsLight(const QPalette& palette);

// The chosen text colour as it shows on the palette's window: itself on a light palette. On a
// dark one it keeps its hue and saturation and takes the lightness that lies as far from the
// palette's text towards its window as the chosen colour's lies from black towards white; black
// becomes the palette's own text colour.
QColor Text(const QColor& chosen, const QPalette& palette);

// Gives the widget (a label) that text colour on the palette the widget has now.
void SetTextColor(QWidget* widget, const QColor& chosen);

} // namespace ThemeColors
