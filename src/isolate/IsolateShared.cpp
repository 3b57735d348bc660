/*
 * Turns a list of diary search criteria into the days that match them, and stores such a list as
 * rows of a template. CriterionSql builds the statement of one criterion, GroupSql narrows it by
 * the criteria linked to the day before and after, and SearchSql chains the groups into one
 * compound statement. SearchDays runs that statement on the given connection and, if it fails,
 * falls back to SearchDaysOneByOne, which combines lists of days in memory over fresh connections.
 * Both paths record the evaluated positions in findedQueryItem. Saving is separate: SaveQueryItems
 * locks, connects, writes through WriteQueryItems, then commits or rolls back.
 */
#include "isolate/IsolateShared.h"

#include "database/GlobalFunctionsDB.h"
#include "database/SqlHelpers.h"
#include "platform/Date.h"
#include "platform/SqlDatabase.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"

#include <QDate>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <algorithm>

namespace IsolateShared {

// Positions in the item list that the latest search has evaluated, linked ones ahead of the
// criterion that names them. SearchDaysOneByOne also reads it while it runs, to skip criteria
// already used as a link, so each search must clear it first.
QList<qint32> findedQueryItem;

namespace {

// Each criterion statement gives its result column this name (the RecordItem ones by an alias),
// because GroupSql's outer SELECT and getSqlToValues look the column up by it.
const QString kDayColumn = QStringLiteral("DatMerrowin");
// A statement that yields no day, for a criterion that forms no query.
const QString kNoDays = QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE 0");
// The parentheses are needed: the text is joined to other conditions with AND, which binds tighter
// than OR.
const QString kChecked = QStringLiteral("(IsCheck = '1' OR IsCheck = 'True')");

// The comparison of an operator code, or an empty text for a code outside 0 to 4.
QString comparison(qint32 criteria)
{
    switch (criteria) {
    case 0:
        return QStringLiteral("=");
    case 1:
        return QStringLiteral("<>");
    case 2:
        return QStringLiteral(">");
    case 3:
        return QStringLiteral("<");
    case 4:
        return QStringLiteral("LIKE");
    default:
        return QString();
    }
}

// The UIType of the item group that an item or count target names; empty for other targets.
QString groupOf(const QString& target)
{
    if (target == QLatin1String("STAYWELL") || target == QLatin1String("NUM_STAYWELL"))
        return QStringLiteral("Stay");
    if (target == QLatin1String("TRIGGER") || target == QLatin1String("NUM_TRIGGER"))
        return QStringLiteral("Trigger");
    if (target == QLatin1String("SYMPTOM") || target == QLatin1String("NUM_SYMPTOM"))
        return QStringLiteral("Symptom");
    return QString();
}

// Ties a search target to its column in Merdate. The texts go into the SQL as they are, so they
// must stay constants of the program.
struct DayColumn
{
    const char* target;
    const char* column;
    const char* lowerBound; // kept out of "Less Than" as not entered; nullptr for none
};

const DayColumn kDayColumns[] = {
    {"MOOD", "intFelt", "0"},          {"COPED", "IntThingsWent", "0"},        {"SLEEP_QU", "IntSleepQuality", "0"},
    {"EXERCISE", "IntExercise", "-1"}, {"SLEEP_HOURS", "IntSleepHours", "-1"}, {"MED_TAKEN", "intmedications", nullptr},
    {"NOTES", "TxtNotes", nullptr},
};

// Gives a pointer into the constant table, so it stays valid and is not to be freed; nullptr tells
// CriterionSql that the target is no day column.
const DayColumn* dayColumnOf(const QString& target)
{
    for (const DayColumn& c : kDayColumns) {
        if (target == QLatin1String(c.target))
            return &c;
    }
    return nullptr;
}

// Typed text matched literally by LIKE: its wildcards and the escape character are escaped.
QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Builds the statement for one named item. `group` and `op` are spliced into the text, so they
// must come from groupOf and comparison; the caption and the number are bound. Each form has the
// caption as its first placeholder.
SqlStatement itemSql(const QueryData& item, const QString& group, const QString& op)
{
    const QString definitions =
        QStringLiteral("SELECT ID FROM RecordItemDefine WHERE Caption = ? AND UIType = '") + group + QLatin1Char('\'');
    const QString rows = QStringLiteral("SELECT DISTINCT NoteDate AS DatMerrowin FROM RecordItem WHERE ");
    const QString ofItem = QStringLiteral("ItemID IN (") + definitions + QLatin1Char(')');
    const QString checkedSet = rows + ofItem + QStringLiteral(" AND ") + kChecked;
    // Days that have some RecordItem row but none for this item; a day without any row does not
    // appear. The NULL test matters because NOT IN against a list holding a NULL is true for no
    // row.
    const QString notCheckedSet = rows + QStringLiteral("NoteDate NOT IN (SELECT NoteDate FROM RecordItem WHERE ") +
                                  ofItem + QStringLiteral(" AND NoteDate IS NOT NULL)");
    const qint32 value = item.Value.toInt();
    const qint32 criteria = item.Criteria;
    // The values -2 and -3 ask for checked and not checked, and only "=" and "<>" apply to them.
    // "<>" swaps the two: -3 with criteria 1 gives false == false, so the checked set is used.
    if (value == -2 || value == -3) {
        if (criteria != 0 && criteria != 1)
            return {kNoDays, {}};
        const bool checked = (value == -2) == (criteria == 0);
        return {checked ? checkedSet : notCheckedSet, {item.TargetSub}};
    }
    if (value == 0)
        return {checkedSet + QStringLiteral(" AND ItemValue ") + op + QStringLiteral(" 0"), {item.TargetSub}};
    // The extra "> 0" keeps rows with the value 0 out of a "<" search: with "<" and 3, a checked
    // item valued 1 or 2 matches, one valued 0 does not.
    if (value > 0)
        return {checkedSet + QStringLiteral(" AND ItemValue > 0 AND ItemValue ") + op + QStringLiteral(" ?"),
                {item.TargetSub, value}};
    return {kNoDays, {}};
}

// Counts the checked rows of a whole group for each day. Only days with at least one checked row
// form a group, so "<" with 3 finds days with a count of 1 or 2.
SqlStatement countSql(const QueryData& item, const QString& group, const QString& op)
{
    return {QStringLiteral("SELECT NoteDate AS DatMerrowin FROM RecordItem WHERE ItemID IN (SELECT ID FROM "
                           "RecordItemDefine WHERE UIType = '") +
                group + QStringLiteral("') AND ") + kChecked + QStringLiteral(" GROUP BY NoteDate HAVING COUNT(*) ") +
                op + QStringLiteral(" ?"),
            {item.Value.toInt()}};
}

// Builds a comparison on one Merdate column with a single bound value, whose type depends on the
// target.
SqlStatement daySql(const QueryData& item, const DayColumn& day, const QString& op)
{
    const QString column = QLatin1String(day.column);
    QString where;
    // For "<" the lower bound is put in front: MOOD below 3 becomes "intFelt > 0 AND intFelt < ?",
    // while SLEEP_HOURS uses -1, so that 0 hours still counts.
    if (item.Criteria == 3 && day.lowerBound)
        where = column + QStringLiteral(" > ") + QLatin1String(day.lowerBound) + QStringLiteral(" AND ");
    where += column + QLatin1Char(' ') + op + QStringLiteral(" ?");
    QVariant value;
    if (item.Target == QLatin1String("NOTES")) {
        const QString typed = item.Value.toString();
        if (item.Criteria == 4) {
            // Typed text is found anywhere in the notes. The input 50% becomes %50\%%, where the
            // escaped sign stands for itself; without the ESCAPE clause SQLite would take the
            // backslash as an ordinary character.
            value = QStringLiteral("%") + likeLiteral(typed) + QStringLiteral("%");
            where += QStringLiteral(" ESCAPE '\\'");
        } else {
            value = QStringLiteral("%") + typed + QStringLiteral("%");
        }
    } else if (item.Target == QLatin1String("SLEEP_HOURS")) {
        value = item.Value.toDouble();
    } else if (item.Target == QLatin1String("MED_TAKEN")) {
        // The column is compared with one more than the criterion's value: a value of 0 looks for
        // 1.
        value = item.Value.toInt() + 1;
    } else {
        value = item.Value.toInt();
    }
    return {QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE ") + where, {value}};
}

// A fresh connection on the file of `db`, or on the diary file when no object is given.
QString fileOf(const SqlDatabase* db)
{
    return db ? db->DatabaseFile() : GlobalFunctions::DatabaseFilePath();
}

// The first column of every row of a record set, as text.
QStringList firstColumn(RecordSet& rs)
{
    QStringList out;
    out.reserve(rs.RecordCount());
    for (; !rs.IsEOF(); rs.MoveNext())
        out.append(rs.IdxField(1).StringValue());
    return out;
}

} // namespace

// Two outcomes must be kept apart: nullopt means that the target is unknown, while a known target
// with an unknown operator gives a valid statement that yields no day. Callers treat the links of
// the criterion differently in the two cases.
std::optional<SqlStatement> CriterionSql(const QueryData& item)
{
    const QString& target = item.Target;
    const QString group = groupOf(target);
    const DayColumn* day = dayColumnOf(target);
    if (group.isEmpty() && !day)
        return std::nullopt;
    const QString op = comparison(item.Criteria);
    if (op.isEmpty())
        return SqlStatement{kNoDays, {}};
    if (day)
        return daySql(item, *day, op);
    if (target.startsWith(QLatin1String("NUM_")))
        return countSql(item, group, op);
    return itemSql(item, group, op);
}

// Keeps a day of the criterion only if its neighbour matches the linked criterion. With SubLastIdx
// set, 2024-03-10 stays when 2024-03-09 is among the linked days. Positions of links used are
// appended to `consumed`; an unknown target returns before that, so its links are later evaluated
// as criteria of their own.
std::optional<SqlStatement> GroupSql(const QList<QueryData>& items, qint32 position, QList<qint32>* consumed)
{
    if (position < 0 || position >= items.size())
        return std::nullopt;
    const QueryData& item = items.at(position);
    std::optional<SqlStatement> group = CriterionSql(item);
    if (!group)
        return std::nullopt;
    QStringList conditions;
    QVariantList values;
    const struct
    {
        qint32 link;
        const char* shift;
    } links[] = {{item.SubLastIdx, "-1 day"}, {item.SubNextIdx, "+1 day"}};
    for (const auto& l : links) {
        // Zero or less means no link, so the item at position 0 cannot be linked to; a position
        // past the end is ignored.
        if (l.link <= 0 || l.link >= items.size())
            continue;
        // A linked criterion on an unknown field keeps no day.
        const SqlStatement linked = CriterionSql(items.at(l.link)).value_or(SqlStatement{kNoDays, {}});
        conditions << QStringLiteral("date(substr(DatMerrowin, 1, 10), '") + QLatin1String(l.shift) +
                          QStringLiteral("') IN (") + linked.sql + QLatin1Char(')');
        values += linked.values;
        if (consumed)
            consumed->append(l.link);
    }
    if (conditions.isEmpty())
        return group;
    // The bound values must follow the order of the placeholders in the text: the inner statement
    // first, then the links in the order of their conditions.
    return SqlStatement{QStringLiteral("SELECT DatMerrowin FROM (") + group->sql + QStringLiteral(") WHERE ") +
                            conditions.join(QStringLiteral(" AND ")),
                        group->values + values};
}

// SQLite evaluates UNION and INTERSECT from left to right with equal rank, so A, then B with
// Relation 1, then C with another Relation means (A or B) and C. The Relation of the first
// criterion has no effect, as nothing stands before it.
SqlStatement SearchSql(const QList<QueryData>& items, bool descending, QList<qint32>* evaluated)
{
    SqlStatement search;
    QList<qint32> consumed;
    for (qint32 p = 0; p < items.size(); ++p) {
        // A criterion already used as a link of an earlier one must not join the chain again as a
        // condition on the day itself.
        if (consumed.contains(p))
            continue;
        const SqlStatement group = GroupSql(items, p, &consumed).value_or(SqlStatement{kNoDays, {}});
        consumed.append(p);
        if (!search.sql.isEmpty())
            search.sql += items.at(p).Relation == 1 ? QStringLiteral(" UNION ") : QStringLiteral(" INTERSECT ");
        search.sql += group.sql;
        search.values += group.values;
    }
    if (search.sql.isEmpty())
        search.sql = kNoDays;
    // The ORDER BY closes the whole compound statement, so it can be added only after the last
    // group.
    search.sql += descending ? QStringLiteral(" ORDER BY 1 DESC") : QStringLiteral(" ORDER BY 1");
    if (evaluated)
        *evaluated = consumed;
    return search;
}

// Runs on `db` as the caller hands it over, without connecting it here. An empty item list still
// yields a valid statement, one without days.
QStringList SearchDays(SqlDatabase& db, const QList<QueryData>& items, bool descending)
{
    findedQueryItem.clear();
    const SqlStatement search = SearchSql(items, descending, &findedQueryItem);
    if (auto rs = db.SQLSelect(search.sql, search.values))
        return firstColumn(*rs);

    // The one statement failed (a table missing, say): every criterion on its own, so that a
    // failing one only matches no day.
    return SearchDaysOneByOne(db, items, descending);
}

// Follows the same rules as SearchSql, but a criterion whose query fails adds an empty list
// instead of failing the search. Under "and" that empties the result so far; under "or" it changes
// nothing.
QStringList SearchDaysOneByOne(SqlDatabase& db, const QList<QueryData>& items, bool descending)
{
    findedQueryItem.clear();
    QStringList running;
    for (qint32 p = 0; p < items.size(); ++p) {
        if (findedQueryItem.contains(p))
            continue;
        const QStringList days = ExpressSqlForQItem(&db, items, items.at(p));
        // The first list goes through TwoArrayOr with an empty one, whatever its Relation: an
        // intersection with the empty start would lose every day. This also removes duplicates.
        if (items.at(p).Relation == 1 || p == 0)
            running = TwoArrayOr(running, days);
        else
            running = TwoArrayAnd(running, days);
        findedQueryItem.append(p);
    }
    // The days are sorted as text, which is also date order as long as they begin with yyyy-MM-dd.
    std::sort(running.begin(), running.end());
    if (descending)
        std::reverse(running.begin(), running.end());
    return running;
}

// The in-memory counterpart of GroupSql. The second link is tested only on the days that the first
// one left, so both must hold. Links are marked as evaluated even if no day remains, but not when
// the target is unknown.
QStringList ExpressSqlForQItem(SqlDatabase* db, const QList<QueryData>& items, const QueryData& item)
{
    const std::optional<SqlStatement> statement = CriterionSql(item);
    if (!statement)
        return {};
    QStringList days = getSqlToValues(db, *statement, kDayColumn);
    const struct
    {
        qint32 link;
        qint32 shift;
    } links[] = {{item.SubLastIdx, -1}, {item.SubNextIdx, 1}};
    for (const auto& l : links) {
        if (l.link <= 0 || l.link >= items.size())
            continue;
        ArrayCopy(ExpressSqlForQItemChild(db, items, items.at(l.link), days, l.shift), days);
        findedQueryItem.append(l.link);
    }
    return days;
}

// Returns those of `days` whose date, moved by `shift`, is among the days of the linked criterion.
// The original texts are returned, not the shifted ones, so the caller can go on filtering them.
QStringList ExpressSqlForQItemChild(SqlDatabase* db, const QList<QueryData>&, const QueryData& linked,
                                    const QStringList& days, qint32 shift)
{
    if (days.isEmpty())
        return {};
    const std::optional<SqlStatement> statement = CriterionSql(linked);
    if (!statement)
        return {};
    const QStringList found = getSqlToValues(db, *statement, kDayColumn);
    const QSet<QString> matching(found.cbegin(), found.cend());
    QStringList kept;
    for (const QString& day : days) {
        Date date;
        if (!KestrinShared::ParseDateExt(day, date, QStringLiteral("-"))) {
            // Such a day cannot be shifted; it is left out and the others are still tested.
            KestrinAssert::LogAndAssert(false, QStringLiteral("IsolateShared.ExpressSqlForQItemChild"), QString(),
                                        QStringLiteral("Failed to parse date."), false);
            continue;
        }
        // QDate carries the shift over month and year ends: 2024-03-01 with -1 is tested as
        // 2024-02-29. The comparison is on text, so a linked day must be stored in exactly this
        // form to match.
        const QString tested =
            QDate(date.Year(), date.Month(), date.Day()).addDays(shift).toString(QStringLiteral("yyyy-MM-dd"));
        if (matching.contains(tested))
            kept.append(day);
    }
    return kept;
}

// Opens a connection of its own on the file of `db`, leaving the caller's connection alone. A
// missing file, a failed connection and a failed query all give an empty list, which callers
// cannot tell from no match.
QStringList getSqlToValues(SqlDatabase* db, const SqlStatement& statement, const QString& column)
{
    const QString file = fileOf(db);
    if (statement.sql.isEmpty() || !QFileInfo(file).isFile())
        return {};
    SqlDatabase connection(file);
    if (!connection.Connect())
        return {};
    QStringList values;
    // The record set lives only within this block, so it is gone before the connection closes.
    if (auto rs = connection.SQLSelect(statement.sql, statement.values)) {
        for (; !rs->IsEOF(); rs->MoveNext())
            values.append(rs->Field(column).StringValue());
    }
    connection.Close();
    return values;
}

// Gives an empty text when there is no row, since QList::value returns a default for an index out
// of range.
QString getSqlToValue(SqlDatabase* db, const SqlStatement& statement, const QString& column)
{
    return getSqlToValues(db, statement, column).value(0);
}

// The two must be different objects: clearing the destination first would otherwise empty the
// source too.
void ArrayCopy(const QStringList& source, QStringList& destination)
{
    destination.clear();
    destination.append(source);
}

// Keeps the order and any duplicates of `first`.
QStringList TwoArrayAnd(const QStringList& first, const QStringList& second)
{
    const QSet<QString> in(second.cbegin(), second.cend());
    QStringList out;
    for (const QString& s : first) {
        if (in.contains(s))
            out.append(s);
    }
    return out;
}

// Appends what `first` lacks, in the order of `second`. Each addition is noted in the set, so a
// repeat within `second` is added once.
QStringList TwoArrayOr(const QStringList& first, const QStringList& second)
{
    QStringList out = first;
    QSet<QString> held(first.cbegin(), first.cend());
    for (const QString& s : second) {
        if (!held.contains(s)) {
            held.insert(s);
            out.append(s);
        }
    }
    return out;
}

// Inserts one row per criterion and stops at the first failure, leaving the rows written before it
// in place. It neither commits nor rolls back, so the caller must do so.
bool WriteQueryItems(SqlDatabase& db, const QList<QueryData>& items, const QString& name, bool indexFromExtraIndex)
{
    for (qint32 i = 0; i < items.size(); ++i) {
        const QueryData& q = items.at(i);
        DatabaseRecord row;
        row.Column(QStringLiteral("item_template_name"), name);
        row.IntegerColumn(QStringLiteral("item_query_index"), indexFromExtraIndex ? q.ExtraIndex : i);
        row.IntegerColumn(QStringLiteral("item_query_criteria"), q.Criteria);
        row.IntegerColumn(QStringLiteral("item_query_id"), q.ID);
        row.BooleanColumn(QStringLiteral("item_query_issub"), q.IsSub);
        row.IntegerColumn(QStringLiteral("item_query_relation"), q.Relation);
        row.IntegerColumn(QStringLiteral("item_query_sublastidx"), q.SubLastIdx);
        row.IntegerColumn(QStringLiteral("item_query_subnextidx"), q.SubNextIdx);
        row.Column(QStringLiteral("item_query_target"), q.Target);
        row.Column(QStringLiteral("item_query_targetsub"), q.TargetSub);
        // The target decides which of the three value columns is filled; the other two are not
        // set. The number is stored as the criterion holds it, without the 1 that daySql adds for
        // MED_TAKEN.
        if (q.Target == QLatin1String("NOTES"))
            row.Column(QStringLiteral("item_value_string"), q.Value.toString());
        else if (q.Target == QLatin1String("SLEEP_HOURS"))
            row.DoubleColumn(QStringLiteral("item_value_real"), q.Value.toDouble());
        else
            row.IntegerColumn(QStringLiteral("item_value_integer"), q.Value.toInt());
        if (!db.InsertRecord(QStringLiteral("templateitem"), row))
            return false;
    }
    return true;
}

// Stores all the items or none. An empty list counts as saved, even without a database, and is
// therefore tested before the null check.
bool SaveQueryItems(const QList<QueryData>& items, const QString& name, SqlDatabase* db, bool closeAfter,
                    bool indexFromExtraIndex)
{
    if (items.isEmpty())
        return true;
    if (!db)
        return false;
    SqlHelpers::Failure error;
    {
        QMutexLocker lock(&db->accessMutex());
        if (!SqlHelpers::ConnectOrShow(*db, SqlHelpers::At(QStringLiteral("IsolateShared.SaveQueryItems"))))
            return false;
        // The commit is tried only after every insert has succeeded; a failed commit takes the
        // same way out as a failed insert.
        if (WriteQueryItems(*db, items, name, indexFromExtraIndex) && db->Commit()) {
            if (closeAfter)
                db->Close();
            return true;
        }
        // RollBack returns the error as it stood before the transaction was undone, so the box
        // below can still tell the cause.
        error = SqlHelpers::RollBack(*db, closeAfter);
    }
    // Shown after the block has released the mutex, so that other users of the database do not
    // wait while the box is open.
    SqlHelpers::ShowFailedAssert(error, QStringLiteral("IsolateShared.SaveQueryItems"),
                                 QStringLiteral("Insert new record"), QStringLiteral("The template was not saved"));
    return false;
}

} // namespace IsolateShared
