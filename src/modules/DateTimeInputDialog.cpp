/*
 * Asks the user for a date and time and hands the choice back through the caller's optional value.
 * ShowDialog() turns that value to local clock time, puts it in the box through ShowInBox(), runs
 * the dialog modally and reads the box back only if Cancelled ended up false. "Set to Now" also
 * goes through ShowInBox(), so both ways of filling the box keep to its range of years.
 */
#include "modules/DateTimeInputDialog.h"

#include "controls/DateTimeBox.h"
#include "modules/ModShared.h"
#include "support/AppShared.h"

#include <QLabel>
#include <QPushButton>

DateTimeInputDialog::DateTimeInputDialog(QWidget* mainWindow) : ModSheetDialog(mainWindow)
{
    setObjectName(QStringLiteral("DateTimeInputDialog"));
    setWindowTitle(QStringLiteral("Input Module Name"));
    resize(425, 127);
    setMinimumSize(64, 64);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    StaticText2 = control<QLabel>(this, "StaticText2", QStringLiteral("Month"), {20, 14, 73, 20});
    StaticText3 = control<QLabel>(this, "StaticText3", QStringLiteral("Day"), {138, 14, 55, 20});
    StaticText1 = control<QLabel>(this, "StaticText1", QStringLiteral("Year"), {201, 14, 67, 20});
    StaticText4 = control<QLabel>(this, "StaticText4", QStringLiteral("Hour"), {283, 14, 55, 20});
    StaticText5 = control<QLabel>(this, "StaticText5", QStringLiteral("Minute"), {349, 14, 55, 20});
    DateTimeSetter = new DateTimeBox(this);
    DateTimeSetter->setObjectName(QStringLiteral("DateTimeSetter"));
    DateTimeSetter->setGeometry(20, 39, 385, 22);
    // ShowInBox() reads these two limits from the box, so they must be set before a date is first
    // shown.
    DateTimeSetter->YearStart = 1970;
    DateTimeSetter->YearEnd = 2069;
    DateTimeSetter->setMode(0);
    PushButton1 = pushButton(this, "PushButton1", QStringLiteral("Set to Now"), {20, 86, 100, 20});
    OKButton = pushButton(this, "OKButton", QStringLiteral("OK"), {226, 87, 80, 20});
    CancelButton = pushButton(this, "CancelButton", QStringLiteral("Cancel"), {318, 87, 80, 20});

    connect(PushButton1, &QPushButton::clicked, this, &DateTimeInputDialog::PushButton1_Action);
    Event_Open();
}

void DateTimeInputDialog::Event_Open()
{
    // Needs both buttons to exist, hence the call at the end of the constructor.
    setUpButtons(OKButton, CancelButton, QStringLiteral("Cancel"), QStringLiteral("OK"), true);
}

bool DateTimeInputDialog::confirmed()
{
    // Cancelled starts as true and is cleared only here, so a dialog closed in another way counts
    // as cancelled.
    Cancelled = false;
    return true;
}

void DateTimeInputDialog::reject()
{
    Cancelled = true;
    QDialog::reject();
}

void DateTimeInputDialog::PushButton1_Action()
{
    ShowInBox(DateTimeSetter, Date());
}

void DateTimeInputDialog::ShowInBox(DateTimeBox* box, const Date& date)
{
    Date shown = date;
    // With the box's range of 1970 to 2069, a year of 1965 shows as 1970 and 2100 as 2069.
    if (shown.Year() < box->YearStart || shown.Year() > box->YearEnd)
        shown.setYear(qBound(box->YearStart, shown.Year(), box->YearEnd));
    box->setDate(shown);
}

bool DateTimeInputDialog::ShowDialog(std::optional<Date>& value, const QString& dateKind)
{
    // The caller's value is filled and shifted in place before the dialog opens, so after a cancel
    // it may differ from what was passed in.
    if (!value)
        value = Date();
    // The date's clock is moved to what the local clock read at its moment (in summer or winter
    // time, in a zone of half hours too); its offset stays.
    const double localClock = value->InLocalZone().TotalSeconds();
    // For example, 12:00 at offset 0 becomes 17:30 in a zone at +5:30, still with offset 0.
    if (localClock != value->TotalSeconds())
        value->setTotalSeconds(localClock);

    DateTimeInputDialog dialog(AppShared::MainWindow.data());
    ShowInBox(dialog.DateTimeSetter, *value);
    dialog.DateTimeSetter->setMode(ModShared::DateKind(dateKind));
    // Raised only while the dialog is up; showModally() returns once it has closed, so Cancelled
    // is final below.
    AppShared::ActiveChangeException = true;
    dialog.showModally(&dialog);
    AppShared::ActiveChangeException = false;
    if (!dialog.Cancelled)
        value = dialog.DateTimeSetter->Date();
    return dialog.Cancelled;
}
