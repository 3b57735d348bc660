/*
 * Shows one month as a grid of day buttons and returns the day picked. GetDateR sets whichDate,
 * draws it with update() and blocks in exec() until the window closes. The arrow buttons only move
 * the pop-ups; the pop-ups' change handlers alter whichDate and redraw. Day, Today and Cancel
 * store their result in whichDate and leave through closeWithChoice(), while a close from
 * elsewhere restores InitDate in closeEvent().
 */
#include "controls/Window_calendar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "controls/ActiveWindowTracking.h"
#include "platform/FontMap.h"
#include "support/ThemeColors.h"

namespace {

// February takes the default branch: 2024 divides by 4 and gives 29, 2023 gives 28. That test
// agrees with the Gregorian calendar from 1901 to 2099.
int daysInMonth(int month, int year)
{
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return year % 4 == 0 ? 29 : 28;
    }
}

} // namespace

Window_calendar::Window_calendar(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Choose a Date"));
    setFixedSize(220, 265);
    // CustomizeWindowHint with only the title hint leaves out the title bar's close button.
    setWindowFlags(Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    const QFont system = FontMap::font(QStringLiteral("System"), 10);
    const QFont geneva = FontMap::font(QStringLiteral("Geneva"), 10);

    PopupMonth = new QComboBox(this);
    PopupMonth->setObjectName(QStringLiteral("PopupMonth"));
    PopupMonth->setGeometry(19, 14, 90, 16 + 6);
    PopupMonth->setFont(system);
    PopupMonth->addItems({QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                          QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"),
                          QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"),
                          QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")});
    PopupMonth->setCurrentIndex(0);

    PopupYear = new QComboBox(this);
    PopupYear->setObjectName(QStringLiteral("PopupYear"));
    PopupYear->setGeometry(117, 14, 88, 21);
    PopupYear->setFont(system);

    const QStringList initials = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("W"),
                                  QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("S")};
    QFont bold = geneva;
    bold.setBold(true);
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(initials[i], this);
        label->setObjectName(QStringLiteral("StaticText1_%1").arg(i));
        label->setGeometry(19 + 27 * i, 45, 24, 16);
        label->setFont(bold);
        label->setAlignment(Qt::AlignCenter);
        const QColor colour =
            ThemeColors::Text((i == 0 || i == 6) ? QColor(255, 0, 2) : QColor(71, 80, 255), label->palette());
        label->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
        StaticText1.append(label);
    }

    // 37 buttons cover the worst case: six blank cells before the 1st and then 31 days. The
    // columns use the same 27-pixel step as the weekday letters; the text "1" is replaced for the
    // visible days by update().
    for (int i = 0; i < 37; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("BevelButton1_%1").arg(i));
        button->setText(QStringLiteral("1"));
        button->setGeometry(19 + 27 * (i % 7), 65 + 25 * (i / 7), 24, 22);
        button->setFont(geneva);
        button->setFocusPolicy(Qt::NoFocus);
        BevelButton1.append(button);
    }

    PushButton4 = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton4->setGeometry(19, 224, 52, 20);
    PushButton4->setFont(geneva);
    PushButton4->setAutoDefault(false);
    PushButton2 = new QPushButton(QStringLiteral("<"), this);
    PushButton2->setGeometry(87, 224, 26, 20);
    PushButton2->setFont(system);
    PushButton2->setAutoDefault(false);
    PushButton3 = new QPushButton(QStringLiteral("Today"), this);
    PushButton3->setGeometry(120, 224, 52, 20);
    PushButton3->setFont(geneva);
    // Enter presses Today. The other push buttons turn autoDefault off so that they do not take
    // over that role when focused.
    PushButton3->setDefault(true);
    PushButton1 = new QPushButton(QStringLiteral(">"), this);
    PushButton1->setGeometry(179, 224, 26, 20);
    PushButton1->setFont(system);
    PushButton1->setAutoDefault(false);

    // The year list is filled before any change handler is bound, so building runs none.
    Window_Open();

    // The month pop-up widens to show its longest month whole ("September"); the year pop-up,
    // which needs far less, gives up that room and keeps its right edge.
    const int yearRight = PopupYear->geometry().right();
    // right() is the last pixel inside, hence the + 1 in the width below. If the month box grows
    // from 90 to 100 wide, its right edge is 118, the year box starts at 127 and is 204 + 1 - 127
    // = 78 wide.
    PopupMonth->resize(qMax(PopupMonth->width(), PopupMonth->sizeHint().width()), PopupMonth->height());
    const int yearLeft = PopupMonth->geometry().right() + 9;
    PopupYear->setGeometry(yearLeft, PopupYear->y(), yearRight + 1 - yearLeft, PopupYear->height());

    for (int i = 0; i < BevelButton1.size(); ++i)
        connect(BevelButton1[i], &QToolButton::clicked, this, [this, i] { BevelButton1_Action(i); });
    connect(PushButton1, &QPushButton::clicked, this, &Window_calendar::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &Window_calendar::PushButton2_Action);
    connect(PushButton3, &QPushButton::clicked, this, &Window_calendar::PushButton3_Action);
    connect(PopupMonth, &QComboBox::currentIndexChanged, this, &Window_calendar::PopupMonth_Change);
    connect(PopupYear, &QComboBox::currentIndexChanged, this, &Window_calendar::PopupYear_Change);
    connect(PushButton4, &QPushButton::clicked, this, &Window_calendar::PushButton4_Action);
}

