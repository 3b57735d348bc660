#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <memory>
#include <vector>

#include "platform/Graphics.h"

// Vector shapes drawn with Graphics::DrawObject. X and Y are a shape's centre (for a text
// shape the middle of its baseline); Width and Height its extent before rotation; Rotation
// is in radians about the centre, clockwise on the page for positive angles. Border and Fill
// are the opacities of the outline and the inside in percent.
class Object2D
{
public:
    virtual ~Object2D();

    double X = 0;
    double Y = 0;
    double Rotation = 0;
    double Border = 100;
    double BorderWidth = 1;
    QColor BorderColor = Qt::black;
    double Fill = 100;
    QColor FillColor = Qt::black;

    // What the shape puts on a page, every coordinate mapped through `place`.
    virtual void appendPrimitives(QList<Primitive>& out, const QTransform& place) const = 0;

protected:
    // Turns the shape about its centre, then places it.
    QTransform shapeTransform(const QTransform& place) const;
    // The fill and outline of a closed outline given in the shape's own coordinates.
    void appendOutline(QList<Primitive>& out, const QPainterPath& local, const QTransform& place) const;
};

class RectShape : public Object2D
{
public:
    double Width = 0;
    double Height = 0;
    void appendPrimitives(QList<Primitive>& out, const QTransform& place) const override;
};

class OvalShape : public Object2D
{
public:
    double Width = 0;
    double Height = 0;
    void appendPrimitives(QList<Primitive>& out, const QTransform& place) const override;
};

class RoundRectShape : public Object2D
{
public:
    double Width = 0;
    double Height = 0;
    // The width and height of the arcs that round the corners.
    double CornerWidth = 0;
    double CornerHeight = 0;
    void appendPrimitives(QList<Primitive>& out, const QTransform& place) const override;
};

// A closed, filled outline made of the lines added to it, in the coordinates of its group.
class FigureShape : public Object2D
{
public:
    void AddLine(double x1, double y1, double x2, double y2);
    void appendPrimitives(QList<Primitive>& out, const QTransform& place) const override;

private:
    QList<QPointF> m_points;
};

// A line from (X, Y) to (X2, Y2): straight for Order 0, a quadratic curve through control
// point 0 for Order 1, a cubic curve through control points 0 and 1 for Order 2. Stroked
// BorderWidth wide in BorderColor, never filled.
class CurveShape : public Object2D
{
public:
    double X2 = 0;
    double Y2 = 0;
    int Order = 0;
    double ControlX[2] = {0, 0};
    double ControlY[2] = {0, 0};
    void appendPrimitives(QList<Primitive>& out, const QTransform& place) const override;
};

// A text whose baseline is centred on (X, Y), turned about that point; FillColor is its colour.
class StringShape : public Object2D
{
public:
    QString Text;
    QString TextFont;
    double TextSize = 12;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    void appendPrimitives(QList<Primitive>& out, const QTransform& place) const override;
    TextStyle style() const;
};

// Shapes drawn in the order appended, moved together by the group's X and Y.
class Group2D : public Object2D
{
public:
    void Append(std::shared_ptr<Object2D> shape);
    int Count() const { return int(m_items.size()); }
    std::shared_ptr<Object2D> Item(int index) const { return m_items.at(size_t(index)); }
    void appendPrimitives(QList<Primitive>& out, const QTransform& place) const override;

private:
    std::vector<std::shared_ptr<Object2D>> m_items;
};
