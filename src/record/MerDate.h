#pragma once

#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "platform/Date.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class QPainter;
class SqlDatabase;

// One day of the diary in memory, over its row of table Merdate, with the day's items of the
// three groups as list texts ("Exercise,Healthy Meals (7),"). The report, the module code and
// the sync download read and write whole days through it; the record page has SQL of its own
// (RecordShared) in the same row format.
//
// The class also carries the shared queries over all recorded days and the report texts of
// the item lists. Every operation that touches the diary works on GlobalFunctions::db under
// its lock, connecting and closing it again; InsertTo works on the database it is given.
class MerDate
{
public:
    // A list of recorded days: empty when there is none, else element 0 is an empty slot and
    // the days follow from element 1 in ascending order.
    using DateList = QList<std::optional<Date>>;

    MerDate();

    Date DateT;
    qint32 DemoRec = 0;
    qint32 IntExercise = -1;
    qint32 intFelt = 0;
    qint32 intmedications = 3;
    double IntSleepHours = -1;
    qint32 IntSleepQuality = 0;
    qint32 IntThingsWent = 0;
    bool IsRec = false;
    QStringList OptionArr;
    QString StrDate;
    QString TxtNotes;
    QString TxtStraTegies;
    QString TxtSymptoms;
    QString TxtTriggers;

    // Resets the record and reads the day (nothing is read for a missing day).
    void LoadDateForDay(const std::optional<Date>& day);
    // The days of the list in its form (element 0 an empty record), each as LoadDateForDay reads
    // it, read together through one connection. A diary that could not be read is shown with the
    // place unless the reach is quiet, and noted in it.
    static QList<MerDate> LoadDays(const DateList& days, const SqlHelpers::Reach& reach = {});
    // Inserts the empty day for DateT (sleep hours NULL, demo 1); true when it was written.
    bool InsertEmptyRecord() const;
    // Inserts the record as a row of the target's Merdate, keyed by StrDate with demo DemoRec;
    // false when the target is missing, cannot be connected or the insert fails.
    bool InsertTo(SqlDatabase* target, bool closeAfter) const;
    // Marks an existing row of DateT as the user's own (demo 1).
    void ChangeDemoToFalse() const;
    // Updates or inserts the row of DateT with all of the record's values; true when written.
    bool Save() const;

    // The item lists one item per line, each line ended by a line break.
    QString reDateStrat() const;
    QString reDateTrig() const;
    QString reDateSymp() const;
    // Rows the tallest of the three item columns needs at a text width, never below 6: with the
    // printer page's real text widths, and with the PDF page's whole-number ones.
    qint32 CheckStrRowNuForType(QPainter& g, qint32 width) const;
    qint32 CheckStrRowNuForType(const std::function<qint32(const QString&)>& pdfTextWidth, qint32 width) const;
    // A row estimate without widths: every item of the three lists, plus one separator row for
    // each list that is not empty.
    qint32 CheckStrRowNu() const;

    // Splits at the separator and joins the non-empty pieces with the replacement.
    static QString replaceStr(const QString& text, const QString& separator, const QString& replacement);
    // The text's last `length` characters, or the text padded with `length - size` pads.
    static QString StrForLen(const QString& text, const QString& pad, qint32 length);
    // The column of the first row of `table` where the condition holds, on a short-lived
    // connection of its own; empty text when anything fails.
    static QString NoteReadDBToString(const QString& table, const QString& column, const QString& condition,
                                      const QVariantList& values);

    // Shared queries over the recorded days. The statements carry their values as "?" bound
    // in order. Empty text stands for no row. A failed connection or query is shown with `place`
    // (MerDate.SqlFirstItemvalue when empty) unless the reach is quiet, noted in the reach, and
    // answered as a failure.
    static SqlHelpers::ReadAnswer<QString> SqlFirstItemvalue(const QString& sql, const QVariantList& values,
                                                             const QString& column, int row,
                                                             const SqlHelpers::Reach& reach = {},
                                                             const QString& place = QString());
    static QString SqlLastItemvalue(const QString& sql, const QVariantList& values, const QString& column);
    // The number of recorded days and the first and last of them; false (the arguments as they
    // were) when they could not be read.
    static bool GetDataInfo(std::optional<Date>& first, std::optional<Date>& last, qint32& count);
    // At most n recorded days up to and including the day. A diary that could not be read gives
    // no days, is shown with the place unless the reach is quiet, and is noted in it.
    static DateList reDateArr(const Date& day, qint32 n, const SqlHelpers::Reach& reach = {});
    // Every recorded day of the range, both ends included; a diary that could not be read as above.
    static DateList reDateArrForDateA(const Date& first, const Date& last, const SqlHelpers::Reach& reach = {});
    enum class Order { Ascending, Descending };
    // The recorded days that satisfy `where` (a condition on DatMerrowin with "?" for the values;
    // empty for every day), in the order given: the first n of them, all when n is below 0. Only
    // rows whose stored day is 'YYYY-MM-DD' naming a day of the calendar are taken (the order of
    // the texts is date order only for them); any other text is passed over for the next row.
    // A failed connection is shown with `place` (MerDate.SqlFirstItemvalue when empty) unless the
    // reach is quiet, and noted in the reach.
    static QList<Date> RecordedDays(const QString& where, const QVariantList& values, Order order, qint32 n,
                                    const SqlHelpers::Reach& reach = {}, const QString& place = QString());
    // The first of them; none when there is none.
    static std::optional<Date> RecordedDay(const QString& where, const QVariantList& values, Order order,
                                           const SqlHelpers::Reach& reach = {}, const QString& place = QString());
    // The first of them, looked for by an action of the user at `place`: the day, or none (told
    // by `none`, nothing when it is empty). A diary that could not be read is a failure, told
    // once with the place.
    static SqlHelpers::ReadAnswer<std::optional<Date>> FindRecordedDay(const QString& where, const QVariantList& values,
                                                                       Order order, const QString& place,
                                                                       const QString& none);
    // Sets one core column of every recorded day to the value, after the backup copy. Only
    // the six core columns are accepted; true when the column was written.
    static bool ResetField(const QString& column, qint32 value);
    // The day of a stored 'YYYY-MM-DD' text; a text that does not parse is read by its fixed
    // positions.
    static Date DayFromText(const QString& text);
    // Whether the name is one of the six core columns of Merdate (letter case not counting).
    static bool IsCoreColumn(const QString& column);

private:
    void InitDate();
    qint32 rowsForWidth(const std::function<bool(const QString&)>& wider) const;
};
