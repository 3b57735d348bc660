/*
 * Supplies the bar's pictures by name, preferring an image file in the resources folder and
 * falling back to one painted here. Picture() looks in its cache first, then calls Load(), and
 * calls make() when Load() gives a null pixmap. Load() takes its file names from pictureFile(), so
 * a new picture needs an entry there to be read from disk and a branch in make() to have a drawn
 * fallback. QPixmap belongs to the GUI thread, so Picture() has to be called there.
 */
#include "controls/SubBarPictures.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include "platform/ImageFile.h"
#include "platform/ResourceFolder.h"

namespace SubBarPictures {

namespace {

QPixmap blank(int w, int h)
{
    QPixmap pm(w, h);
    // A new pixmap's pixels are undefined until filled, and the painters here leave most of them
    // untouched.
    pm.fill(Qt::transparent);
    return pm;
}

// A date arrow, 8 by 10, pointing left or right; an optional white shadow one pixel lower.
QPixmap dateArrow(bool left, const QColor& colour, bool shadow)
{
    // One row taller than the arrow: with dy 1 the shadow's lowest corner lies at y 11, the bottom
    // edge of this pixmap.
    QPixmap pm = blank(8, 11);
    QPainter p(&pm);
    auto tri = [&](int dy) {
        return left ? QPolygon({QPoint(1, 5 + dy), QPoint(6, 0 + dy), QPoint(6, 10 + dy)})
                    : QPolygon({QPoint(6, 5 + dy), QPoint(1, 0 + dy), QPoint(1, 10 + dy)});
    };
    p.setPen(Qt::NoPen);
    // The shadow goes first, so the arrow covers all of it but the lower edge.
    if (shadow) {
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawPolygon(tri(1));
    }
    p.setBrush(colour);
    p.drawPolygon(tri(0));
    return pm;
}

// The arrows of a drop-down: a small triangle up over one down, 7 by 10.
QPixmap popupArrow(const QColor& colour)
{
    QPixmap pm = blank(7, 10);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygon({QPoint(0, 4), QPoint(3, 0), QPoint(6, 4)}));
    p.drawPolygon(QPolygon({QPoint(0, 6), QPoint(3, 10), QPoint(6, 6)}));
    return pm;
}

// The round help button with a question mark, 16 by 16.
QPixmap helpIcon(bool pressed)
{
    QPixmap pm = blank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(120, 120, 120));
    p.setBrush(pressed ? QColor(150, 170, 200) : QColor(235, 240, 250));
    // The half-pixel inset puts the one pixel wide outline on pixel centres, so the circle fills
    // columns 0 to 15 without being cut off.
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(pressed ? QColor(255, 255, 255) : QColor(40, 70, 140));
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}

// The pictures of the record switch's buttons, 16 by 16.
QPixmap recordIcon(int which)
{
    QPixmap pm = blank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(70, 70, 70));
    switch (which) {
    case 0: // core data: a page with rows
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        // Draws three rows, at y 5, 8 and 11.
        for (int y = 5; y <= 11; y += 3)
            p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));
        break;
    case 1: // modules: four blocks
        p.setBrush(QColor(190, 210, 240));
        p.drawRect(QRectF(1.5, 1.5, 5, 5));
        p.drawRect(QRectF(9.5, 1.5, 5, 5));
        p.drawRect(QRectF(1.5, 9.5, 5, 5));
        p.drawRect(QRectF(9.5, 9.5, 5, 5));
        break;
    default: // notes: a pen
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(QPolygonF({QPointF(3, 13), QPointF(4, 10), QPointF(12, 2), QPointF(14, 4), QPointF(6, 12)}));
        break;
    }
    return pm;
}

// Draws the fallback for a name. The names must match those in pictureFile(); one that matches no
// branch gives a null pixmap, which Picture() hands to its caller.
QPixmap make(const QString& name)
{
    const QColor active(45, 45, 45), inactive(120, 120, 120), pressed(10, 10, 10);
    if (name == QLatin1String("MacLeftArrowActive") || name == QLatin1String("LeftArrow"))
        return dateArrow(true, active, true);
    if (name == QLatin1String("MacLeftArrowInactive"))
        return dateArrow(true, inactive, true);
    if (name == QLatin1String("MacLeftArrowInactiveNoShadow"))
        return dateArrow(true, inactive, false);
    if (name == QLatin1String("MacLeftArrowPressed"))
        return dateArrow(true, pressed, false);
    if (name == QLatin1String("MacRightArrowActive") || name == QLatin1String("RightArrow"))
        return dateArrow(false, active, true);
    if (name == QLatin1String("MacRightArrowInactive"))
        return dateArrow(false, inactive, true);
    if (name == QLatin1String("MacRightArrowInactiveNoShadow"))
        return dateArrow(false, inactive, false);
    if (name == QLatin1String("MacRightArrowPressed"))
        return dateArrow(false, pressed, false);
    if (name == QLatin1String("MacPpmArrowActive"))
        return popupArrow(active);
    if (name == QLatin1String("MacPpmArrowInactive"))
        return popupArrow(inactive);
    if (name == QLatin1String("MacPpmArrowPressed"))
        return popupArrow(pressed);
    if (name == QLatin1String("help_small"))
        return helpIcon(false);
    if (name == QLatin1String("help_small_pressed"))
        return helpIcon(true);
    if (name == QLatin1String("coredata_sub"))
        return recordIcon(0);
    if (name == QLatin1String("modules_sub"))
        return recordIcon(1);
    if (name == QLatin1String("pen_sub"))
        return recordIcon(2);
    return QPixmap();
}

