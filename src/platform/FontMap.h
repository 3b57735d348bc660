#pragma once

#include <QFont>
#include <QString>

// The one place that maps the font names of the original layouts ("System", "Geneva",
// "Lucida Grande", …) onto fonts installed on Linux, so text measures the same on every
// machine: the Liberation fonts where they are metric-compatible, DejaVu otherwise.
namespace FontMap {

// The Linux family for a layout's font name; an empty name or "System" is the system font.
QString family(const QString& layoutName);

// A font of the mapped family; a point size of 0 keeps the default size (12 points for the
// system font, as on the original platform).
QFont font(const QString& layoutName, int pointSize = 0, bool bold = false, bool italic = false,
           bool underline = false);

// A font of the mapped family sized in pixels: the layouts count a point as one pixel, as the
// screens they were drawn for did, so their texts fit their controls at 96 dpi.
QFont layoutFont(const QString& layoutName, int pixels, bool bold = false);

} // namespace FontMap
