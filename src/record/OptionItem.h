#pragma once

#include <QWidget>

class QCheckBox;
class RateArrow;

// One item row of a group on the record page: a check box with the item's caption and, at its
// left, the rating arrow. What the user changes goes straight into the shown day's value of
// the item (CoreDataShared) and marks the main window's day as edited; while NotUpdate is set
// the row changes only itself.
class OptionItem : public QWidget
{
    Q_OBJECT
public:
    explicit OptionItem(QWidget* parent = nullptr);

    RateArrow* ArrowItem = nullptr;
    QCheckBox* CheckItem = nullptr;

    qint32 ID = -1; // the item shown; -1 for none
    bool NotUpdate = false;
    qint32 Type = -1; // 0 stay-well strategies, 1 triggers, 2 symptoms

    bool ArrowVisible() const;
    void setArrowVisible(bool visible);
    QString Caption() const;
    void setCaption(const QString& caption);
    bool Checked() const;
    // A change runs the check box's action, as a click does.
    void setChecked(bool checked);
    qint32 Value() const;
    // Shows the rating; a number outside 0 to 10 is ignored. Raises nothing.
    void setValue(qint32 value);

private:
    QString mCaption;

    void CheckItem_Action();
    void ArrowItem_MarkChanged();
    void UpdateNow();
    void markEdited();
};
