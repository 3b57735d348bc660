#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include "platform/RecordingGraphics.h"

// A text drawn on a recording surface: its page (from 1), the text and its position.
struct DrawnText
{
    int page;
    QString text;
    double x;
    double y;
};

// Every DrawString call, page by page.
inline QList<DrawnText> drawnTexts(const RecordingGraphics& g)
{
    QList<DrawnText> out;
    for (int p = 0; p < g.PageCount(); ++p)
        for (const DrawCall& call : g.pages().at(p))
            if (call.call == QLatin1String("DrawString"))
                out.append({p + 1, call.args.at(0).toString(), call.args.at(1).toDouble(), call.args.at(2).toDouble()});
    return out;
}

// One line of a drawn text where the fixed text measures put it: its page (from 1), its text and
// the box from the top of its line to the bottom, as wide as the line's text.
struct DrawnLine
{
    int page;
    QString text;
    QRectF box;
};

// Every line of every DrawString call, wrapped as the surface wraps it, page by page.
inline QList<DrawnLine> drawnLines(const RecordingGraphics& g)
{
    FixedTextMetrics m;
    QList<DrawnLine> out;
    for (int p = 0; p < g.PageCount(); ++p) {
        for (const DrawCall& call : g.pages().at(p)) {
            if (call.call != QLatin1String("DrawString") || call.args.at(0).toString().isEmpty())
                continue;
            const double wrap = qMax(0.0, call.args.at(3).toDouble());
            const QStringList lines = m.lines(normalizeLineEnds(call.args.at(0).toString()), wrap, call.text);
            double baseline = call.args.at(2).toDouble();
            for (const QString& line : lines) {
                out.append({p + 1, line,
                            QRectF(call.args.at(1).toDouble(), baseline - m.ascent(call.text), m.width(line, call.text),
                                   m.lineHeight(call.text))});
                baseline += m.lineHeight(call.text);
            }
        }
    }
    return out;
}
