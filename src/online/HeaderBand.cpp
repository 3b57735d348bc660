/*
 * Builds the band, its title and icon, and the separator at fixed positions, and returns pointers
 * to them. Qt's parent links own the widgets, so the pointers are good only while the window
 * lives.
 */
#include "online/HeaderBand.h"

#include "app/Pictures.h"

#include <QFrame>
#include <QLabel>

HeaderBand HeaderBand::Make(QWidget* window, const QString& title)
{
    HeaderBand h;
    h.Rectangle1 = new QFrame(window);
    // Spans x from -8 to 531 and starts at y = -1, so in a window 524 wide the left, right and top
    // borders fall outside and only the bottom edge shows.
    h.Rectangle1->setGeometry(-8, -1, 540, 55);
    h.Rectangle1->setAutoFillBackground(true);
    QPalette white = h.Rectangle1->palette();
    white.setColor(QPalette::Window, Qt::white);
    h.Rectangle1->setPalette(white);
    // The band's border: black, its bottom edge in the platform's dark tinge.
    h.Rectangle1->setStyleSheet(QStringLiteral("QFrame { background: white; border: 1px solid black; "
                                               "border-bottom-color: palette(dark); }"));
    h.SttTitle = new QLabel(title, h.Rectangle1);
    h.SttTitle->setGeometry(25, 12, 410, 29);
    // QLabel derives from QFrame, so without this rule the label would take on the band's border
    // and white background.
    h.SttTitle->setStyleSheet(QStringLiteral("QLabel { border: none; background: transparent; color: black; }"));
    QFont heading = h.SttTitle->font();
    heading.setBold(true);
    heading.setPixelSize(15);
    h.SttTitle->setFont(heading);
    h.Canvas1 = new QLabel(h.Rectangle1);
    h.Canvas1->setGeometry(467, 4, 50, 50);
    h.Canvas1->setStyleSheet(QStringLiteral("QLabel { border: none; background: transparent; }"));
    h.Canvas1->setAlignment(Qt::AlignCenter);
    h.Canvas1->setPixmap(
        Pictures::get(QStringLiteral("app_icon_88")).scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    h.Separator1 = new QFrame(window);
    h.Separator1->setGeometry(0, 301, 524, 8);
    h.Separator1->setFrameShape(QFrame::HLine);
    h.Separator1->setFrameShadow(QFrame::Sunken);
    return h;
}
