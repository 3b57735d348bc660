#include "modules/DateTimeInputDialog.h"

#include "controls/DateTimeBox.h"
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

    const auto label = [this](const char* name, const QString& text, const QRect& geometry) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(geometry);
        return l;
    };
    StaticText2 = label("StaticText2", QStringLiteral("Month"), {20, 14, 73, 20});
    StaticText3 = label("StaticText3", QStringLiteral("Day"), {138, 14, 55, 20});
    StaticText1 = label("StaticText1", QStringLiteral("Year"), {201, 14, 67, 20});
    StaticText4 = label("StaticText4", QStringLiteral("Hour"), {283, 14, 55, 20});
    StaticText5 = label("StaticText5", QStringLiteral("Minute"), {349, 14, 55, 20});
    DateTimeSetter = new DateTimeBox(this);
    DateTimeSetter->setObjectName(QStringLiteral("DateTimeSetter"));
    DateTimeSetter->setGeometry(20, 39, 385, 22);
    DateTimeSetter->YearStart = 1970;
    DateTimeSetter->YearEnd = 2069;
    DateTimeSetter->setMode(0);
    PushButton1 = pushButton(QStringLiteral("PushButton1"), QStringLiteral("Set to Now"), {20, 86, 100, 20});
    OKButton = pushButton(QStringLiteral("OKButton"), QStringLiteral("OK"), {226, 87, 80, 20});
    CancelButton = pushButton(QStringLiteral("CancelButton"), QStringLiteral("Cancel"), {318, 87, 80, 20});

    connect(OKButton, &QPushButton::clicked, this, &DateTimeInputDialog::OKButton_Action);
    connect(CancelButton, &QPushButton::clicked, this, &DateTimeInputDialog::CancelButton_Action);
    connect(PushButton1, &QPushButton::clicked, this, &DateTimeInputDialog::PushButton1_Action);
    Event_Open();
}

void DateTimeInputDialog::Event_Open()
{
    tradeCaptions(OKButton, CancelButton, QStringLiteral("Cancel"), QStringLiteral("OK"), true);
}

void DateTimeInputDialog::OKButton_Action()
{
    buttonAction(OKButton);
}

void DateTimeInputDialog::CancelButton_Action()
{
    buttonAction(CancelButton);
}

void DateTimeInputDialog::buttonAction(const QPushButton* pressed)
{
    if (!reads(pressed, QStringLiteral("OK"))) {
        reject();
        return;
    }
    Cancelled = false;
    accept();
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
    if (shown.Year() < box->YearStart || shown.Year() > box->YearEnd)
        shown.setYear(qBound(box->YearStart, shown.Year(), box->YearEnd));
    box->setDate(shown);
}

bool DateTimeInputDialog::ShowDialog(std::optional<Date>& value, const QString& dateKind)
{
    if (!value)
        value = Date();
    // The stored moment as a clock of the current zone reads it, moved by whole hours.
    const int difference = int(Date::localGMTOffset() - value->GMTOffset());
    if (difference != 0)
        value->setTotalSeconds(value->TotalSeconds() + difference * 3600.0);

    DateTimeInputDialog dialog(AppShared::MainWindow.data());
    ShowInBox(dialog.DateTimeSetter, *value);
    dialog.DateTimeSetter->setMode(dateKind == QLatin1String("2") ? 2 : dateKind == QLatin1String("1") ? 1 : 0);
    AppShared::ActiveChangeException = true;
    dialog.showModally(&dialog);
    AppShared::ActiveChangeException = false;
    if (!dialog.Cancelled)
        value = dialog.DateTimeSetter->Date();
    return dialog.Cancelled;
}
