/*
 * Turns the diary's day rows and item values into one CSV text: a header line, then a line for
 * each day row whose date is accepted. Build reads the item values first and keeps them by day and
 * group, then walks the day rows and looks up the values of each. Header and GroupCells both walk
 * the same groups and leave out items that are not to be shown, which keeps titles and cells in
 * the same columns. A change to the column order must therefore be made in Header and Build alike.
 */
#include "report/CoreDataCsv.h"

#include "platform/SqlDatabase.h"
#include "support/StoredDay.h"

#include <QHash>

namespace CoreDataCsv {

namespace {

const QLatin1String kLineEnd("\r\n");
const QLatin1Char kSeparator(',');

} // namespace

// Text holding a comma, a quote or a line break must be quoted, or it would split into further
// cells or lines; alwaysQuote quotes the rest too.
QString Field(const QString& text, bool alwaysQuote)
{
    const bool needs = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!alwaysQuote && !needs)
        return text;
    QString inner = text;
    // Inner quotes are doubled before the outer pair is added, which must itself stay single: 5"
    // nail becomes "5"" nail".
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString Header(const DiaryReportTexts::Titles& titles, const Groups& groups)
{
    // Short5 stands before Short4 because Build writes the sleep hours before the exercise.
    QStringList fields{QStringLiteral("Date"),           titles.Short1, titles.Short2,
                       QLatin1Char(' ') + titles.Short3, titles.Short5, titles.Short4};
    for (const QList<ItemDefinitionPtr>& items : groups) {
        for (const ItemDefinitionPtr& item : items) {
            if (item->CanBeShowed)
                fields << item->Caption;
        }
    }
    fields << titles.Short6 << QStringLiteral("Notes");
    for (QString& field : fields)
        field = Field(field, false);
    return fields.join(kSeparator);
}

// Gives one cell for each shown item, by a single forward walk through items and values together.
// The values must therefore come in the order of the items. With shown items A, B, C and the
// values B=0, C=3, the cells are empty, "Marked" and "3".
QStringList GroupCells(const QList<ItemDefinitionPtr>& items, const Values& values)
{
    QStringList cells;
    qsizetype pos = 0;
    for (const auto& [caption, value] : values) {
        while (pos < items.size() && items.at(pos)->Caption != caption) {
            if (items.at(pos)->CanBeShowed)
                cells << QString();
            ++pos;
        }
        if (pos >= items.size())
            break;
        if (items.at(pos)->CanBeShowed)
            cells << (value <= 0 ? QStringLiteral("Marked") : QString::number(value));
        // Steps past a hidden item as well, so that its value is used up without a cell.
        ++pos;
    }
    for (; pos < items.size(); ++pos) {
        if (items.at(pos)->CanBeShowed)
            cells << QString();
    }
    return cells;
}

// On a failed query, error is set and text keeps what it held.
bool Build(SqlDatabase& db, const DiaryReportTexts::Titles& titles, const Groups& groups, QString& text, QString& error)
{
    // Every item value of the three groups, by day; values without a definition are left out.
    auto items = db.SQLSelect(QStringLiteral(
        "SELECT RecordItem.NoteDate AS NoteDate, RecordItemDefine.Type AS Type, RecordItemDefine.Caption AS Caption, "
        "RecordItem.ItemValue AS ItemValue FROM RecordItem INNER JOIN RecordItemDefine ON RecordItem.ItemID = "
        "RecordItemDefine.ID WHERE RecordItemDefine.Type IN (0, 1, 2) ORDER BY RecordItem.NoteDate, "
        "RecordItemDefine.Type, RecordItemDefine.Number, RecordItem.rowid"));
    if (!items) {
        error = db.ErrorMessage();
        return false;
    }
    QHash<QString, std::array<Values, 3>> valuesByDay;
    for (; !items->IsEOF(); items->MoveNext()) {
        const qint32 type = items->Field(QStringLiteral("Type")).IntegerValue();
        // The type serves as array index unchecked; the query's IN (0, 1, 2) keeps it in range.
        // Its ordering by Number gives GroupCells the sequence it needs, provided that the groups
        // list their items likewise.
        valuesByDay[items->Field(QStringLiteral("NoteDate")).StringValue()][type].append(
            {items->Field(QStringLiteral("Caption")).StringValue(),
             items->Field(QStringLiteral("ItemValue")).IntegerValue()});
    }
    items->Close();

    auto days = db.SQLSelect(QStringLiteral("SELECT DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, "
                                            "IntSleepHours, IntExercise, intmedications, TxtNotes FROM Merdate ORDER "
                                            "BY DatMerrowin"));
    if (!days) {
        error = db.ErrorMessage();
        return false;
    }
    text = Header(titles, groups);
    const std::array<Values, 3> none;
    // A row whose day is not 'YYYY-MM-DD' has no line: read loosely it would stand as some other day.
    StoredDay::Reading reading(QStringLiteral("Window_main.ExportDataToCSV"));
    for (; !days->IsEOF(); days->MoveNext()) {
        const auto field = [&days](const char* name) { return days->Field(QLatin1String(name)); };
        const QString day = field("DatMerrowin").StringValue();
        if (!reading.Take(day))
            continue;
        const SqlField hours = field("IntSleepHours");
        QStringList line{Field(day, true),
                         QString::number(field("intFelt").IntegerValue()),
                         QString::number(field("IntThingsWent").IntegerValue()),
                         QString::number(field("IntSleepQuality").IntegerValue()),
                         hours.IsNull() ? QStringLiteral("N/A") : DiaryReportTexts::plainDecimal(hours.DoubleValue()),
                         QString::number(field("IntExercise").IntegerValue())};
        // Looked up without inserting; a day with no values gets the empty set, and so still has
        // its full number of cells.
        const auto found = valuesByDay.constFind(day);
        const std::array<Values, 3>& values = found == valuesByDay.cend() ? none : *found;
        for (int group = 0; group < 3; ++group) {
            for (const QString& cell : GroupCells(groups[group], values[group]))
                line << Field(cell, true);
        }
        line << Field(titles.medication(field("intmedications").IntegerValue()), false)
             << Field(field("TxtNotes").StringValue(), true);
        // The line end goes before each day, so the text ends without one.
        text += kLineEnd;
        text += line.join(kSeparator);
    }
    days->Close();
    return true;
}

} // namespace CoreDataCsv
