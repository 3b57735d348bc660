#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "isolate/QueryData.h"

class SqlDatabase;

// The Isolate search: turns a criteria list into the matching diary days, and writes the
// criteria rows of a saved search template. Everything here but Query works without widgets,
// so the statements can be built, run and timed on their own.
namespace IsolateShared {

// One SQL statement with the values of its "?" parameters, in order.
struct SqlStatement
{
    QString sql;
    QVariantList values;
};

// The positions of the criteria list already evaluated in the current search: a main
// criterion's linked "Day Before:" and "Day After:" criteria are consumed with it.
extern QList<qint32> findedQueryItem;

// The statement that gives, under the column DatMerrowin, the days that satisfy one criterion
// on its own (its links not followed). A criterion whose target is known but whose operator
// and value form no query gives a statement of no days; std::nullopt means the target is none
// of the thirteen field keys.
std::optional<SqlStatement> CriterionSql(const QueryData& item);

// The days of the criterion at `position`, narrowed by the "Day Before:" and "Day After:"
// criteria that its SubLastIdx and SubNextIdx name (positions above 0 inside the list); the
// positions of the linked criteria are appended to `consumed`. std::nullopt, with nothing
// consumed, when the criterion's target is unknown.
std::optional<SqlStatement> GroupSql(const QList<QueryData>& items, qint32 position, QList<qint32>* consumed);

// The whole search as one statement: every group in list order, joined by union (Relation 1)
// or intersection (any other Relation) one position at a time, the days sorted oldest first or
// newest first. The positions evaluated, in order, go to `evaluated` when it is given.
SqlStatement SearchSql(const QList<QueryData>& items, bool descending, QList<qint32>* evaluated = nullptr);

// Runs the search on the diary database `db` (connected by the caller) and gives its days in
// the chosen order. When the one statement cannot run, each criterion is evaluated on its own,
// and one whose statement fails counts as matching no day. Fills findedQueryItem.
QStringList SearchDays(SqlDatabase& db, const QList<QueryData>& items, bool descending);
// The same search with one statement per criterion (and one per linked criterion), joined
// here; a criterion whose statement fails matches no day. Fills findedQueryItem.
QStringList SearchDaysOneByOne(SqlDatabase& db, const QList<QueryData>& items, bool descending);

// Runs the search on the diary file and fills the main window's result list, one row per day
// with its long date and, in the row's data, its 'YYYY-MM-DD' text. Nothing happens when the
// diary file is missing; a connection failure is shown.
void Query(const QList<QueryData>& items, bool descending);

// The days of a criterion and its linked criteria, each statement on a connection of its own.
QStringList ExpressSqlForQItem(SqlDatabase* db, const QList<QueryData>& items, const QueryData& item);
// Of `days`, those whose day `shift` calendar days away satisfies the linked criterion; the
// texts are kept as handed in, in their order. One statement serves every day.
QStringList ExpressSqlForQItemChild(SqlDatabase* db, const QList<QueryData>& items, const QueryData& linked,
                                    const QStringList& days, qint32 shift);

// One column of every row of a statement run on a connection of its own; empty on failure.
QStringList getSqlToValues(SqlDatabase* db, const SqlStatement& statement, const QString& column);
// The column of the first row, or the empty text.
QString getSqlToValue(SqlDatabase* db, const SqlStatement& statement, const QString& column);

// Refills `destination` with the items of `source`.
void ArrayCopy(const QStringList& source, QStringList& destination);
// The items of `first` that `second` holds, in the first list's order (repeats kept).
QStringList TwoArrayAnd(const QStringList& first, const QStringList& second);
// `first`, then every item of `second` that the result does not hold yet.
QStringList TwoArrayOr(const QStringList& first, const QStringList& second);

// Inserts one templateitem row per criterion, in list order, on the connected `db`, inside
// the caller's transaction; false (the database's error left in `db`) at the first failure.
bool WriteQueryItems(SqlDatabase& db, const QList<QueryData>& items, const QString& name, bool indexFromExtraIndex);

// Writes the templateitem rows of a template as one transaction: all of them or none. An
// empty list gives true and touches nothing. A failed connection is shown and gives false; a
// failed insert is rolled back and reported by the "Failed Assert" box. `closeAfter` closes
// the connection afterwards; `indexFromExtraIndex` stores ExtraIndex as item_query_index in
// place of the list position.
bool SaveQueryItems(const QList<QueryData>& items, const QString& name, SqlDatabase* db, bool closeAfter,
                    bool indexFromExtraIndex);

} // namespace IsolateShared
