/*
 * Turns page content objects into the flat list of primitives that a page records. Shapes build a
 * path in their own coordinates and pass it to one helper that turns it, places it and copies the
 * colours, while a text keeps its runs and carries the transform along. A group passes a shifted
 * placement down to its items, so nested shifts add up.
 */
#include "platform/PDFContent.h"

PDFPageContentObject::~PDFPageContentObject() = default;

QTransform PDFPageContentObject::turnAbout(const QPointF& centre, const QTransform& place) const
{
    // QTransform applies the last call first: the centre goes to the origin, is turned and goes
    // back, and only then does `place` act. The angle is negated because a positive one turns
    // clockwise where y points down.
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotateRadians(-Rotation);
    t.translate(-centre.x(), -centre.y());
    return t * place;
}

void PDFPageContentObject::appendOutline(QList<Primitive>& out, const QPainterPath& path, const QPointF& centre,
                                         const QTransform& place) const
{
    if (!Fill && !Stroke)
        return;
    Primitive p;
    p.path = turnAbout(centre, place).map(path);
    p.fill = Fill;
    p.fillColor = FillColor;
    // Width 0 drops the outline here, since drawPath() would draw a primitive of width 0 as a thin
    // line.
    p.stroke = Stroke && StrokeWidth > 0;
    p.strokeColor = StrokeColor;
    p.strokeWidth = StrokeWidth;
    out.append(p);
}

void PDFRectangle::appendPrimitives(QList<Primitive>& out, const QTransform& place, TextMetrics&) const
{
    QPainterPath path;
    path.addRect(Left, Top, Width, Height);
    appendOutline(out, path, QPointF(Left + Width / 2, Top + Height / 2), place);
}

void PDFRoundRectangle::appendPrimitives(QList<Primitive>& out, const QTransform& place, TextMetrics&) const
{
    QPainterPath path;
    // Qt wants radii, so a CornerWidth of 10 gives a radius of 5.
    path.addRoundedRect(Left, Top, Width, Height, CornerWidth / 2, CornerHeight / 2);
    appendOutline(out, path, QPointF(Left + Width / 2, Top + Height / 2), place);
}

void PDFPolygon::appendPrimitives(QList<Primitive>& out, const QTransform& place, TextMetrics&) const
{
    if (Points.isEmpty())
        return;
    QPainterPath path(QPointF(Points.first().X, Points.first().Y));
    for (int i = 1; i < Points.size(); ++i)
        path.lineTo(Points.at(i).X, Points.at(i).Y);
    path.closeSubpath();
    appendOutline(out, path, path.boundingRect().center(), place);
}

TextStyle PDFText::style() const
{
    return makeTextStyle(Font, Size, Bold, Italic, Underline, FillColor);
}

void PDFText::appendPrimitives(QList<Primitive>& out, const QTransform& place, TextMetrics& metrics) const
{
    if (Text.isEmpty())
        return;
    const TextStyle s = style();
    const QString text = normalizeLineEnds(Text);
    // Top is the baseline and y grows downwards: with Top 100 and an ascent of 9 the centre lies
    // at 95.5.
    const QPointF centre(Left + metrics.width(text, s) / 2, Top - metrics.ascent(s) / 2);
    Primitive p;
    p.kind = Primitive::Kind::Text;
    p.runs = {TextRun{text, s}};
    p.origin = QPointF(Left, Top);
    p.transform = turnAbout(centre, place);
    out.append(p);
}

void PDFGroup::Append(std::shared_ptr<PDFPageContentObject> object)
{
    if (object)
        m_items.push_back(std::move(object));
}

void PDFGroup::appendPrimitives(QList<Primitive>& out, const QTransform& place, TextMetrics& metrics) const
{
    const QTransform moved = QTransform::fromTranslate(Left, Top) * place;
    for (const auto& item : m_items)
        item->appendPrimitives(out, moved, metrics);
}

QString StyledText::Text() const
{
    QString all;
    for (const TextRun& run : Runs)
        all += run.text;
    return all;
}
