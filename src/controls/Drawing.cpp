/*
 * Paints outlines and lines as whole pixels and loads resource pictures through a cache. Straight
 * edges are filled rectangles, which gives exact pixel coverage; only a slanted line goes through
 * the pen.
 */
#include "controls/Drawing.h"

#include <QDirIterator>
#include <QHash>
#include <QPainter>

#include "platform/ImageFile.h"
#include "platform/ResourceFolder.h"

namespace Drawing {

void outline(QPainter& p, int x, int y, int w, int h, const QColor& colour)
{
    if (w <= 0 || h <= 0)
        return;
    // Two pixels or fewer leave no room for an interior, so the edges together are the whole
    // rectangle.
    if (w <= 2 || h <= 2) {
        p.fillRect(x, y, w, h, colour);
        return;
    }
    p.fillRect(x, y, w, 1, colour);
    p.fillRect(x, y + h - 1, w, 1, colour);
    p.fillRect(x, y, 1, h, colour);
    p.fillRect(x + w - 1, y, 1, h, colour);
}

void line(QPainter& p, int x1, int y1, int x2, int y2, const QColor& colour)
{
    if (y1 == y2) {
        // The extra 1 includes both ends: from x 5 to 2 it fills 4 pixels starting at 2.
        p.fillRect(qMin(x1, x2), y1, qAbs(x2 - x1) + 1, 1, colour);
    } else if (x1 == x2) {
        p.fillRect(x1, qMin(y1, y2), 1, qAbs(y2 - y1) + 1, colour);
    } else {
        const bool aa = p.testRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::Antialiasing, false);
        // Width 0 is Qt's cosmetic pen, one pixel wide under any scaling. The painter keeps this
        // pen afterwards; only the antialiasing hint is put back.
        p.setPen(QPen(colour, 0));
        p.drawLine(x1, y1, x2, y2);
        p.drawPoint(x2, y2);
        p.setRenderHint(QPainter::Antialiasing, aa);
    }
}

QPixmap picture(const QString& fileName)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(fileName);
    if (it != cache.end())
        return *it;
    const QString root = ResourceFolder::path();
    QPixmap loaded = ImageFile::read(root + QLatin1Char('/') + fileName);
    if (loaded.isNull()) {
        // Not directly in the resource folder: the first match in its subfolders is taken.
        QDirIterator walk(root, {fileName}, QDir::Files, QDirIterator::Subdirectories);
        if (walk.hasNext())
            loaded = ImageFile::read(walk.next());
    }
    // A null picture is stored as well, so a missing file is searched for only once.
    cache.insert(fileName, loaded);
    return loaded;
}

} // namespace Drawing