// The record names the window the calendar was attached to, which lives on: dropping the
// calendar leaves it alone.
Window_calendar::~Window_calendar() = default;

void Window_calendar::update()
{
    if (!whichDate)
        return;
    // Moving a pop-up runs its change handler at once. The handler finds whichDate already on that
    // month or year and returns, so drawing does not alter the date.
    PopupMonth->setCurrentIndex(whichDate->Month() - 1);
    const int yearIndex = whichDate->Year() - kFirstYear;
    // A year outside the list leaves the year pop-up without a selection.
    PopupYear->setCurrentIndex(yearIndex >= 0 && yearIndex < PopupYear->count() ? yearIndex : -1);

    // Works on a copy, so that finding the weekday of the 1st leaves the chosen day alone.
    Date first = *whichDate;
    first.setDay(1);
    const int days = daysInMonth(first.Month(), first.Year());
    const int w = first.DayOfWeek();
    for (int i = 0; i < BevelButton1.size(); ++i) {
        // Turns a cell index into a day number, with w counted from 1 in the first column. For w =
        // 4, cell 3 gives 3 + 2 - 4 = 1, so the 1st stands in the fourth column and cells 0 to 2
        // are hidden.
        const int n = i + 2 - w;
        if (n >= 1 && n <= days) {
            BevelButton1[i]->setText(QString::number(n));
            BevelButton1[i]->setVisible(true);
        } else {
            BevelButton1[i]->setVisible(false);
        }
    }
}

void Window_calendar::BevelButton1_Action(int index)
{
    if (!whichDate)
        return;
    // The index is the cell, not the day; the day is read from the text update() gave the button
    // for the month in whichDate.
    whichDate->setDay(BevelButton1[index]->text().toInt());
    closeWithChoice();
}

void Window_calendar::PushButton1_Action()
{
    const int m = PopupMonth->currentIndex() + 1;
    const int y = PopupYear->currentText().toInt();
    if (m == 12 && y < 2039) {
        // The year moves first, so December 2024 passes through December 2025 before the month
        // pop-up goes to January 2025. Each move runs its own handler and redraw. In December 2039
        // neither branch applies and the button does nothing.
        PopupYear->setCurrentIndex(PopupYear->currentIndex() + 1);
        PopupMonth->setCurrentIndex(0);
    } else if (m < 12) {
        PopupMonth->setCurrentIndex(PopupMonth->currentIndex() + 1);
    }
}

