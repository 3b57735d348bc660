#pragma once

#include <QPixmap>
#include <QProxyStyle>

#include <optional>

// The program's style: the platform's own, with its pictures read without the image-format
// plug-ins. Qt reads a picture file whose format it is not told by offering it to every such
// plug-in, loading them all; at start that would be for pictures that the base style reads: the
// Fusion style's frame of group boxes, read here as PNG, and the pictures of the overflow buttons
// of the menu bar and the toolbars (shown only in a window too narrow for its bar). Both are read
// when first drawn.
//
// The Fusion style's shading of the main window's toolbar is drawn here too, the same, with
// rectangles in place of its lines: Qt draws a long line of a colour that is not opaque pixel by
// pixel, and hands so many pixels to a pool of threads, which the first paint then starts (about
// 5 ms of the start on this machine, for two lines).
class ProgramStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // On `base`, or on the platform's own style when none is given; the style takes `base`.
    explicit ProgramStyle(QStyle* base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    bool baseIsFusion() const;
    const QPixmap& groupBoxFrame() const;

    // The base style's frame of group boxes, when it is the Fusion style; read when first needed.
    mutable std::optional<QPixmap> m_groupBoxFrame;
};
