#pragma once

#include "record/ItemDefinition.h"
#include "report/DiaryReportTexts.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>

class SqlDatabase;

// The core data of every recorded day as CSV (RFC 4180): a header line, then one line per day
// in date order with the day, the five numeric measures, one cell for every shown item of the
// three groups, the medication answer and the notes. Lines are separated by CR LF, with none
// after the last; a field that holds a comma, a quote or a line end is quoted with its quotes
// doubled, and the day, the item cells and the notes are always quoted.
namespace CoreDataCsv {

// The item definitions of the three groups, each in display order: 0 stay well, 1 triggers,
// 2 symptoms.
using Groups = std::array<QList<ItemDefinitionPtr>, 3>;
// One day's values of one group, each its caption and stored value, in display order.
using Values = QList<QPair<QString, qint32>>;

// The field as CSV: quoted when `alwaysQuote` or when it needs quotes.
QString Field(const QString& text, bool alwaysQuote);

// The header line.
QString Header(const DiaryReportTexts::Titles& titles, const Groups& groups);

// The item cells of one group on one day (unquoted): one per shown item, in order; "Marked" for
// an item checked without a rating, the rating otherwise, empty for an item without a value.
// The values are matched to the items by caption, both lists in display order; a value whose
// caption is not among the items still ahead ends the matching, and the rest stay empty.
QStringList GroupCells(const QList<ItemDefinitionPtr>& items, const Values& values);

// The whole text of the file from the diary on `db`, which the caller has connected (and holds
// locked). False, with the database's message in `error`, when a selection fails.
bool Build(SqlDatabase& db, const DiaryReportTexts::Titles& titles, const Groups& groups, QString& text,
           QString& error);

} // namespace CoreDataCsv
