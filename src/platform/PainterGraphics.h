#pragma once

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

#include "platform/Graphics.h"

class QPaintDevice;

// Text measured by Qt on a paint device of 72 units an inch.
class QtTextMetrics : public TextMetrics
{
public:
    explicit QtTextMetrics(QPaintDevice* device) : m_device(device) {}
    double width(const QString& text, const TextStyle& style) override;
    double height(const QString& text, double wrapWidth, const TextStyle& style) override;
    double ascent(const TextStyle& style) override;
    double lineHeight(const TextStyle& style) override;
    QStringList lines(const QString& text, double wrapWidth, const TextStyle& style) override;

private:
    QPaintDevice* m_device;
};

namespace QtRender {
// The Qt font of a text style (the family through FontMap, the size in points).
QFont font(const TextStyle& style);
// Draws one primitive with the painter.
void draw(QPainter& painter, const Primitive& primitive);
} // namespace QtRender

// A drawing context that paints at once with a QPainter on a device of 72 units an inch
// (a printer set to that resolution, or a picture).
class PainterGraphics : public Graphics
{
public:
    PainterGraphics(QPaintDevice* device, int width, int height);
    ~PainterGraphics() override;

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void NextPage() override;

    // What NextPage does on the device (nothing by default).
    std::function<void()> onNextPage;
    // Starts painting now; false when the device cannot be painted on.
    bool begin();
    // Ends painting; later drawing starts it again.
    void end();

protected:
    void paint(const DrawCall& call) override;
    TextMetrics& metrics() override { return m_metrics; }
    QPainter& painter();

private:
    QPaintDevice* m_device;
    int m_width;
    int m_height;
    QtTextMetrics m_metrics;
    QPainter m_painter;
};

// An off-screen picture of 72 pixels an inch with a drawing context of its own, white at first.
class Picture
{
public:
    Picture(int width, int height, int depth = 32);
    ~Picture();

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    Graphics& graphics();
    // The picture as drawn so far.
    QImage image();

private:
    QImage m_image;
    std::unique_ptr<PainterGraphics> m_graphics;
};
