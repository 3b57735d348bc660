#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <optional>

#include "platform/Date.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

// The month calendar that picks one date, shown as a sheet on another window. One window
// serves one request: create it, call GetDateR, drop it.
class Window_calendar : public QDialog
{
    Q_OBJECT
public:
    explicit Window_calendar(QWidget* parent = nullptr);
    ~Window_calendar() override;

    // Shows the calendar on `parent` at the month of `date` and returns, once it has closed,
    // the chosen day (with the time of day of `date`), the current moment after "Today", or
    // the given moment after "Cancel" or a close from outside.
    Date GetDateR(const Date& date, QWidget* parent);

    bool IsTodayClicked = false;
    std::optional<Date> whichDate;

    QComboBox* PopupMonth = nullptr;
    QComboBox* PopupYear = nullptr;
    QList<QLabel*> StaticText1;
    QList<QToolButton*> BevelButton1;
    QPushButton* PushButton4 = nullptr; // "Cancel"
    QPushButton* PushButton2 = nullptr; // "<"
    QPushButton* PushButton3 = nullptr; // "Today"
    QPushButton* PushButton1 = nullptr; // ">"

    static constexpr int kFirstYear = 1970;
    static constexpr int kLastYear = 2059;

public Q_SLOTS:
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void update();
    void BevelButton1_Action(int index);
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void PopupMonth_Change();
    void PopupYear_Change();
    void PushButton4_Action();
    void Window_Activate();
    void Window_Deactivate();
    void Window_Open();
    void closeWithChoice();

    std::optional<Date> InitDate;
    QPointer<QWidget> WinAttachedTo;
    bool m_choiceMade = false;
};
