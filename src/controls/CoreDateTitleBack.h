#pragma once

#include <QWidget>

#include "controls/DrawnAccessibility.h"

class DrawnFocus;

// The grey title bar over each group of the record page: a 24-row gradient band, an optional
// help icon, a bold caption and the rounded "Custom..." button at the right end. A click on the
// icon raises Action, a click on the button CustomClick. Tab reaches the icon and the button in
// turn, and Space or Return acts on the one that has the focus as its click does.
class CoreDateTitleBack : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool DrawTopLine MEMBER DrawTopLine)
    Q_PROPERTY(bool ShowIcon MEMBER ShowIcon)
public:
    explicit CoreDateTitleBack(QWidget* parent = nullptr);

    QString Caption() const { return mCaption; }
    void setCaption(const QString& caption);

    bool DrawTopLine = false;
    bool ShowIcon = false;

    // Whether a press is held on the help icon or on the button (for tests and drawing).
    bool isIconPressed() const { return PressedDown; }
    bool isCustomPressed() const { return CustomPressed; }

    // The platform's dark-tinge colour of the two dark lines.
    static QColor darkTinge();

Q_SIGNALS:
    void Action();
    void CustomClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DrawOnMac(QPainter& g);
    bool inIcon(int x, int y) const;
    bool inButton(int x, int y) const;
    // The help icon (when shown) and the button with their actions: where a click takes them,
    // or with `drawn` where they are drawn.
    QList<DrawnAccessibility::Part> Parts(bool drawn);

    bool CustomPressed = false;
    QString mCaption;
    bool PressedDown = false;
    bool m_tracking = false;
    DrawnFocus* m_focus = nullptr;
};
