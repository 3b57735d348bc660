/*
 * Turns drawing commands into DrawCall records and hands them to paint(). A record holds the
 * command's name and arguments, the colour, pen and text style current at that moment, and the
 * primitives that make up the picture. Shapes mostly go through drawPath(), while text, images and
 * icons build their own primitive. A command with nothing to draw, such as an empty string, still
 * reaches paint(), only without primitives. The measuring methods ask metrics() with the same text
 * style and the same line ends as DrawString, so measured and drawn text agree on both.
 */
#include "platform/Graphics.h"

#include "platform/Shapes.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QTextBoundaryFinder>

Graphics::~Graphics() = default;

QString normalizeLineEnds(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString s = text;
    // The pairs go first: otherwise "a\r\nb" would become two line ends instead of one.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Splits the text into characters as a reader sees them, so a letter followed by a combining
// accent stays one entry. Each piece runs from the previous boundary to the next; empty text gives
// an empty list.
QStringList graphemes(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    while (finder.toNextBoundary() != -1) {
        out.append(text.mid(start, finder.position() - start));
        start = int(finder.position());
    }
    return out;
}

TextStyle makeTextStyle(const QString& font, double size, bool bold, bool italic, bool underline, const QColor& color)
{
    TextStyle s;
    s.font = font;
    s.size = size;
    s.bold = bold;
    s.italic = italic;
    s.underline = underline;
    s.color = color;
    return s;
}

TextStyle Graphics::currentTextStyle() const
{
    TextStyle s = makeTextStyle(TextFont, TextSize, Bold, Italic, Underline, ForeColor);
    // makeTextStyle() takes no strike-through, so it is added here.
    s.strikeThrough = StrikeThrough;
    return s;
}

// Starts a record from the current state, with no primitives yet; the caller adds those and passes
// it to paint().
DrawCall Graphics::makeCall(const QString& name, const QVariantList& args) const
{
    DrawCall call;
    call.call = name;
    call.args = args;
    call.color = ForeColor;
    call.penWidth = PenWidth;
    call.text = currentTextStyle();
    return call;
}

void Graphics::drawPath(const QString& name, const QVariantList& args, const QPainterPath& path, bool fill)
{
    DrawCall call = makeCall(name, args);
    Primitive p;
    p.path = path;
    // A path is either filled or outlined, in ForeColor both ways; PenWidth matters to the outline
    // only.
    if (fill) {
        p.fill = true;
        p.fillColor = ForeColor;
    } else {
        p.stroke = true;
        p.strokeColor = ForeColor;
        p.strokeWidth = PenWidth;
    }
    call.primitives.append(p);
    paint(call);
}

namespace {

QPainterPath rectPath(double x, double y, double width, double height)
{
    QPainterPath path;
    path.addRect(x, y, width, height);
    return path;
}

QPainterPath ovalPath(double x, double y, double width, double height)
{
    QPainterPath path;
    path.addEllipse(x, y, width, height);
    return path;
}

// The arcs' width and height are diameters.
QPainterPath roundRectPath(double x, double y, double width, double height, double arcWidth, double arcHeight)
{
    QPainterPath path;
    // Qt wants radii here, so an arc width of 16 is passed as 8.
    path.addRoundedRect(x, y, width, height, arcWidth / 2, arcHeight / 2);
    return path;
}

} // namespace

// Does not use drawPath(), which would fill with ForeColor: the area is painted white whatever the
// current colour, though the record still carries ForeColor.
void Graphics::ClearRect(double x, double y, double width, double height)
{
    DrawCall call = makeCall(QStringLiteral("ClearRect"), {x, y, width, height});
    Primitive p;
    p.path = rectPath(x, y, width, height);
    p.fill = true;
    p.fillColor = Qt::white;
    call.primitives.append(p);
    paint(call);
}

void Graphics::DrawLine(double x1, double y1, double x2, double y2)
{
    QPainterPath path(QPointF(x1, y1));
    path.lineTo(x2, y2);
    drawPath(QStringLiteral("DrawLine"), {x1, y1, x2, y2}, path, false);
}

void Graphics::DrawRect(double x, double y, double width, double height)
{
    drawPath(QStringLiteral("DrawRect"), {x, y, width, height}, rectPath(x, y, width, height), false);
}

void Graphics::FillRect(double x, double y, double width, double height)
{
    drawPath(QStringLiteral("FillRect"), {x, y, width, height}, rectPath(x, y, width, height), true);
}

void Graphics::DrawOval(double x, double y, double width, double height)
{
    drawPath(QStringLiteral("DrawOval"), {x, y, width, height}, ovalPath(x, y, width, height), false);
}

void Graphics::FillOval(double x, double y, double width, double height)
{
    drawPath(QStringLiteral("FillOval"), {x, y, width, height}, ovalPath(x, y, width, height), true);
}

void Graphics::DrawRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight)
{
    drawPath(QStringLiteral("DrawRoundRect"), {x, y, width, height, arcWidth, arcHeight},
             roundRectPath(x, y, width, height, arcWidth, arcHeight), false);
}

void Graphics::FillRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight)
{
    drawPath(QStringLiteral("FillRoundRect"), {x, y, width, height, arcWidth, arcHeight},
             roundRectPath(x, y, width, height, arcWidth, arcHeight), true);
}

