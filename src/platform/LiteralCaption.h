#pragma once

#include <QString>

// A caption for a button, check box, radio button or menu entry that shows the user's text as
// typed: a '&' there would otherwise mark the next letter as a keyboard shortcut and vanish.
inline QString LiteralCaption(const QString& text)
{
    return QString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}
