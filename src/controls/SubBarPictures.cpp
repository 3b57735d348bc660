#include "controls/SubBarPictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace SubBarPictures {

namespace {

QPixmap blank(int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

// A date arrow, 8 by 10, pointing left or right; an optional white shadow one pixel lower.
QPixmap dateArrow(bool left, const QColor& colour, bool shadow)
{
    QPixmap pm = blank(8, 11);
    QPainter p(&pm);
    auto tri = [&](int dy) {
        return left ? QPolygon({QPoint(1, 5 + dy), QPoint(6, 0 + dy), QPoint(6, 10 + dy)})
                    : QPolygon({QPoint(6, 5 + dy), QPoint(1, 0 + dy), QPoint(1, 10 + dy)});
    };
    p.setPen(Qt::NoPen);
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
    case 0:  // core data: a page with rows
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        for (int y = 5; y <= 11; y += 3)
            p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));
        break;
    case 1:  // modules: four blocks
        p.setBrush(QColor(190, 210, 240));
        p.drawRect(QRectF(1.5, 1.5, 5, 5));
        p.drawRect(QRectF(9.5, 1.5, 5, 5));
        p.drawRect(QRectF(1.5, 9.5, 5, 5));
        p.drawRect(QRectF(9.5, 9.5, 5, 5));
        break;
    default:  // notes: a pen
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(QPolygonF({QPointF(3, 13), QPointF(4, 10), QPointF(12, 2), QPointF(14, 4), QPointF(6, 12)}));
        break;
    }
    return pm;
}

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

}  // namespace

QPixmap Picture(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, make(name));
    return it.value();
}

}  // namespace SubBarPictures
