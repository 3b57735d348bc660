#include "support/StoredDay.h"

#include "platform/Date.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"

#include <QDate>

namespace StoredDay {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int number(const QString& text, int from, int length)
{
    int value = 0;
    for (int i = from; i < from + length; ++i)
        value = value * 10 + (text.at(i).unicode() - '0');
    return value;
}

} // namespace

bool IsDay(const QString& text)
{
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!isDigit(text.at(i)))
            return false;
    }
    return QDate(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2)).isValid();
}

bool Parse(const QString& text, Date& date)
{
    return IsDay(text) && KestrinShared::ParseDateExt(text, date, QStringLiteral("-"));
}

QString SqlCondition(const QString& column)
{
    // The form by pattern; the calendar by SQLite's date(), which carries a day the month lacks
    // over into the next month ("2024-02-30" reads as "2024-03-01"), so that only a day of the
    // calendar reads as itself; and no year 0, which the calendar lacks too.
    return QStringLiteral("(%1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND %1 = date(%1, '+0 days') AND "
                          "%1 >= '0001-01-01')")
        .arg(column);
}

Reading::Reading(const QString& location) : m_location(location) {}

Reading::~Reading()
{
    KestrinAssert::OutputLog(m_leftOut == 0, m_location, QString(),
                             QStringLiteral("Stored days that are not 'YYYY-MM-DD' were left out: ") +
                                 QString::number(m_leftOut) + QLatin1Char('.'));
}

bool Reading::Take(const QString& text)
{
    if (IsDay(text))
        return true;
    ++m_leftOut;
    return false;
}

bool Reading::Take(const QString& text, Date& date)
{
    return Take(text) && KestrinShared::ParseDateExt(text, date, QStringLiteral("-"));
}

} // namespace StoredDay
