/*
 * Draws a title band with a caption, an optional help icon and a "Custom..." button, and turns
 * clicks on the two into the Action and CustomClick signals. A press sets the pressed look and
 * starts tracking; the release ends both and emits the signal only if it lands on a target. The
 * same two parts are described by Parts for accessibility and keyboard focus, whose presses emit
 * the same signals as the mouse.
 */
#include "controls/CoreDateTitleBack.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "controls/Drawing.h"
#include "controls/DrawnFocus.h"
#include "controls/RectRoundButton.h"
#include "platform/FontMap.h"
#include "support/GlobalFunctions.h"

CoreDateTitleBack::CoreDateTitleBack(QWidget* parent) : QWidget(parent)
{
    setFont(FontMap::font(QStringLiteral("System")));
    resize(width(), 24);
    // A heading named by its caption, with the help icon and the "Custom..." button as parts.
    DrawnAccessibility::Register("CoreDateTitleBack", [](QWidget* w) {
        auto* band = static_cast<CoreDateTitleBack*>(w);
        DrawnAccessibility::Description d;
        d.role = QAccessible::Heading;
        d.name = [band] { return band->Caption(); };
        d.parts = [band] { return band->Parts(false); };
        return d;
    });
    // The focus frame follows the drawn outlines, while accessibility above gets the areas that
    // take clicks.
    m_focus = new DrawnFocus(this, [this] { return Parts(true); });
}

// Lists the parts with either their drawn or their clickable rectangles. The clickable ones repeat
// the limits in inIcon and inButton, so a change to either must be made in both.
QList<DrawnAccessibility::Part> CoreDateTitleBack::Parts(bool drawn)
{
    const int w = width();
    const int t = DrawTopLine ? 1 : 0;
    QList<DrawnAccessibility::Part> parts;
    if (ShowIcon) {
        DrawnAccessibility::Part help;
        help.name = QStringLiteral("Help");
        help.description = Caption();
        // The icon is drawn a little left of where it takes a click (inIcon).
        help.rect = drawn ? QRect(6, t + 3, 18, 18) : QRect(QPoint(10, 4), QPoint(26, 20));
        help.press = [this] { Q_EMIT Action(); };
        parts.append(help);
    }
    DrawnAccessibility::Part custom;
    custom.name = QStringLiteral("Custom...");
    custom.description = Caption();
    // A QRect made from two points includes both corners: in a band 300 wide it covers x from 171
    // to 291, just what inButton accepts.
    custom.rect = drawn ? QRect(w - 131, t + 2, 122, 20) : QRect(QPoint(w - 129, 4), QPoint(w - 9, 22));
    custom.press = [this] { Q_EMIT CustomClick(); };
    parts.append(custom);
    return parts;
}

QColor CoreDateTitleBack::darkTinge()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Dark);
}

void CoreDateTitleBack::setCaption(const QString& caption)
{
    mCaption = caption;
    update();
}

void CoreDateTitleBack::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    DrawOnMac(g);
}

void CoreDateTitleBack::DrawOnMac(QPainter& g)
{
    const int w = width();
    const int h = height();
    int t = 0;
    if (DrawTopLine) {
        Drawing::outline(g, 0, 0, w, 1, darkTinge());
        t = 1;
    }
    const auto& edge = GlobalFunctions::BorderLeftRightColors;
    const auto& middle = GlobalFunctions::BorderMiddleColors;
    // One row for each colour, up to the band's 24; a shorter colour table ends the loop early
    // instead of being read past its end.
    for (int i = 0; i < 24 && i < edge.size() && i < middle.size(); ++i) {
        Drawing::outline(g, 0, t + i, 2, 1, edge[i]);
        Drawing::outline(g, w - 2, t + i, 2, 1, edge[i]);
        Drawing::outline(g, 1, t + i, w - 2, 1, middle[i]);
    }
    if (ShowIcon) {
        const QPixmap icon =
            Drawing::picture(PressedDown ? QStringLiteral("help_small_pressed.png") : QStringLiteral("help_small.png"));
        if (!icon.isNull())
            g.drawPixmap(7, t + 4, icon);
    }
    const auto& fontColors = GlobalFunctions::MacTitleFontColors;
    // The caption is drawn twice, first one pixel lower in the first colour and then in the second
    // colour on top, so both colours must be there.
    if (!mCaption.isEmpty() && fontColors.size() >= 2) {
        QFont f = g.font();
        f.setBold(true);
        g.setFont(f);
        const int a = QFontMetrics(f).ascent();
        const int x = ShowIcon ? 30 : 7;
        g.setPen(fontColors[0]);
        g.drawText(x, t + 5 + a, mCaption);
        g.setPen(fontColors[1]);
        g.drawText(x, t + 4 + a, mCaption);
    }
    Drawing::outline(g, 0, h - 1, w, 1, darkTinge());
    // The button and the focus frame come after the background rows, which would otherwise paint
    // over them.
    RectRoundButton::Draw(g, w, t, CustomPressed);
    m_focus->PaintFrame(g);
}

bool CoreDateTitleBack::inIcon(int x, int y) const
{
    return x >= 10 && x <= 26 && y >= 4 && y <= 20;
}

bool CoreDateTitleBack::inButton(int x, int y) const
{
    const int w = width();
    return x > w - 130 && x <= w - 9 && y >= 4 && y <= 22;
}

void CoreDateTitleBack::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (inIcon(p.x(), p.y())) {
        PressedDown = true;
        update();
    } else if (inButton(p.x(), p.y())) {
        CustomPressed = true;
        update(width() - 130, 3, 120, 18);
    } else {
        // A press elsewhere is passed on, and with tracking off its release is passed on as well.
        m_tracking = false;
        event->ignore();
        return;
    }
    m_tracking = true;
    event->accept();
}

void CoreDateTitleBack::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking) {
        event->ignore();
        return;
    }
    // Both pressed looks are cleared wherever the release falls, so dragging off a target and
    // letting go outside cancels the click.
    m_tracking = false;
    const QPoint p = event->position().toPoint();
    PressedDown = false;
    update();
    if (inIcon(p.x(), p.y()))
        Q_EMIT Action();
    CustomPressed = false;
    update(width() - 130, 3, 120, 18);
    if (inButton(p.x(), p.y()))
        Q_EMIT CustomClick();
}
