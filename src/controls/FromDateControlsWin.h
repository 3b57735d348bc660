#pragma once

#include <QWidget>

#include "controls/SubBarAnchors.h"

class QToolButton;

// Control-based from-date navigation: back, date caption, next, Calendar and Today.
class FromDateControlsWin : public QWidget
{
    Q_OBJECT
public:
    explicit FromDateControlsWin(QWidget* parent = nullptr);

    QString DateCaption() const;
    void setDateCaption(const QString& caption);

    QToolButton* BbnBack = nullptr;
    QToolButton* BbnCalendar = nullptr;
    QToolButton* BbnNext = nullptr;
    QToolButton* BbnCal = nullptr;
    QToolButton* BbnToday = nullptr;

Q_SIGNALS:
    void GoBack();
    void GoNext();
    void GoToday();
    void SelectDate();

protected:
    // The to-date panel lays the same buttons out mirrored and anchored right.
    FromDateControlsWin(bool mirrored, QWidget* parent);
    void resizeEvent(QResizeEvent* event) override;

private:
    void BbnBack_Action();
    void BbnCalendar_Action();
    void BbnNext_Action();
    void BbnCal_Action();
    void BbnToday_Action();

    SubBarAnchors m_anchors;
};