void Window_calendar::PushButton2_Action()
{
    const int m = PopupMonth->currentIndex() + 1;
    const int y = PopupYear->currentText().toInt();
    // Mirrors the forward step: January 2025 goes to January 2024, then December 2024. January of
    // kFirstYear is the stop.
    if (m == 1 && y > kFirstYear) {
        PopupYear->setCurrentIndex(PopupYear->currentIndex() - 1);
        PopupMonth->setCurrentIndex(PopupMonth->count() - 1);
    } else if (m > 1) {
        PopupMonth->setCurrentIndex(PopupMonth->currentIndex() - 1);
    }
}

void Window_calendar::PushButton3_Action()
{
    IsTodayClicked = true;
    // Set before update(), so the pop-up handlers it triggers see a matching month and year and
    // return.
    whichDate = Date();
    update();
    closeWithChoice();
}

void Window_calendar::PopupMonth_Change()
{
    if (!whichDate || PopupMonth->currentIndex() < 0)
        return;
    const int m = PopupMonth->currentIndex() + 1;
    // Ends the call when update() itself moved the pop-up; only a move away from whichDate's month
    // goes on.
    if (whichDate->Month() == m)
        return;
    // The day goes to 1 before the month changes, so the 31st never spills into the next month.
    if (!IsTodayClicked)
        whichDate->setDay(1);
    whichDate->setMonth(m);
    update();
}

void Window_calendar::PopupYear_Change()
{
    // The index is -1 when update() clears the selection for a year outside the list; whichDate
    // must keep that year.
    if (!whichDate || PopupYear->currentIndex() < 0)
        return;
    const int y = PopupYear->currentText().toInt();
    if (whichDate->Year() == y)
        return;
    if (!IsTodayClicked)
        whichDate->setDay(1);
    whichDate->setYear(y);
    update();
}

void Window_calendar::PushButton4_Action()
{
    // Drops any browsing by going back to the date GetDateR was given.
    if (InitDate)
        whichDate = *InitDate;
    closeWithChoice();
}

void Window_calendar::reject()
{
    // Escape is the "Cancel" button.
    PushButton4_Action();
}

void Window_calendar::closeWithChoice()
{
    // Must be set before close(), which runs closeEvent() at once; otherwise the choice would be
    // overwritten with InitDate.
    m_choiceMade = true;
    close();
}

void Window_calendar::closeEvent(QCloseEvent* event)
{
    // A close from outside (the main window closing, CloseCalendarWindow) counts as "Cancel":
    // the caller gets back the date it gave, not the first of whatever month was browsed to.
    if (!m_choiceMade && InitDate)
        whichDate = *InitDate;
    m_choiceMade = true;
    // The base handler is not called because it would call reject(), which here leads back to
    // close(). done() ends the exec() loop.
    event->accept();
    done(QDialog::Rejected);
}

void Window_calendar::changeEvent(QEvent* event)
{
    ActiveWindowTracking::follow(
        this, event, [this] { Window_Activate(); }, [this] { Window_Deactivate(); });
    QDialog::changeEvent(event);
}

void Window_calendar::Window_Activate()
{
    // Reports the window the calendar is attached to, not the calendar itself.
    ActiveWindowTracking::activated(WinAttachedTo);
}

void Window_calendar::Window_Deactivate()
{
    ActiveWindowTracking::deactivated(WinAttachedTo);
}

void Window_calendar::Window_Open()
{
    // Years are added in unbroken order, because update() computes the index as the year minus
    // kFirstYear.
    PopupYear->clear();
    for (int year = kFirstYear; year <= kLastYear; ++year)
        PopupYear->addItem(QString::number(year));
}

Date Window_calendar::GetDateR(const Date& date, QWidget* parent)
{
    whichDate = date;
    update();
    whichDate = date;
    InitDate = date;
    WinAttachedTo = parent;
    // The flags are passed again because setParent() with a parent alone would turn the dialog
    // into an embedded child widget.
    if (parent && parentWidget() != parent)
        setParent(parent, windowFlags());
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // An earlier run leaves this true; without the reset, a close from outside would return the
    // browsed date instead of the given one.
    m_choiceMade = false;
    exec();
    // The result of exec() is not used, since closeEvent() ends with Rejected for a choice and a
    // cancel alike. whichDate alone carries the answer.
    return *whichDate;
}
