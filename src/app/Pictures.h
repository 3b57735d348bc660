#pragma once

#include <QPixmap>
#include <QString>

// The program's pictures, by name: the file of that name in the resources folder (".png",
// else ".svg" or ".jpg"), read when first asked for and kept for the run. A missing picture
// is a null pixmap.
namespace Pictures {

QPixmap get(const QString& name);

// Forgets the cached pictures (tests that swap the resources folder).
void clear();

} // namespace Pictures
