/*
 * Keeps five menus in step and turns them into a date and back. The constructor fills the month,
 * hour and minute menus; open() fills the years once, on the first show or the first setDate, and
 * SetDay refills the days whenever the month or year changes. Each menu's change runs a handler
 * that raises Change unless InnerChanged is set, which setDate does while it writes. An index of
 * -1 means nothing is chosen in a menu, and Date() reports it as 0.
 */
#include "controls/DateTimeBox.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include "platform/Dialogs.h"
#include "platform/FontMap.h"

DateTimeBox::DateTimeBox(QWidget* parent) : QWidget(parent)
{
    resize(382, 20);
    setFocusPolicy(Qt::NoFocus);
    const QFont system = FontMap::font(QStringLiteral("System"));
    const auto popup = [&](const char* name, int left, int width) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setGeometry(left, 0, width, 20);
        c->setFont(system);
        return c;
    };
    PpmMonth = popup("PpmMonth", 0, 110);
    PpmMonth->addItems({QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                        QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"), QStringLiteral("July"),
                        QStringLiteral("August"), QStringLiteral("September"), QStringLiteral("October"),
                        QStringLiteral("November"), QStringLiteral("December")});
    // Qt selects the first item added to an empty combo box, so the month is cleared again to
    // start with no choice.
    PpmMonth->setCurrentIndex(-1);
    PpmDay = popup("PpmDay", 116, 55);
    PpmYear = popup("PpmYear", 177, 75);
    PpmHour = popup("PpmHour", 262, 55);
    // The items run from 00 without gaps, so an item's index is the hour itself; setDate relies on
    // this, here and for the minutes.
    for (int h = 0; h < 24; ++h)
        PpmHour->addItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    PpmHour->setCurrentIndex(0);
    StaticText1 = new QLabel(QStringLiteral(":"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(318, 0, 10, 20);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setFont(system);
    PpmMinute = popup("PpmMinute", 327, 55);
    for (int m = 0; m < 60; ++m)
        PpmMinute->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    PpmMinute->setCurrentIndex(0);

    setTabOrder(PpmMonth, PpmDay);
    setTabOrder(PpmDay, PpmYear);
    setTabOrder(PpmYear, PpmHour);
    setTabOrder(PpmHour, PpmMinute);

    // Connected only after the menus have been filled, so building the box runs no handler and
    // raises no Change.
    connect(PpmMonth, &QComboBox::currentIndexChanged, this, &DateTimeBox::PpmMonth_Change);
    connect(PpmYear, &QComboBox::currentIndexChanged, this, &DateTimeBox::PpmYear_Change);
    connect(PpmDay, &QComboBox::currentIndexChanged, this, &DateTimeBox::PpmOther_Change);
    connect(PpmHour, &QComboBox::currentIndexChanged, this, &DateTimeBox::PpmOther_Change);
    connect(PpmMinute, &QComboBox::currentIndexChanged, this, &DateTimeBox::PpmOther_Change);
}

void DateTimeBox::showEvent(QShowEvent* event)
{
    // A widget is shown many times, but a second run of open() would append the same years again;
    // m_opened keeps it to the first.
    if (!m_opened)
        open();
    QWidget::showEvent(event);
}

void DateTimeBox::open()
{
    // Set before Open is raised, so that a handler which calls setDate does not start open() a
    // second time. The years are read after the signal, so a directly connected handler can still
    // set YearStart and YearEnd.
    m_opened = true;
    Q_EMIT Open();
    if (YearStart < YearEnd) {
        // Filling the list is not a choice: no year is selected afterwards.
        const QSignalBlocker quiet(PpmYear);
        for (int year = YearStart; year <= YearEnd; ++year)
            PpmYear->addItem(QString::number(year));
        PpmYear->setCurrentIndex(-1);
    } else {
        Dialogs::message(QStringLiteral("An internal error occurred. (DateTimeBox.Open)."), QString(), this);
    }
}

void DateTimeBox::SetDay()
{
    // Taken before the refill, which clears the selection. With no year chosen the year counts as
    // 0, and since 0 % 4 is 0 February then offers 29 days.
    const int remembered = PpmDay->currentIndex();
    const int year = PpmYear->currentIndex() >= 0 ? PpmYear->currentText().toInt() : 0;
    int days;
    switch (PpmMonth->currentIndex()) {
    case 0:
    case 2:
    case 4:
    case 6:
    case 7:
    case 9:
    case 11:
        days = 31;
        break;
    case 3:
    case 5:
    case 8:
    case 10:
        days = 30;
        break;
    default:
        // Reached for February and also while no month is chosen. The plain division by four
        // matches the calendar from 1901 to 2099, 2000 included, which covers the default range of
        // years.
        days = year % 4 == 0 ? 29 : 28;
    }
    {
        // Filling the menu selects nothing (Qt would select the first item by itself).
        const QSignalBlocker quiet(PpmDay);
        PpmDay->clear();
        for (int d = 1; d <= days; ++d)
            PpmDay->addItem(QString::number(d));
        PpmDay->setCurrentIndex(-1);
    }
    // A menu without a chosen day keeps none. Asking Qt for "no selection" again is not left to
    // it: after the menu was refilled it reports that as one more change of the day.
    if (remembered < PpmDay->count() - 1) {
        if (remembered >= 0)
            PpmDay->setCurrentIndex(remembered);
    } else {
        // The remembered day lies at or past the end of the new menu, so the last day is taken:
        // the 31st (index 30) becomes the 30th (index 29) when April is chosen.
        PpmDay->setCurrentIndex(PpmDay->count() - 1);
    }
}

void DateTimeBox::PpmMonth_Change()
{
    SetDay();
    if (!InnerChanged)
        Q_EMIT Change();
}

void DateTimeBox::PpmYear_Change()
{
    // A year without a month gets January. This runs PpmMonth_Change before the next line is
    // reached.
    if (PpmMonth->currentIndex() < 0)
        PpmMonth->setCurrentIndex(0);
    SetDay();
    if (!InnerChanged)
        Q_EMIT Change();
}

void DateTimeBox::PpmOther_Change()
{
    if (!InnerChanged)
        Q_EMIT Change();
}

::Date DateTimeBox::Date() const
{
    // Reads the text and not the index, because the day and year indexes are offset from their
    // values; "08" is read as decimal 8.
    const auto number = [](const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentText().toInt() : 0; };
    return ::Date(number(PpmYear), PpmMonth->currentIndex() + 1, number(PpmDay), number(PpmHour), number(PpmMinute), 0);
}

void DateTimeBox::setDate(const ::Date& d)
{
    // An owner writes the value while it builds its window, before the box is shown: the
    // year list must exist by then.
    if (!m_opened)
        open();
    // The handlers must still run, since they refill the day menu, so the signals are not blocked;
    // the flag only holds back Change.
    InnerChanged = true;
    const auto select = [](QComboBox* c, int index) {
        // A value outside the menu leaves it without a choice: with YearStart 1970, 2024 selects
        // index 54 and 1969 gives -1.
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    };
    // Year and month come before the day, because their handlers rebuild the day menu. For 29
    // February 2024 the menu has its 29 entries by the time index 28 is selected.
    select(PpmYear, d.Year() - YearStart);
    select(PpmMonth, d.Month() - 1);
    select(PpmDay, d.Day() - 1);
    select(PpmHour, d.Hour());
    select(PpmMinute, d.Minute());
    InnerChanged = false;
}

void DateTimeBox::setMode(int v)
{
    // Disabled menus keep their selection, and Date() goes on reading them.
    const bool datePart = v != 0;
    const bool timePart = v != 1;
    PpmYear->setEnabled(datePart);
    PpmMonth->setEnabled(datePart);
    PpmDay->setEnabled(datePart);
    PpmHour->setEnabled(timePart);
    PpmMinute->setEnabled(timePart);
}
