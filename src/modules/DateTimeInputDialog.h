#pragma once

#include "modules/ModSheetDialog.h"

#include "platform/Date.h"

#include <functional>
#include <optional>

class DateTimeBox;
class QLabel;

// The dialog in which a Date/Time cell of a module grid gets its date and time, over the main
// window: a date and time box whose parts follow the field's date kind, "Set to Now", and the
// two buttons. Times are chosen to the minute.
class DateTimeInputDialog : public ModSheetDialog
{
    Q_OBJECT
public:
    // A test's stand-in for the user, run on the built dialog in place of the modal display.
    using Driver = std::function<void(DateTimeInputDialog*)>;

    explicit DateTimeInputDialog(QWidget* mainWindow);

    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText5 = nullptr;
    DateTimeBox* DateTimeSetter = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Asks for a date over the main window, starting from `value` (now when it has none) as the
    // local clock read it at its moment; `dateKind` is the field's DateContent ("2" date and
    // time, "1" date only, anything else time only). True when cancelled; otherwise `value`
    // becomes the date chosen (seconds 0, in the local zone).
    static bool ShowDialog(std::optional<Date>& value, const QString& dateKind);

    // Shows the date in a date and time box; a year outside the box's years shows as the nearest.
    static void ShowInBox(DateTimeBox* box, const Date& date);

public Q_SLOTS:
    void reject() override;

protected:
    void PushButton1_Action();
    void Event_Open();
    bool confirmed() override;

private:
    bool Cancelled = true;
};

Q_DECLARE_METATYPE(DateTimeInputDialog::Driver)
