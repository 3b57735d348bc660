#pragma once

#include <QList>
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
