/*
 * Lays out a row of five tool buttons for moving through dates and passes their clicks on as
 * signals. It holds no date of its own: the owner reacts to GoBack, GoNext, GoToday and SelectDate
 * and writes the text to show through setDateCaption. The order of the buttons is fixed at
 * construction by the mirrored flag, and later changes of width go to the anchors.
 */
#include "controls/FromDateControlsWin.h"

#include <QToolButton>

#include "controls/SubBarPictures.h"
#include "controls/SubToolbar.h"

namespace {

QToolButton* bevelButton(QWidget* parent, const QString& caption, const QString& picture)
{
    auto* b = new QToolButton(parent);
    // A picture takes precedence and the caption is then not used, so a button shows one or the
    // other.
    if (!picture.isEmpty()) {
        b->setIcon(QIcon(SubBarPictures::Picture(picture)));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    b->setFont(SubToolbar::BarFont(10));
    // Keeps the focus where it is when a button is clicked; Tab does not stop here either.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

FromDateControlsWin::FromDateControlsWin(QWidget* parent) : FromDateControlsWin(false, parent) {}

FromDateControlsWin::FromDateControlsWin(bool mirrored, QWidget* parent) : QWidget(parent)
{
    resize(382, 30);
    BbnBack = bevelButton(this, QString(), QStringLiteral("LeftArrow"));
    // The text stands only until the owner sets the date caption.
    BbnCalendar = bevelButton(this, QStringLiteral("Untitled"), QString());
    QFont bold = BbnCalendar->font();
    bold.setBold(true);
    BbnCalendar->setFont(bold);
    BbnNext = bevelButton(this, QString(), QStringLiteral("RightArrow"));
    BbnCal = bevelButton(this, QStringLiteral("Calendar"), QString());
    BbnToday = bevelButton(this, QStringLiteral("Today"), QString());

    // The rectangles of both layouts fit the width of 382 set above: unmirrored, the last button
    // ends at 322 + 60 = 382. Mirroring moves the Calendar and Today buttons to the left end,
    // while back, date and next keep their order.
    const auto anchor = mirrored ? SubBarAnchors::Right : SubBarAnchors::Left;
    if (mirrored) {
        m_anchors.place(this, BbnToday, QRect(6, 2, 60, 26), anchor);
        m_anchors.place(this, BbnCal, QRect(66, 2, 60, 26), anchor);
        m_anchors.place(this, BbnBack, QRect(134, 2, 20, 26), anchor);
        m_anchors.place(this, BbnCalendar, QRect(158, 2, 190, 26), anchor);
        m_anchors.place(this, BbnNext, QRect(352, 2, 20, 26), anchor);
    } else {
        m_anchors.place(this, BbnBack, QRect(10, 2, 20, 26), anchor);
        m_anchors.place(this, BbnCalendar, QRect(34, 2, 190, 26), anchor);
        m_anchors.place(this, BbnNext, QRect(228, 2, 20, 26), anchor);
        m_anchors.place(this, BbnCal, QRect(261, 2, 60, 26), anchor);
        m_anchors.place(this, BbnToday, QRect(322, 2, 60, 26), anchor);
    }

    connect(BbnBack, &QToolButton::clicked, this, &FromDateControlsWin::BbnBack_Action);
    connect(BbnCalendar, &QToolButton::clicked, this, &FromDateControlsWin::BbnCalendar_Action);
    connect(BbnNext, &QToolButton::clicked, this, &FromDateControlsWin::BbnNext_Action);
    connect(BbnCal, &QToolButton::clicked, this, &FromDateControlsWin::BbnCal_Action);
    connect(BbnToday, &QToolButton::clicked, this, &FromDateControlsWin::BbnToday_Action);
}

QString FromDateControlsWin::DateCaption() const
{
    // The button's text is the only place where the caption is stored.
    return BbnCalendar->text();
}

void FromDateControlsWin::setDateCaption(const QString& caption)
{
    BbnCalendar->setText(caption);
}

void FromDateControlsWin::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Uses the width the widget has after the resize, so the buttons are placed again each time it
    // changes.
    m_anchors.follow(width());
}

void FromDateControlsWin::BbnBack_Action()
{
    Q_EMIT GoBack();
}

void FromDateControlsWin::BbnCalendar_Action()
{
    Q_EMIT SelectDate();
}

void FromDateControlsWin::BbnNext_Action()
{
    Q_EMIT GoNext();
}

void FromDateControlsWin::BbnCal_Action()
{
    // The Calendar button raises the same signal as a click on the date, so the owner cannot tell
    // them apart by it.
    Q_EMIT SelectDate();
}

void FromDateControlsWin::BbnToday_Action()
{
    Q_EMIT GoToday();
}
