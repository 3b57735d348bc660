#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// Reading the program's own picture files.
namespace ImageFile {

// The picture in the file, read in the format its suffix names (".png", ".jpg", …); a null
// pixmap when the file is missing or not of that format. Qt, left to guess, offers the file to
// every image-format plugin and so loads them all, although the built-in reader of PNG, the
// format of nearly every picture here, serves; naming the format loads only what it needs.
QPixmap read(const QString& path);
// The same, as an image.
QImage readImage(const QString& path);

} // namespace ImageFile
