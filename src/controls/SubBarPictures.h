#pragma once

#include <QPixmap>
#include <QString>

// The sub-toolbar's pictures, by their resource names ("MacLeftArrowActive", "help_small",
// "MacPpmArrowPressed", "coredata_sub", ...). A picture is read from its file in the resources
// folder ("MacPpmArrowActive.bmp", "coredata_sub.png" with its mask "coredata_subMask.png", ...)
// when that file is there, and otherwise drawn here; either way once, then kept. An unknown
// name gives a null picture.
namespace SubBarPictures {

QPixmap Picture(const QString& name);

// The picture as read from its file in `folder`, uncached; null when the file is missing or
// unreadable. Pictures kept as BMP files take white as transparent; a PNG picture takes its
// mask file, where white is transparent and black opaque, when there is one.
QPixmap Load(const QString& name, const QString& folder);

} // namespace SubBarPictures
