#pragma once

#include <QPixmap>
#include <QString>

// The sub-toolbar's pictures, by their resource names ("MacLeftArrowActive", "help_small",
// "MacPpmArrowPressed", "coredata_sub", ...). They are drawn here once and kept; an unknown
// name gives a null picture.
namespace SubBarPictures {

QPixmap Picture(const QString& name);

}  // namespace SubBarPictures
