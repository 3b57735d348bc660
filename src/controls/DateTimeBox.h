#pragma once

#include <QWidget>

#include "platform/Date.h"

class QComboBox;
class QLabel;

// Shows and edits a date and a time to the minute through five pop-up menus (month, day,
// year, hour, minute), keeping the day menu consistent with the month and year. Change is
// raised when the user changes any of them, never when the owner writes Date.
class DateTimeBox : public QWidget
{
    Q_OBJECT
public:
    explicit DateTimeBox(QWidget* parent = nullptr);

    // A new date built from the menus, seconds 0.
    ::Date Date() const;
    // Shows `d` in the menus without raising Change.
    void setDate(const ::Date& d);
    // 0 time only, 1 date only, any other value both; cannot be read back.
    void setMode(int v);

    int YearEnd = 2069;
    int YearStart = 1970;

    QComboBox* PpmMonth = nullptr;
    QComboBox* PpmDay = nullptr;
    QComboBox* PpmYear = nullptr;
    QComboBox* PpmHour = nullptr;
    QLabel* StaticText1 = nullptr;
    QComboBox* PpmMinute = nullptr;

    // Runs the box's open handling; called by itself when first shown.
    void open();

Q_SIGNALS:
    void Change();
    void Open();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetDay();
    void PpmMonth_Change();
    void PpmYear_Change();
    void PpmOther_Change();

    bool InnerChanged = false;
    bool m_opened = false;
};
