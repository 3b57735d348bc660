/*
 * Turns shape objects into the primitives a page is drawn from. A shape builds a path or a text
 * run, maps it through the transform it is given and appends the result to the caller's list. A
 * group adds its own offset and passes the call on to its items, so nested offsets add up.
 * Invisible outlines and empty texts append nothing.
 */
#include "platform/Shapes.h"

#include <QtMath>

namespace {

// Scales the alpha the colour already has: alpha 0.5 at 50 percent gives 0.25. Percentages outside
// 0 to 100 are clamped.
QColor withOpacity(QColor colour, double percent)
{
    colour.setAlphaF(float(colour.alphaF() * qBound(0.0, percent, 100.0) / 100.0));
    return colour;
}

} // namespace

Object2D::~Object2D() = default;

QTransform Object2D::shapeTransform(const QTransform& place) const
{
    QTransform t;
    t.translate(X, Y);
    // Qt applies the step added last first: a point is turned about the shape's origin, then moved
    // to X and Y, and finally mapped by place.
    t.rotateRadians(Rotation);
    return t * place;
}

void Object2D::appendOutline(QList<Primitive>& out, const QPainterPath& local, const QTransform& place) const
{
    Primitive p;
    p.path = shapeTransform(place).map(local);
    p.fill = Fill > 0;
    p.fillColor = withOpacity(FillColor, Fill);
    p.stroke = Border > 0 && BorderWidth > 0;
    p.strokeColor = withOpacity(BorderColor, Border);
    p.strokeWidth = BorderWidth;
    if (p.fill || p.stroke)
        out.append(p);
}

void RectShape::appendPrimitives(QList<Primitive>& out, const QTransform& place) const
{
    QPainterPath path;
    path.addRect(-Width / 2, -Height / 2, Width, Height);
    appendOutline(out, path, place);
}

void OvalShape::appendPrimitives(QList<Primitive>& out, const QTransform& place) const
{
    QPainterPath path;
    path.addEllipse(-Width / 2, -Height / 2, Width, Height);
    appendOutline(out, path, place);
}

void RoundRectShape::appendPrimitives(QList<Primitive>& out, const QTransform& place) const
{
    QPainterPath path;
    path.addRoundedRect(-Width / 2, -Height / 2, Width, Height, CornerWidth / 2, CornerHeight / 2);
    appendOutline(out, path, place);
}

void FigureShape::AddLine(double x1, double y1, double x2, double y2)
{
    // A line that starts where the last one ended shares that point: (0,0)-(10,0) followed by
    // (10,0)-(10,5) stores three points, not four.
    if (m_points.isEmpty() || m_points.last() != QPointF(x1, y1))
        m_points.append(QPointF(x1, y1));
    m_points.append(QPointF(x2, y2));
}

void FigureShape::appendPrimitives(QList<Primitive>& out, const QTransform& place) const
{
    if (m_points.isEmpty())
        return;
    QPainterPath path(m_points.first());
    for (int i = 1; i < m_points.size(); ++i)
        path.lineTo(m_points.at(i));
    path.closeSubpath();
    appendOutline(out, path, place);
}

void CurveShape::appendPrimitives(QList<Primitive>& out, const QTransform& place) const
{
    // The ends and control points are already in the group's coordinates, so place alone maps
    // them, without shapeTransform().
    QPainterPath path(QPointF(X, Y));
    if (Order == 1)
        path.quadTo(ControlX[0], ControlY[0], X2, Y2);
    else if (Order >= 2)
        path.cubicTo(ControlX[0], ControlY[0], ControlX[1], ControlY[1], X2, Y2);
    else
        path.lineTo(X2, Y2);
    if (Border <= 0 || BorderWidth <= 0)
        return;
    Primitive p;
    p.path = place.map(path);
    p.stroke = true;
    p.strokeColor = withOpacity(BorderColor, Border);
    p.strokeWidth = BorderWidth;
    out.append(p);
}

TextStyle StringShape::style() const
{
    return makeTextStyle(TextFont, TextSize, Bold, Italic, Underline, withOpacity(FillColor, Fill));
}

void StringShape::appendPrimitives(QList<Primitive>& out, const QTransform& place) const
{
    if (Text.isEmpty())
        return;
    Primitive p;
    p.kind = Primitive::Kind::Text;
    p.runs = {TextRun{normalizeLineEnds(Text), style()}};
    p.origin = QPointF(0, 0);
    p.centred = true;
    p.transform = shapeTransform(place);
    out.append(p);
}

void Group2D::Append(std::shared_ptr<Object2D> shape)
{
    if (shape)
        m_items.push_back(std::move(shape));
}

void Group2D::appendPrimitives(QList<Primitive>& out, const QTransform& place) const
{
    QTransform moved;
    // Item coordinates count from the group's X and Y: an item at X 5 in a group at X 100 lands at
    // 105 before place is applied.
    moved.translate(X, Y);
    const QTransform t = moved * place;
    for (const auto& item : m_items)
        item->appendPrimitives(out, t);
}
