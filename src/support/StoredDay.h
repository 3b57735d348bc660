#pragma once

#include <QString>

class Date;

// Days as the diary stores them: 'YYYY-MM-DD' text. The diary's tables are read strictly, so
// that a stored day in any other form (a blank around it, one-digit fields, a day the calendar
// lacks, no day at all) is left out instead of being read as some other day.
namespace StoredDay {

// Whether the text is exactly four digits, "-", two digits, "-", two digits, naming a day of
// the calendar.
bool IsDay(const QString& text);

// Sets the date's year, month and day from a stored day, keeping its time of day (as
// KestrinShared::ParseDateExt does); false, with the date untouched, for any other text.
bool Parse(const QString& text, Date& date);

// The SQL condition that a row's `column` (a column name of the program's own) holds a stored
// day, as IsDay tells it. Queries that take days in the order of their text (date order only for
// stored days) or count them join it with AND.
QString SqlCondition(const QString& column);

// One read of stored days (an export, a report, a search): Take tells the days from the rest,
// and when the read ends, one system-log entry names how many texts were left out.
class Reading
{
public:
    // `location` names the reader in the log entry.
    explicit Reading(const QString& location);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    // Whether the text is a stored day; counted as left out when it is not.
    bool Take(const QString& text);
    // Take, and the day into the date as Parse sets it.
    bool Take(const QString& text, Date& date);

    int LeftOut() const { return m_leftOut; }

private:
    QString m_location;
    int m_leftOut = 0;
};

} // namespace StoredDay
