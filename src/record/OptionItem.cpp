/*
 * Keeps a check box and its rating arrow consistent and passes the result on to the shown day.
 * Both controls report to a handler here, which first adjusts the other control and then, unless
 * NotUpdate is set, marks the day edited and stores both states through UpdateNow. Code that fills
 * the row from stored data should set NotUpdate first, because setChecked runs the same handler as
 * a click.
 */
#include "record/OptionItem.h"

#include "app/Window_main.h"
#include "platform/FontMap.h"
#include "platform/LiteralCaption.h"
#include "record/CoreDataShared.h"
#include "record/RateArrow.h"

#include <QCheckBox>

OptionItem::OptionItem(QWidget* parent) : QWidget(parent)
{
    resize(155, 18);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    hide();

    ArrowItem = new RateArrow(this);
    ArrowItem->setObjectName(QStringLiteral("ArrowItem"));
    ArrowItem->setGeometry(0, 4, 14, 10);

    CheckItem = new QCheckBox(this);
    CheckItem->setObjectName(QStringLiteral("CheckItem"));
    CheckItem->setGeometry(18, 1, 137, 16);
    QFont font = FontMap::font(QStringLiteral("System"));
    font.setPixelSize(9);
    CheckItem->setFont(font);

    connect(CheckItem, &QCheckBox::toggled, this, &OptionItem::CheckItem_Action);
    connect(ArrowItem, &RateArrow::MarkChanged, this, &OptionItem::ArrowItem_MarkChanged);

    setValue(0);
    setChecked(false);
    Type = -1;
    ID = -1;
}

bool OptionItem::ArrowVisible() const
{
    // isHidden is asked because isVisible would also be false while the row itself is hidden.
    return !ArrowItem->isHidden();
}

void OptionItem::setArrowVisible(bool visible)
{
    ArrowItem->setVisible(visible);
}

QString OptionItem::Caption() const
{
    return mCaption;
}

void OptionItem::setCaption(const QString& caption)
{
    mCaption = caption;
    CheckItem->setText(LiteralCaption(caption));
    CheckItem->setToolTip(caption);
    ArrowItem->setAccessibleName(QStringLiteral("Rating of ") + caption);
}

bool OptionItem::Checked() const
{
    return CheckItem->isChecked();
}

void OptionItem::setChecked(bool checked)
{
    CheckItem->setChecked(checked);
}

qint32 OptionItem::Value() const
{
    return ArrowItem->Value;
}

void OptionItem::setValue(qint32 value)
{
    if (value < 0 || value > 10)
        return;
    ArrowItem->Value = value;
    ArrowItem->repaint();
}

void OptionItem::CheckItem_Action()
{
    if (!CheckItem->isChecked()) {
        // Unchecking an item always removes its rating.
        const bool remembered = NotUpdate;
        NotUpdate = true;
        ArrowItem->Value = 0;
        ArrowItem->repaint();
        // Put back rather than cleared, so a caller that had set it stays in silent mode.
        NotUpdate = remembered;
    }
    if (!NotUpdate) {
        markEdited();
        UpdateNow();
    }
}

void OptionItem::ArrowItem_MarkChanged()
{
    // Rating an unchecked item 4 ticks the box, whose handler already stores checked and 4; the
    // lines below store the same again. A rating of 0 leaves the tick alone.
    if (ArrowItem->Value != 0 && !CheckItem->isChecked())
        CheckItem->setChecked(true);
    if (!NotUpdate) {
        markEdited();
        UpdateNow();
    }
}

void OptionItem::markEdited()
{
    if (Window_main* main = Window_main::instance())
        main->IsChange = true;
}

void OptionItem::UpdateNow()
{
    // With no value for this Type and ID, nothing is stored.
    if (RecordDataItem* value = CoreDataShared::ValueOf(Type, ID)) {
        value->HasChecked = CheckItem->isChecked();
        value->Mark = ArrowItem->Value;
    }
}
