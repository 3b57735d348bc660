/*
 * Draws a small arrowhead with a rating beside it and lets the user change that rating from a
 * menu. Mouse, keyboard and assistive technology all end in ShowMenu, which turns the control
 * upright, runs the menu, turns the control back and then judges the answer. Value links the
 * parts: the numeral, the accessible value and the menu's current entry are all read from it.
 */
#include "record/RateArrow.h"

#include "controls/ChoiceMenu.h"
#include "controls/DrawnAccessibility.h"
#include "controls/DrawnFocus.h"
#include "platform/Dialogs.h"
#include "platform/FontMap.h"
#include "support/ThemeColors.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

namespace {

// The menu's entries, one list that every arrow shares.
const QStringList& rateItems()
{
    static const QStringList items = [] {
        QStringList list{QStringLiteral("None")};
        // Entry i holds the text of i, with "None" at 0, so an index into the list is also the
        // rating.
        for (int i = 1; i <= 10; ++i)
            list.append(QString::number(i));
        return list;
    }();
    return items;
}

} // namespace

RateArrow::RateArrow(QWidget* parent) : QWidget(parent), mRateItem(rateItems())
{
    resize(14, 10);
    Value = 0;
    // A menu button whose value is the rating; its row names it (OptionItem).
    DrawnAccessibility::Register("RateArrow", [](QWidget* w) {
        // The cast is unchecked, so w must be a RateArrow. The closures read Value when called,
        // not now.
        auto* arrow = static_cast<RateArrow*>(w);
        DrawnAccessibility::Description d;
        d.role = QAccessible::ButtonMenu;
        d.name = [] { return QStringLiteral("Rating"); };
        d.value = [arrow] { return arrow->mRateItem.value(arrow->Value); };
        d.press = [arrow] { arrow->ShowMenuBelow(); };
        return d;
    });
    m_focus = new DrawnFocus(this, [this] {
        DrawnAccessibility::Part whole;
        whole.rect = rect();
        whole.press = [this] { ShowMenuBelow(); };
        return QList<DrawnAccessibility::Part>{whole};
    });
}

void RateArrow::setOrientation(qint32 value)
{
    mOrientation = value;
    if (value == 0)
        resize(14, 10);
    else
        resize(10, 14);
    repaint();
}

void RateArrow::mousePressEvent(QMouseEvent* event)
{
    ShowMenu(event->globalPosition().toPoint());
}

void RateArrow::ShowMenu(const QPoint& at)
{
    // ShowMenuBelow worked out its point before this turn, so it lies at the height at rest, 10,
    // not at 14.
    setOrientation(1);

    Dialogs::Shown record;
    record.kind = QStringLiteral("popup-menu");
    record.title = QStringLiteral("RateArrow");
    record.buttons = mRateItem;
    record.message = mRateItem.value(Value);
    // The answer of a test is the chosen entry's index or text; anything else dismisses.
    const QVariant answer =
        Dialogs::custom(record, [this, at]() -> QVariant { return ChoiceMenu::exec(this, mRateItem, Value, at); });
    setOrientation(0);

    QString chosen;
    // An index must lie in the list and a text must be one of its entries; -1, for example, leaves
    // chosen empty and Value unchanged.
    if (answer.metaType() == QMetaType::fromType<int>() && answer.toInt() >= 0 && answer.toInt() < mRateItem.size())
        chosen = mRateItem.at(answer.toInt());
    else if (answer.metaType() == QMetaType::fromType<QString>() && mRateItem.contains(answer.toString()))
        chosen = answer.toString();
    if (chosen.isEmpty())
        return;
    Value = chosen.toInt(); // "None" reads as 0
    repaint();
    Q_EMIT MarkChanged();
}

void RateArrow::enterEvent(QEnterEvent*)
{
    mStyle = 1;
    update();
}

void RateArrow::leaveEvent(QEvent*)
{
    mStyle = 0;
    update();
}

QFont RateArrow::NumeralFont(const QString& text)
{
    QFont font = FontMap::font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    // One wider than the room (10) is drawn narrower, rather than cut off at the left edge.
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    // With a room of 9, an advance of 10 gives int(900 / 10) = 90 percent of the width.
    if (advance > kNumeralRoom)
        font.setStretch(int(100 * kNumeralRoom / advance));
    return font;
}

void RateArrow::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(Qt::NoPen);
    const QColor ink = ThemeColors::Text(Qt::black, palette());
    g.setBrush(ink);
    if (mOrientation != 0) {
        // While the menu is open the control stands upright: the arrowhead points down.
        g.drawPolygon(QPolygonF({QPointF(0, 4), QPointF(10, 4), QPointF(5, 9)}));
    } else {
        g.drawPolygon(QPolygonF({QPointF(9, 0), QPointF(14, 5), QPointF(9, 9)}));
        if (Value != 0) {
            const QString text = QString::number(Value);
            const QFont font = NumeralFont(text);
            g.setFont(font);
            g.setPen(ink);
            // A numeral 5 wide gives q = (9 - 5) / 2 = 2 and starts at x = 1; a "10" that fills
            // the room gives q = 0, and its -2 is raised to 0.
            const int q = (kNumeralRoom - int(QFontMetricsF(font).horizontalAdvance(text))) / 2;
            g.drawText(QPointF(qMax(0, Value == 10 ? q - 2 : q - 1), 8), text); // never left of the edge
        }
    }
    m_focus->PaintFrame(g);
}
