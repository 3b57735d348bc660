#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QTransform>
#include <memory>
#include <vector>

#include "platform/Graphics.h"

// Content objects that a PDF page draws with PDFGraphics::DrawObject. Rectangles are placed by
// their top-left corner before rotation; Rotation is in radians about the object's own
// centre, counter-clockwise on the page for positive angles (the opposite sense to Object2D).
// Fill and Stroke say whether the inside is filled with FillColor and the outline stroked
// StrokeWidth wide in StrokeColor.

struct PDFVector
{
    double X = 0;
    double Y = 0;
};

class PDFPageContentObject
{
public:
    virtual ~PDFPageContentObject();

    double Rotation = 0;
    bool Fill = false;
    bool Stroke = true;
    QColor FillColor = Qt::black;
    QColor StrokeColor = Qt::black;
    double StrokeWidth = 1;

    // What the object puts on a page, every coordinate mapped through `place`; texts are
    // measured with the page's metrics.
    virtual void appendPrimitives(QList<Primitive>& out, const QTransform& place, TextMetrics& metrics) const = 0;

protected:
    // The fill and outline of a closed outline, turned about `centre`.
    void appendOutline(QList<Primitive>& out, const QPainterPath& path, const QPointF& centre,
                       const QTransform& place) const;
    QTransform turnAbout(const QPointF& centre, const QTransform& place) const;
};

class PDFRectangle : public PDFPageContentObject
{
public:
    PDFRectangle(double left = 0, double top = 0, double width = 100, double height = 100)
        : Left(left), Top(top), Width(width), Height(height)
    {
    }
    double Left;
    double Top;
    double Width;
    double Height;
    void appendPrimitives(QList<Primitive>& out, const QTransform& place, TextMetrics& metrics) const override;
};

// CornerWidth and CornerHeight are the width and height of the arcs that round the corners.
class PDFRoundRectangle : public PDFRectangle
{
public:
    using PDFRectangle::PDFRectangle;
    double CornerWidth = 0;
    double CornerHeight = 0;
    void appendPrimitives(QList<Primitive>& out, const QTransform& place, TextMetrics& metrics) const override;
};

// The closed polygon through its points in order, turned about the centre of their bounds.
class PDFPolygon : public PDFPageContentObject
{
public:
    void AppendPoint(const PDFVector& point) { Points.append(point); }
    QList<PDFVector> Points;
    void appendPrimitives(QList<Primitive>& out, const QTransform& place, TextMetrics& metrics) const override;
};

// A text drawn from (Left, Top), the left end of its baseline, in FillColor; it turns about
// the centre of the box its one line takes above the baseline (its width by its ascent).
class PDFText : public PDFPageContentObject
{
public:
    PDFText(const QString& text = QString(), const QString& font = QString(), double size = 12, double left = 0,
            double top = 0)
        : Text(text), Font(font), Size(size), Left(left), Top(top)
    {
        Fill = true;
        Stroke = false;
    }
    QString Text;
    QString Font;
    double Size;
    double Left;
    double Top;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    TextStyle style() const;
    void appendPrimitives(QList<Primitive>& out, const QTransform& place, TextMetrics& metrics) const override;
};

// Objects drawn in the order appended, moved by (Left, Top).
class PDFGroup : public PDFPageContentObject
{
public:
    double Left = 0;
    double Top = 0;
    void Append(std::shared_ptr<PDFPageContentObject> object);
    int Count() const { return int(m_items.size()); }
    std::shared_ptr<PDFPageContentObject> Item(int index) const { return m_items.at(size_t(index)); }
    void appendPrimitives(QList<Primitive>& out, const QTransform& place, TextMetrics& metrics) const override;

private:
    std::vector<std::shared_ptr<PDFPageContentObject>> m_items;
};

// A picture for a PDF page, drawn at its own size in points.
class PDFImage
{
public:
    PDFImage() = default;
    explicit PDFImage(const QImage& image) : Image(image) {}
    QImage Image;
};

// A text of styled runs, drawn as one block.
class StyledText
{
public:
    void AppendRun(const QString& text, const TextStyle& style) { Runs.append(TextRun{text, style}); }
    QString Text() const;
    QList<TextRun> Runs;
};
