#pragma once

#include <QString>

// The text a button, check box or menu entry shows for its caption: "&&" shows one '&', and a
// lone '&' marks a shortcut letter and is not shown.
inline QString ShownText(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                out += caption.at(++i);
            continue;
        }
        out += caption.at(i);
    }
    return out;
}