// The resource file of each picture, and the mask file of those that have one. The arrows are
// kept as BMP files with white as their transparent colour.
struct PictureFile
{
    const char* file;
    const char* mask;
};

PictureFile pictureFile(const QString& name)
{
    static const QHash<QString, PictureFile> files = {
        {"MacLeftArrowActive", {"MacLeftArrowActive.bmp", nullptr}},
        {"MacLeftArrowInactive", {"MacLeftArrowInactive.bmp", nullptr}},
        {"MacLeftArrowInactiveNoShadow", {"MacLeftArrowInactiveNoShadow.bmp", nullptr}},
        {"MacLeftArrowPressed", {"MacLeftArrowPressed.bmp", nullptr}},
        {"MacRightArrowActive", {"MacRightArrowActive.bmp", nullptr}},
        {"MacRightArrowInactive", {"MacRightArrowInactive.bmp", nullptr}},
        {"MacRightArrowInactiveNoShadow", {"MacRightArrowInactiveNoShadow.bmp", nullptr}},
        {"MacRightArrowPressed", {"MacRightArrowPressed.bmp", nullptr}},
        {"MacPpmArrowActive", {"MacPpmArrowActive.bmp", nullptr}},
        {"MacPpmArrowInactive", {"MacPpmArrowInactive.bmp", nullptr}},
        {"MacPpmArrowPressed", {"MacPpmArrowPressed.bmp", nullptr}},
        {"LeftArrow", {"LeftArrow.bmp", nullptr}},
        {"RightArrow", {"RightArrow.bmp", nullptr}},
        {"help_small", {"help_small.png", nullptr}},
        {"help_small_pressed", {"help_small_pressed.png", nullptr}},
        {"coredata_sub", {"coredata_sub.png", "coredata_subMask.png"}},
        {"modules_sub", {"modules_sub.png", "modules_subMask.png"}},
        {"pen_sub", {"pen_sub.png", "pen_subMask.png"}},
    };
    // An unlisted name gives a null file, which Load() takes as "no such picture" before it
    // touches the disk.
    return files.value(name, PictureFile{nullptr, nullptr});
}

} // namespace

QPixmap Load(const QString& name, const QString& folder)
{
    const PictureFile pf = pictureFile(name);
    if (!pf.file)
        return QPixmap();
    const QString file = QString::fromLatin1(pf.file);
    QImage img = ImageFile::readImage(folder + QLatin1Char('/') + file);
    if (img.isNull())
        return QPixmap();
    // The loops below cast scan lines to QRgb, which needs 32 bits a pixel, and write
    // transparency, which needs the alpha channel.
    img = img.convertToFormat(QImage::Format_ARGB32);
    if (file.endsWith(QLatin1String(".bmp"))) {
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                // Compares the colour bits alone, so white counts whatever its alpha is. The match
                // is exact: a pixel of 0xFFFFFE stays opaque and would show as a light speck.
                if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                    line[x] = 0;
            }
        }
    } else if (pf.mask) {
        const QImage mask = ImageFile::readImage(folder + QLatin1Char('/') + QString::fromLatin1(pf.mask));
        // A mask of another size is ignored, which keeps mask.pixel() within its bounds; the
        // picture then keeps its own alpha.
        if (!mask.isNull() && mask.size() == img.size()) {
            for (int y = 0; y < img.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x) {
                    // The mask's grey is inverted and scaled by the pixel's own alpha. On an
                    // opaque pixel, white (255) gives 0, black (0) gives 255, and a grey of 55
                    // gives 200 * 255 / 255 = 200.
                    const int alpha = (255 - qGray(mask.pixel(x, y))) * qAlpha(line[x]) / 255;
                    line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
                }
            }
        }
    }
    return QPixmap::fromImage(img);
}

QPixmap Picture(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    // Null results are kept as well, so an unknown name costs one lookup. A file put in the folder
    // after its name was first asked for is not picked up until the program starts again.
    if (it == cache.end()) {
        QPixmap pm = Load(name, ResourceFolder::path());
        it = cache.insert(name, pm.isNull() ? make(name) : pm);
    }
    return it.value();
}

} // namespace SubBarPictures
