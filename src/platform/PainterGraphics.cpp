/*
 * Paints primitives at once through a QPainter and measures text with the same layout code, so
 * measured line breaks follow those drawn for the same device. A draw call reaches paint, which
 * starts the painter if needed and sends the primitives to QtRender::draw in order. Painting
 * starts lazily and can be ended and started again; a picture relies on this to hand out its image
 * between drawings.
 */
#include "platform/PainterGraphics.h"

#include "platform/FontMap.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QtMath>

namespace {

// Lays the runs out as QTextLayout lines from y = 0; LF ends a line. The fonts take the
// device's resolution (a font made for the screen would be larger on a 72-units-an-inch page).
void layOut(QTextLayout& layout, const QList<TextRun>& runs, double wrapWidth, QPaintDevice* device)
{
    // The runs are joined into one text and each format covers its own stretch of it: runs of 2
    // and 3 characters get the ranges 0 to 2 and 2 to 5.
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const TextRun& run : runs) {
        QTextLayout::FormatRange range;
        range.start = int(text.size());
        range.length = int(run.text.size());
        range.format.setFont(QFont(QtRender::font(run.style), device));
        range.format.setForeground(run.style.color);
        formats.append(range);
        text += run.text;
    }
    // QTextLayout breaks a line at the separator, not at LF. One character replaces one, so the
    // ranges gathered above still fit.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(text);
    if (!runs.isEmpty())
        layout.setFont(QFont(QtRender::font(runs.first().style), device));
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Without wrapping a line still needs a width; this one is too large for ordinary text to
        // reach.
        line.setLineWidth(wrapWidth > 0 ? wrapWidth : 1e7);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

} // namespace

QFont QtRender::font(const TextStyle& style)
{
    QFont f(FontMap::family(style.font));
    // Qt refuses a point size of zero or less, so such a style gets 12.
    f.setPointSizeF(style.size > 0 ? style.size : 12);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    f.setStrikeOut(style.strikeThrough);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void QtRender::draw(QPainter& painter, const Primitive& p)
{
    painter.save();
    switch (p.kind) {
    case Primitive::Kind::Path:
        if (p.fill)
            painter.fillPath(p.path, p.fillColor);
        if (p.stroke)
            painter.strokePath(p.path, QPen(p.strokeColor, p.strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        break;
    case Primitive::Kind::Text: {
        QTextLayout layout(QString(), QFont(), painter.device());
        layOut(layout, p.runs, p.wrapWidth, painter.device());
        // Leaves the switch only, so the restore below still matches the save above.
        if (layout.lineCount() == 0)
            break;
        const QTextLine first = layout.lineAt(0);
        QPointF at = p.origin;
        // Unless fromTop is set, the origin lies on the first line's baseline while the layout is
        // placed by its top: with y 100 and an ascent of 9 the top goes to 91.
        if (!p.fromTop)
            at.ry() -= first.ascent();
        // Only the first line is centred on the origin; further lines start at the same left edge.
        if (p.centred)
            at.rx() -= first.naturalTextWidth() / 2;
        // Combined with the transform already on the painter, not put in its place, and undone by
        // the restore.
        painter.setTransform(p.transform, true);
        if (!p.runs.isEmpty())
            painter.setPen(p.runs.first().style.color);
        layout.draw(&painter, at);
        break;
    }
    case Primitive::Kind::Image:
        painter.drawImage(p.target, p.image, p.source);
        break;
    }
    painter.restore();
}

double QtTextMetrics::width(const QString& text, const TextStyle& style)
{
    const QFontMetricsF fm(QtRender::font(style), m_device);
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

QStringList QtTextMetrics::lines(const QString& text, double wrapWidth, const TextStyle& style)
{
    QTextLayout layout(QString(), QFont(), m_device);
    layOut(layout, {TextRun{text, style}}, wrapWidth, m_device);
    QStringList out;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Cut from the text as given, whose positions match the laid-out text; a line end counted
        // in the line is dropped.
        QString part = text.mid(line.textStart(), line.textLength());
        if (part.endsWith(QLatin1Char('\n')))
            part.chop(1);
        out.append(part);
    }
    return out;
}

double QtTextMetrics::height(const QString& text, double wrapWidth, const TextStyle& style)
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout(QString(), QFont(), m_device);
    layOut(layout, {TextRun{text, style}}, wrapWidth, m_device);
    return layout.boundingRect().height();
}

double QtTextMetrics::ascent(const TextStyle& style)
{
    return QFontMetricsF(QtRender::font(style), m_device).ascent();
}

double QtTextMetrics::lineHeight(const TextStyle& style)
{
    return QFontMetricsF(QtRender::font(style), m_device).height();
}

PainterGraphics::PainterGraphics(QPaintDevice* device, int width, int height)
    : m_device(device), m_width(width), m_height(height), m_metrics(device)
{
}

// The device is only pointed to, so it must outlive this object: painting still open is ended on
// it here.
PainterGraphics::~PainterGraphics()
{
    end();
}

QPainter& PainterGraphics::painter()
{
    if (!m_painter.isActive()) {
        // Ending the painter loses its hints, so every new start sets them again.
        m_painter.begin(m_device);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
    }
    return m_painter;
}

bool PainterGraphics::begin()
{
    return painter().isActive();
}

void PainterGraphics::end()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PainterGraphics::NextPage()
{
    if (onNextPage)
        onNextPage();
}

void PainterGraphics::paint(const DrawCall& call)
{
    // A call with nothing to paint does not start the painter.
    if (call.primitives.isEmpty())
        return;
    QPainter& p = painter();
    for (const Primitive& primitive : call.primitives)
        QtRender::draw(p, primitive);
}

// A size below 1 becomes 1, since an image without pixels would be null and could not be painted
// on. The third argument has no effect.
Picture::Picture(int width, int height, int)
    : m_image(qMax(1, width), qMax(1, height), QImage::Format_ARGB32_Premultiplied)
{
    m_image.setDotsPerMeterX(2835); // 72 an inch, so a point is a pixel
    m_image.setDotsPerMeterY(2835);
    m_image.fill(Qt::white);
}

Picture::~Picture() = default;

Graphics& Picture::graphics()
{
    if (!m_graphics)
        m_graphics = std::make_unique<PainterGraphics>(&m_image, m_image.width(), m_image.height());
    return *m_graphics;
}

QImage Picture::image()
{
    // Painting has to end before the image is handed out. Drawing may go on afterwards: the
    // painter starts again and the image already returned stays as it was.
    if (m_graphics)
        m_graphics->end();
    return m_image;
}
