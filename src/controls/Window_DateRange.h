#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "platform/Date.h"

class OKCancelControl;
class QLabel;
class QPushButton;

// The modal dialog in which the user confirms or changes a range of two days before the main
// window removes, prints or exports it; optionally it offers to remove the sample days.
class Window_DateRange : public QDialog
{
    Q_OBJECT
public:
    // A test's stand-in for the user: run on the built and configured dialog in place of the
    // modal display (answer Dialogs::custom with QVariant::fromValue(Driver{…})). A bool answer
    // presses the action button (true) or the cancel button (false).
    using Driver = std::function<void(Window_DateRange*)>;

    explicit Window_DateRange(QWidget* parent = nullptr);

    // Shows the dialog for the days `start` and `end` (the main window's shown day where one
    // is absent). True when the user confirmed: both variables then hold the dialog's days.
    // Otherwise false, and both are left as they were; a diary that cannot be opened is told as
    // the dialog is built, and the dialog is not shown.
    static bool ShowDialog(std::optional<Date>& start, std::optional<Date>& end, bool showDemoButton,
                           const QString& actionText, const QString& title, const QString& note,
                           QWidget* parent = nullptr);

    QLabel* SttNote = nullptr;
    QLabel* SttStartDate = nullptr;
    QLabel* SttEndDate = nullptr;
    QPushButton* PbnCalFrom = nullptr;
    QLabel* StaticText2 = nullptr;
    QPushButton* PbnCalTo = nullptr;
    QPushButton* PtnRemoveDemo = nullptr;
    OKCancelControl* OKCancelButtons = nullptr;

    Date startDate() const { return StartDate; }
    Date endDate() const { return EndDate; }

protected:
    void changeEvent(QEvent* event) override;

    Date StartDate;
    Date EndDate;

private:
    bool run(std::optional<Date>& start, std::optional<Date>& end, bool showDemoButton, const QString& actionText,
             const QString& title, const QString& note, QWidget* parent);
    void PbnCalFrom_Action();
    void PbnCalTo_Action();
    void PickDate(Date& date, QLabel* shown);
    void PtnRemoveDemo_Open();
    void PtnRemoveDemo_Action();
    void OKCancelButtons_OKAction();
    void OKCancelButtons_CancelAction();
    void Window_Activate();
    void Window_Deactivate();

    bool IsOK = false;
    bool m_diaryUnread = false;
};

Q_DECLARE_METATYPE(Window_DateRange::Driver)
