/*
 * Masks a line edit and adds a checkable eye action that switches the masking off and on. The
 * action's checked state drives echo mode, icon and tooltip together, and the icon is drawn in
 * code for each state.
 */
#include "security/SecretField.h"

#include <QAction>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace SecretField {

namespace {

// An eye; struck through while the text is shown, so a click hides it again.
QIcon eye(bool struck)
{
    QIcon icon;
    // Pixmaps of 16 and 32 pixels serve normal and high-density screens; the device pixel ratio
    // lets both be drawn in the same 16-unit coordinates.
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(QSize(16, 16) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x4C, 0x4C, 0x4C), 1.3));
        QPainterPath outline;
        outline.moveTo(1.5, 8);
        outline.quadTo(8, 1, 14.5, 8);
        outline.quadTo(8, 15, 1.5, 8);
        p.drawPath(outline);
        p.setBrush(QColor(0x4C, 0x4C, 0x4C));
        p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
        if (struck)
            p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
        // Painting must end before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QAction* make(QLineEdit* field)
{
    field->setEchoMode(QLineEdit::Password);
    QAction* reveal = field->addAction(eye(false), QLineEdit::TrailingPosition);
    reveal->setObjectName(QStringLiteral("Reveal"));
    reveal->setCheckable(true);
    reveal->setToolTip(QStringLiteral("Show"));
    // With the field as context, the connection ends when the field is destroyed.
    QObject::connect(reveal, &QAction::toggled, field, [field, reveal](bool shown) {
        field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        reveal->setIcon(eye(shown));
        reveal->setToolTip(shown ? QStringLiteral("Hide") : QStringLiteral("Show"));
    });
    return reveal;
}

} // namespace SecretField
