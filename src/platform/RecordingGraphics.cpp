/*
 * Records drawing calls in one list per page instead of drawing them, and measures text with fixed
 * widths that depend on no installed font. FixedTextMetrics wraps through wrapTextLines(), which
 * takes the measuring function as an argument.
 */
#include "platform/RecordingGraphics.h"

#include <QtMath>

// Fills lines greedily. With 5-point characters and a wrap width of 30, "aaaa bbbb" would need 45,
// so it gives "aaaa" and "bbbb"; "abcdefgh" gives "abcdef" and "gh".
QStringList wrapTextLines(const QString& text, double wrapWidth, const std::function<double(const QString&)>& width)
{
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    if (wrapWidth <= 0)
        return paragraphs;
    QStringList out;
    for (const QString& paragraph : paragraphs) {
        QString line;
        // Tells a line that holds an empty word from one not yet begun, so leading and repeated
        // spaces survive.
        bool any = false;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = any ? line + QLatin1Char(' ') + word : word;
            if (width(candidate) <= wrapWidth) {
                line = candidate;
                any = true;
                continue;
            }
            if (any)
                out.append(line);
            line.clear();
            any = false;
            // A word too wide for a line of its own is broken between characters.
            for (const QString& ch : graphemes(word)) {
                // A line takes at least one character, however narrow the width, so the loop
                // always moves on.
                if (any && width(line + ch) > wrapWidth) {
                    out.append(line);
                    line.clear();
                }
                line += ch;
                any = true;
            }
        }
        // Also keeps an empty paragraph as an empty line.
        out.append(line);
    }
    return out;
}

double FixedTextMetrics::charWidth(const TextStyle& style)
{
    return style.size * (style.bold ? 0.6 : 0.5);
}

double FixedTextMetrics::width(const QString& text, const TextStyle& style)
{
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, graphemes(line).size() * charWidth(style));
    return widest;
}

QStringList FixedTextMetrics::lines(const QString& text, double wrapWidth, const TextStyle& style)
{
    return wrapTextLines(text, wrapWidth, [&](const QString& s) { return width(s, style); });
}

double FixedTextMetrics::height(const QString& text, double wrapWidth, const TextStyle& style)
{
    // lines() gives one empty line for an empty text, which would otherwise count as a full line's
    // height.
    if (text.isEmpty())
        return 0;
    return lines(text, wrapWidth, style).size() * lineHeight(style);
}

double FixedTextMetrics::ascent(const TextStyle& style)
{
    return style.size * 0.75;
}

double FixedTextMetrics::lineHeight(const TextStyle& style)
{
    return style.size + 1;
}

// Starts with one empty page, so paint() has a last page to append to before any NextPage().
RecordingGraphics::RecordingGraphics(int width, int height)
    : m_width(width), m_height(height), m_pages{QList<DrawCall>()}, m_metrics(std::make_unique<FixedTextMetrics>())
{
}

RecordingGraphics::~RecordingGraphics() = default;

void RecordingGraphics::NextPage()
{
    m_pages.append(QList<DrawCall>());
}

QList<DrawCall> RecordingGraphics::allCalls() const
{
    QList<DrawCall> all;
    for (const auto& page : m_pages)
        all += page;
    return all;
}

void RecordingGraphics::setTextMetrics(std::unique_ptr<TextMetrics> metrics)
{
    // A null is ignored, and the metrics in use stay.
    if (metrics)
        m_metrics = std::move(metrics);
}

void RecordingGraphics::paint(const DrawCall& call)
{
    m_pages.last().append(call);
}

void RecordingGraphics::setSize(int width, int height)
{
    m_width = width;
    m_height = height;
}