namespace {

QPainterPath polygonPath(const QVector<double>& points)
{
    QPainterPath path;
    // The numbers are x, y pairs counted from index 0. A last number without a partner is left
    // out: {0, 0, 10, 0, 5} gives the points (0, 0) and (10, 0).
    for (int i = 0; i + 1 < points.size(); i += 2) {
        if (i == 0)
            path.moveTo(points[0], points[1]);
        else
            path.lineTo(points[i], points[i + 1]);
    }
    // Two points or more are joined back to the first, so the outline has its last side without
    // the caller repeating the first point.
    if (points.size() >= 4)
        path.closeSubpath();
    return path;
}

// Keeps all the numbers for the record, even an unpaired last one that polygonPath() leaves out.
QVariantList toVariants(const QVector<double>& values)
{
    QVariantList list;
    for (double v : values)
        list.append(v);
    return list;
}

} // namespace

void Graphics::DrawPolygon(const QVector<double>& points)
{
    drawPath(QStringLiteral("DrawPolygon"), toVariants(points), polygonPath(points), false);
}

void Graphics::FillPolygon(const QVector<double>& points)
{
    drawPath(QStringLiteral("FillPolygon"), toVariants(points), polygonPath(points), true);
}

void Graphics::DrawString(const QString& text, double x, double y, double wrapWidth, bool condense)
{
    DrawCall call = makeCall(QStringLiteral("DrawString"), {text, x, y, wrapWidth, condense});
    if (!text.isEmpty()) {
        Primitive p;
        p.kind = Primitive::Kind::Text;
        // Only the run gets normalized line ends; the arguments above keep the text as it was
        // given.
        p.runs = {TextRun{normalizeLineEnds(text), currentTextStyle()}};
        p.origin = QPointF(x, y);
        // A width of 0 or less is passed on as 0, the same rule as in StringHeight and
        // WrappedLines.
        p.wrapWidth = wrapWidth > 0 ? wrapWidth : 0;
        call.primitives.append(p);
    }
    paint(call);
}

void Graphics::DrawPicture(const QImage& image, double x, double y, double width, double height, double sourceX,
                           double sourceY, double sourceWidth, double sourceHeight)
{
    DrawCall call = makeCall(QStringLiteral("DrawPicture"),
                             {x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight});
    if (!image.isNull()) {
        // -10000 stands for a size not given. The source then reaches from its corner to the
        // image's edge, and the target takes the source's size, so the source must be worked out
        // first. For an image 100 wide with sourceX 20 and no widths given, both widths are 80.
        const auto given = [](double v, double fallback) { return v == -10000 ? fallback : v; };
        Primitive p;
        p.kind = Primitive::Kind::Image;
        p.image = image;
        p.source = QRectF(sourceX, sourceY, given(sourceWidth, image.width() - sourceX),
                          given(sourceHeight, image.height() - sourceY));
        p.target = QRectF(x, y, given(width, p.source.width()), given(height, p.source.height()));
        call.primitives.append(p);
    }
    paint(call);
}

// The shape supplies its own primitives, shifted by (x, y); the arguments record only that
// position.
void Graphics::DrawObject(const Object2D& shape, double x, double y)
{
    DrawCall call = makeCall(QStringLiteral("DrawObject"), {x, y});
    shape.appendPrimitives(call.primitives, QTransform::fromTranslate(x, y));
    paint(call);
}

// Shared by the three icon methods, which differ in the recorded name and the style's standard
// icon.
void Graphics::drawIcon(const QString& name, int standardIcon, double x, double y)
{
    QImage image;
    // Styles and pixmaps need a QApplication; under a plain QCoreApplication, or none, the image
    // stays null and the call carries no primitive.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        image = app->style()->standardIcon(QStyle::StandardPixmap(standardIcon)).pixmap(32, 32).toImage();
    DrawCall call = makeCall(name, {x, y});
    if (!image.isNull()) {
        Primitive p;
        p.kind = Primitive::Kind::Image;
        p.image = image;
        // The icon may come in another pixel size than asked for, so the whole of it is taken and
        // fitted to a 32 by 32 square.
        p.source = QRectF(0, 0, image.width(), image.height());
        p.target = QRectF(x, y, 32, 32);
        call.primitives.append(p);
    }
    paint(call);
}

void Graphics::DrawCautionIcon(double x, double y)
{
    drawIcon(QStringLiteral("DrawCautionIcon"), QStyle::SP_MessageBoxWarning, x, y);
}

void Graphics::DrawNoteIcon(double x, double y)
{
    drawIcon(QStringLiteral("DrawNoteIcon"), QStyle::SP_MessageBoxInformation, x, y);
}

void Graphics::DrawStopIcon(double x, double y)
{
    drawIcon(QStringLiteral("DrawStopIcon"), QStyle::SP_MessageBoxCritical, x, y);
}

double Graphics::StringWidth(const QString& text)
{
    return reported(metrics().width(normalizeLineEnds(text), currentTextStyle()));
}

double Graphics::StringHeight(const QString& text, double wrapWidth)
{
    // Uses DrawString's rules for line ends and wrap width, so the height is that of the text as
    // it would be drawn with the same arguments.
    return reported(metrics().height(normalizeLineEnds(text), wrapWidth > 0 ? wrapWidth : 0, currentTextStyle()));
}

// Like TextHeight, depends on the current text style alone, not on a text.
double Graphics::TextAscent()
{
    return reported(metrics().ascent(currentTextStyle()));
}

double Graphics::TextHeight()
{
    return reported(metrics().lineHeight(currentTextStyle()));
}

// Breaks the text under the current style, so a change of font or size between this call and the
// drawing can make the lines differ.
QStringList Graphics::WrappedLines(const QString& text, double wrapWidth)
{
    return metrics().lines(normalizeLineEnds(text), wrapWidth > 0 ? wrapWidth : 0, currentTextStyle());
}
