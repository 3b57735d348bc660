/*
 * Finds a picture by name, trying PNG, then JPEG, then SVG, and keeps the result in one shared
 * hash until clear().
 */
#include "app/Pictures.h"

#include "platform/ImageFile.h"
#include "platform/ResourceFolder.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace Pictures {

namespace {
QHash<QString, QPixmap>& cache()
{
    static QHash<QString, QPixmap> pictures;
    return pictures;
}

QPixmap load(const QString& name)
{
    const QString base = ResourceFolder::path() + QLatin1Char('/') + name;
    for (const char* ext : {".png", ".jpg"}) {
        if (!QFileInfo::exists(base + QLatin1String(ext)))
            continue;
        // A file that exists but cannot be decoded does not end the search; the next format is
        // tried.
        if (const QPixmap pixmap = ImageFile::read(base + QLatin1String(ext)); !pixmap.isNull())
            return pixmap;
    }
    if (!QFileInfo::exists(base + QStringLiteral(".svg")))
        return {};
    QSvgRenderer svg(base + QStringLiteral(".svg"));
    if (!svg.isValid())
        return {};
    QPixmap pixmap(svg.defaultSize());
    // A new pixmap's contents are undefined, so it is cleared before the drawing goes over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter);
    return pixmap;
}
} // namespace

QPixmap get(const QString& name)
{
    auto it = cache().find(name);
    // Null results are kept too, so a missing picture is not searched for again.
    if (it == cache().end())
        it = cache().insert(name, load(name));
    return it.value();
}

void clear()
{
    cache().clear();
}

} // namespace Pictures
