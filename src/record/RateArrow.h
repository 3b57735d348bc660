#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class DrawnFocus;

// The small rating arrow at the left of an item row: a black arrowhead with the rating (none
// or 1 to 10) beside it. A press opens a menu of "None" and 1 to 10; a choice sets Value and
// raises MarkChanged, also when it equals the current value. The menu opens on the current
// rating. Tab gives it the focus, and Space or Return then opens the menu below it.
class RateArrow : public QWidget
{
    Q_OBJECT
public:
    explicit RateArrow(QWidget* parent = nullptr);

    // 0 none, 1 to 10 the rating. Writing it raises nothing and does not repaint.
    qint32 Value = 0;

    // 0 at rest (14 x 10), 1 while the menu is open (10 x 14).
    qint32 Orientation() const { return mOrientation; }
    void setOrientation(qint32 value);
    // The texts of the menu entries: "None", then 1 to 10.
    QStringList RateItem() const { return mRateItem; }
    // 1 while the pointer is inside the control.
    qint32 Style() const { return mStyle; }

    // The rating's numeral stands in the room left of the arrowhead, in this font.
    static constexpr int kNumeralRoom = 9;
    static QFont NumeralFont(const QString& text);

Q_SIGNALS:
    void MarkChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Opens the menu of ratings at the global point; a choice sets Value and raises MarkChanged.
    void ShowMenu(const QPoint& at);
    // Opens it below the control, as the keyboard and assistive technology do.
    void ShowMenuBelow() { ShowMenu(mapToGlobal(QPoint(0, height()))); }

    qint32 mOrientation = 0;
    QStringList mRateItem;
    qint32 mStyle = 0;
    DrawnFocus* m_focus = nullptr;
};
