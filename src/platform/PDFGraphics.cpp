/*
 * Turns drawing into calls made of primitives and hands them to the recording base class, one page
 * at a time. The draw methods build a call, append what there is to draw and pass it to paint even
 * when nothing was appended. NextPage closes a page in a fixed order: its geometry is stored, the
 * sink, if set, takes its calls, and then the base class opens the next page.
 */
#include "platform/PDFGraphics.h"

#include "platform/PDFDocumentWriter.h"
#include "platform/PangoText.h"
#include "platform/SysLog.h"
#include "platform/UnattendedEnd.h"

#include <QtMath>

void PDFDocumentOutlineNode::Append(std::shared_ptr<PDFDocumentOutlineNode> child)
{
    if (child)
        m_children.append(std::move(child));
}

PDFGraphics::PDFGraphics(double width, double height)
    : RecordingGraphics(int(width), int(height)), m_width(width), m_height(height)
{
    setTextMetrics(std::make_unique<PangoTextMetrics>());
}

PDFGraphics::~PDFGraphics() = default;

int PDFGraphics::VisibleWidth() const
{
    // The fraction is cut off, not rounded: 612 less margins of 36.5 and 36 leaves 539.5 and gives
    // 539.
    return int(m_width - MarginLeft - MarginRight);
}

int PDFGraphics::VisibleHeight() const
{
    return int(m_height - MarginTop - MarginBottom);
}

PDFPageGeometry PDFGraphics::pageGeometry(int number) const
{
    // A finished page answers with the margins it was closed with; any other number gets the
    // margins as they are now.
    if (number >= 1 && number <= m_finished.size())
        return m_finished.at(number - 1);
    PDFPageGeometry g;
    g.width = m_width;
    g.height = m_height;
    g.left = MarginLeft;
    g.top = MarginTop;
    g.right = MarginRight;
    g.bottom = MarginBottom;
    return g;
}

void PDFGraphics::NextPage()
{
    // The drawing may hold the event loop's thread, where the end would begin: the signal's own
    // mark is asked.
    if (UnattendedEnd::asked()) {
        SysLog::write(SysLog::LevelNotice,
                      QStringLiteral("*** Merrowin: the drawing of a PDF document was given up at page %1 as the "
                                     "program ends ***")
                          .arg(CurrentPage()));
        // Thrown before anything is stored or handed over, so the unfinished page never reaches
        // the sink.
        throw PDFDocumentGivenUp();
    }
    // Must come before the base class moves on, while CurrentPage still names the page being
    // closed.
    const PDFPageGeometry finished = pageGeometry(CurrentPage());
    m_finished.append(finished);
    if (m_sink)
        m_sink(takeCurrentPage(), finished);
    RecordingGraphics::NextPage();
}

double PDFGraphics::reported(double value) const
{
    return double(qRound(value));
}

void PDFGraphics::DrawObject(const PDFPageContentObject& object)
{
    DrawCall call = makeCall(QStringLiteral("DrawObjectPDF"), {});
    object.appendPrimitives(call.primitives, QTransform(), metrics());
    paint(call);
}

void PDFGraphics::DrawPicture(const PDFImage& image, double x, double y)
{
    DrawCall call = makeCall(QStringLiteral("DrawPicturePDF"), {x, y});
    if (!image.Image.isNull()) {
        Primitive p;
        p.kind = Primitive::Kind::Image;
        p.image = image.Image;
        p.source = QRectF(0, 0, image.Image.width(), image.Image.height());
        // An image of 72 dots an inch is as many points wide as it has pixels.
        const double dpiX = image.Image.dotsPerMeterX() > 0 ? image.Image.dotsPerMeterX() * 0.0254 : 72;
        // Each axis has its own resolution: 5906 dots a metre are about 150 an inch, so 300 pixels
        // become about 144 points.
        const double dpiY = image.Image.dotsPerMeterY() > 0 ? image.Image.dotsPerMeterY() * 0.0254 : 72;
        p.target = QRectF(x, y, image.Image.width() * 72.0 / dpiX, image.Image.height() * 72.0 / dpiY);
        call.primitives.append(p);
    }
    paint(call);
}

void PDFGraphics::DrawStyledText(const StyledText& text, double left, double top, double width)
{
    DrawCall call = makeCall(QStringLiteral("DrawStyledText"), {text.Text(), left, top, width});
    if (!text.Runs.isEmpty()) {
        Primitive p;
        p.kind = Primitive::Kind::Text;
        for (TextRun run : text.Runs) {
            // Works on the loop's copy of the run, so the caller's text keeps its line ends.
            run.text = normalizeLineEnds(run.text);
            p.runs.append(run);
        }
        p.origin = QPointF(left, top);
        p.fromTop = true;
        p.wrapWidth = width > 0 ? width : 0;
        call.primitives.append(p);
    }
    paint(call);
}
