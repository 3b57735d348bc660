#include "controls/GlobalFunctionsCalendar.h"

#include <QApplication>
#include <QDateTime>
#include <QVariant>
#include <QWidget>

#include "controls/Window_calendar.h"
#include "platform/Dialogs.h"

namespace GlobalFunctions {

Date GetDateFromCalendar(const Date& start, QWidget* parent)
{
    Window_calendar* calendar = new Window_calendar(parent);
    Dialogs::Shown record;
    record.kind = QStringLiteral("calendar");
    record.title = calendar->windowTitle();
    record.message = start.SQLDateTime();
    record.sheet = parent != nullptr;
    const QVariant answer =
        Dialogs::custom(record, [&]() -> QVariant { return QVariant::fromValue(calendar->GetDateR(start, parent)); });
    delete calendar;

    // A test answers with a Date, a QDateTime or a QDate (the time of day of `start` kept);
    // anything else counts as "Cancel".
    Date result = start;
    if (answer.canConvert<Date>() && answer.metaType() == QMetaType::fromType<Date>()) {
        result = answer.value<Date>();
    } else if (answer.metaType() == QMetaType::fromType<QDateTime>()) {
        result = Date::fromQDateTime(answer.toDateTime());
    } else if (answer.metaType() == QMetaType::fromType<QDate>()) {
        const QDate day = answer.toDate();
        result.setDay(1);
        result.setYear(day.year());
        result.setMonth(day.month());
        result.setDay(day.day());
    }
    return result;
}

void CloseCalendarWindow()
{
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            ++open;
    if (open <= 1)
        return;
    // The front-most calendar is the one shown last: the active modal widget when it is one,
    // otherwise the newest visible calendar.
    if (auto* modal = qobject_cast<Window_calendar*>(QApplication::activeModalWidget())) {
        modal->close();
        return;
    }
    Window_calendar* front = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* calendar = qobject_cast<Window_calendar*>(w);
        if (calendar && calendar->isVisible())
            front = calendar;
    }
    if (front)
        front->close();
}

} // namespace GlobalFunctions
