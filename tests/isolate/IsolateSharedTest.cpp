#include "IsolateFixture.h"

#include "isolate/IsolateShared.h"
#include "platform/SysLog.h"

using namespace IsolateShared;

namespace {

// A main criterion with its linked criteria, as the criteria box lists them: main first,
// then "Day Before:", then "Day After:".
QList<QueryData> group(QueryData main, const std::optional<QueryData>& before,
                       const std::optional<QueryData>& after = std::nullopt)
{
    QList<QueryData> list{main};
    if (before) {
        list[0].SubLastIdx = int(list.size());
        QueryData b = *before;
        b.IsSub = true;
        list << b;
    }
    if (after) {
        list[0].SubNextIdx = int(list.size());
        QueryData a = *after;
        a.IsSub = true;
        list << a;
    }
    return list;
}

QString join(const QStringList& days)
{
    return days.join(QLatin1Char(' '));
}

} // namespace

class IsolateSharedTest : public IsolateTest
{
protected:
    void SetUp() override
    {
        IsolateTest::SetUp();
        buildDiary();
    }

    // The days of a search through the one statement, and through the criteria one by one;
    // both must agree.
    QString search(const QList<QueryData>& items, bool descending = false)
    {
        SqlDatabase db(dbFile());
        EXPECT_TRUE(db.Connect());
        const QStringList together = SearchDays(db, items, descending);
        const QStringList oneByOne = SearchDaysOneByOne(db, items, descending);
        EXPECT_EQ(together, oneByOne);
        return join(together);
    }
};

TEST_F(IsolateSharedTest, EveryFieldAndOperatorGivesItsDays)
{
    const struct
    {
        QueryData item;
        const char* days;
    } cases[] = {
        // Ratings: "Less Than" leaves out the days without a rating, "Is Not" keeps them.
        {criterion("MOOD", Less, 3), "2008-02-28 2009-02-28"},
        {criterion("MOOD", IsNot, 3), "2008-02-28 2008-02-29 2008-03-01 2009-02-28 2009-03-01 2010-01-01"},
        {criterion("MOOD", Greater, 5), "2008-02-29 2010-01-01"},
        {criterion("MOOD", Is, 5), "2009-03-01"},
        {criterion("COPED", Less, 3), "2009-12-31"},
        {criterion("SLEEP_QU", Is, 5), "2009-02-28 2009-03-01"},
        // Exercise and sleep hours: "Less Than" leaves out -1 (and NULL), keeps 0.
        {criterion("EXERCISE", Less, 30), "2008-03-01 2009-03-01 2010-01-01"},
        {criterion("EXERCISE", Is, 60), "2009-02-28"},
        {criterion("SLEEP_HOURS", Less, 7.5), "2009-03-01 2010-01-01"},
        {criterion("SLEEP_HOURS", Greater, 7.5), "2009-02-28 2009-12-31"},
        // Medication: the editor's 0 (yes) is the stored 1.
        {criterion("MED_TAKEN", Is, 0), "2008-02-28 2009-02-28 2010-01-01"},
        {criterion("MED_TAKEN", IsNot, 0), "2008-02-29 2008-03-01 2009-03-01 2009-12-31"},
        // Notes: letter case ignored, typed '%' and '_' matched literally, an apostrophe plain.
        {criterion("NOTES", Contains, "walk"), "2008-02-28 2009-02-28"},
        {criterion("NOTES", Contains, "% d"), "2009-12-31"},
        {criterion("NOTES", Contains, "_"), "2008-02-29"},
        {criterion("NOTES", Contains, "It's"), "2008-03-01"},
        {criterion("NOTES", Contains, ""), "2008-02-28 2008-02-29 2008-03-01 2009-02-28 2009-12-31 2010-01-01"},
        // Items: checked, not checked (only days with item rows), not rated, ratings.
        {criterion("STAYWELL", Is, Checked, "Walk"), "2008-02-28 2008-02-29 2009-02-28"},
        {criterion("STAYWELL", Is, NotChecked, "Walk"), "2008-03-01 2009-12-31"},
        {criterion("STAYWELL", IsNot, Checked, "Walk"), "2008-03-01 2009-12-31"},
        {criterion("STAYWELL", IsNot, NotChecked, "Walk"), "2008-02-28 2008-02-29 2009-02-28"},
        {criterion("STAYWELL", Greater, Checked, "Walk"), ""},
        {criterion("STAYWELL", Is, NotRated, "Walk"), "2008-02-28"},
        {criterion("STAYWELL", IsNot, 4, "Walk"), "2009-02-28"},
        {criterion("STAYWELL", Greater, 5, "Walk"), "2009-02-28"},
        {criterion("STAYWELL", Is, -1, "Walk"), ""},
        {criterion("STAYWELL", Is, Checked, "Friend's call"), "2008-03-01"},
        {criterion("TRIGGER", Is, Checked, "Walk"), "2008-03-01"},
        {criterion("SYMPTOM", Greater, 2, "Headache"), "2009-02-28"},
        // Counts: a day without checked rows of the group never counts as 0.
        {criterion("NUM_TRIGGER", Less, 2), "2008-02-28 2008-03-01 2009-12-31"},
        {criterion("NUM_TRIGGER", Is, 0), ""},
        {criterion("NUM_TRIGGER", Greater, 1), "2008-02-29"},
        {criterion("NUM_STAYWELL", Is, 1), "2008-02-28 2008-02-29 2008-03-01 2009-02-28"},
        // An operator code outside 0 to 4 and an unknown field match nothing.
        {criterion("MOOD", 7, 3), ""},
        {criterion("WEATHER", Is, 3), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search({c.item}), c.days)
            << c.item.Target.toStdString() << ' ' << c.item.Criteria << ' ' << c.item.Value.toString().toStdString();
}

TEST_F(IsolateSharedTest, LinkedDaysCrossMonthYearAndLeapDay)
{
    const struct
    {
        QList<QueryData> items;
        const char* days;
    } cases[] = {
        // The day before a leap day, and the day after it.
        {group(criterion("MOOD", Greater, 5), criterion("MOOD", Less, 3)), "2008-02-29"},
        {group(criterion("MOOD", Greater, 5), std::nullopt, criterion("COPED", Is, 7)), "2008-02-29"},
        // Across a new year, both ways.
        {group(criterion("MOOD", Greater, 5), criterion("MOOD", Is, 3)), "2010-01-01"},
        {group(criterion("MOOD", Is, 3), std::nullopt, criterion("MOOD", Greater, 5)), "2009-12-31"},
        // Across the end of a February without a leap day.
        {group(criterion("MOOD", Is, 5), criterion("SLEEP_QU", Is, 5)), "2009-03-01"},
        // A neighbour without a Merdate row meets no day condition, "Is Not" included; one
        // without item rows meets no item condition, "Not Checked" included.
        {group(criterion("MOOD", Greater, 5), std::nullopt, criterion("MOOD", IsNot, 1)), "2008-02-29"},
        {group(criterion("MOOD", Greater, 5), std::nullopt, criterion("STAYWELL", Is, NotChecked, "Walk")),
         "2008-02-29"},
        // Both links: the day before narrows first, the day after works on what it kept.
        {group(criterion("MOOD", Greater, 5), criterion("NUM_TRIGGER", Is, 1),
               criterion("TRIGGER", Is, Checked, "Walk")),
         "2008-02-29"},
        {group(criterion("MOOD", Greater, 5), criterion("NUM_TRIGGER", Is, 2)), ""},
        // A linked criterion that forms no query keeps no day.
        {group(criterion("MOOD", Greater, 5), criterion("STAYWELL", Greater, Checked, "Walk")), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search(c.items), c.days)
            << c.items.first().Target.toStdString() << " / " << c.items.last().Target.toStdString();
}

TEST_F(IsolateSharedTest, CriteriaJoinOnePositionAtATimeAndSort)
{
    const QueryData moodLow = criterion("MOOD", Less, 3);       // 2008-02-28 2009-02-28
    const QueryData moodHigh = criterion("MOOD", Greater, 5);   // 2008-02-29 2010-01-01
    const QueryData exercise = criterion("EXERCISE", Less, 30); // 2008-03-01 2009-03-01 2010-01-01
    const QueryData medication = criterion("MED_TAKEN", Is, 0); // 2008-02-28 2009-02-28 2010-01-01
    const auto any = [](QueryData q) {
        q.Relation = 1;
        return q;
    };
    EXPECT_EQ(search({moodHigh, exercise}), "2010-01-01");
    EXPECT_EQ(search({any(moodHigh), any(exercise)}), "2008-02-29 2008-03-01 2009-03-01 2010-01-01");
    EXPECT_EQ(search({any(moodHigh), any(exercise)}, true), "2010-01-01 2009-03-01 2008-03-01 2008-02-29");
    // (0 or 1) and 2.
    EXPECT_EQ(search({moodLow, any(moodHigh), medication}), "2008-02-28 2009-02-28 2010-01-01");
    // Under "All" a first criterion without days empties the result; under "Any" the rest decide.
    EXPECT_EQ(search({criterion("MOOD", Is, 9), exercise}), "");
    EXPECT_EQ(search({any(criterion("MOOD", Is, 9)), any(exercise)}), "2008-03-01 2009-03-01 2010-01-01");
    EXPECT_EQ(search({}), "");
}

TEST_F(IsolateSharedTest, LinkedCriteriaAreConsumedByTheirMainCriterion)
{
    // A consumed day-after criterion plays no part of its own, whatever its Relation.
    QList<QueryData> items = group(criterion("MOOD", Is, 3), std::nullopt, criterion("MOOD", Greater, 5, {}, 1));
    EXPECT_EQ(search(items), "2009-12-31");
    EXPECT_EQ(findedQueryItem, QList<qint32>({1, 0}));

    // A linked criterion that no main criterion names is evaluated at its own position.
    QueryData loose = criterion("MOOD", Greater, 5, {}, 1);
    loose.IsSub = true;
    EXPECT_EQ(search({criterion("MOOD", Is, 3), loose}), "2008-02-29 2009-12-31 2010-01-01");

    // A main criterion on an unknown field gives no day and consumes no link.
    items = group(criterion("WEATHER", Is, 1, {}, 1), criterion("MOOD", Is, 3, {}, 1));
    EXPECT_EQ(search(items), "2009-12-31");
    EXPECT_EQ(findedQueryItem, QList<qint32>({0, 1}));
}

TEST_F(IsolateSharedTest, OneStatementServesTheWholeSearch)
{
    const QList<QueryData> items =
        group(criterion("STAYWELL", Is, Checked, "Friend's call", 1), criterion("NOTES", Contains, "50%")) +
        QList<QueryData>{criterion("MOOD", Greater, 5, {}, 1)};
    QList<qint32> evaluated;
    const SqlStatement statement = SearchSql(items, true, &evaluated);
    // The text holds no value of the criteria; they are bound in order.
    EXPECT_FALSE(statement.sql.contains("Friend")) << statement.sql.toStdString();
    EXPECT_FALSE(statement.sql.contains("50")) << statement.sql.toStdString();
    EXPECT_EQ(statement.values, QVariantList({"Friend's call", "%50\\%%", 5}));
    EXPECT_TRUE(statement.sql.endsWith("ORDER BY 1 DESC"));
    EXPECT_EQ(evaluated, QList<qint32>({1, 0, 2}));

    SqlDatabase db(dbFile());
    ASSERT_TRUE(db.Connect());
    auto rs = db.SQLSelect(statement.sql, statement.values);
    ASSERT_TRUE(rs) << db.ErrorMessage().toStdString();
    EXPECT_EQ(rs->RecordCount(), 2); // 2010-01-01, 2008-02-29
}

TEST_F(IsolateSharedTest, AFailingStatementMatchesNoDayAndTheOthersStillCount)
{
    exec({"DROP TABLE RecordItemDefine"});
    SqlDatabase db(dbFile());
    ASSERT_TRUE(db.Connect());
    const QList<QueryData> items = {criterion("MOOD", Less, 3), criterion("STAYWELL", Is, Checked, "Walk", 1)};
    EXPECT_EQ(join(SearchDays(db, items, false)), "2008-02-28 2009-02-28");
    EXPECT_EQ(join(SearchDays(db, {criterion("STAYWELL", Is, Checked, "Walk"), items[0]}, false)), "");
}

TEST_F(IsolateSharedTest, UnreadableDaysAreLeftOutWithoutLosingTheRest)
{
    exec({"INSERT INTO Merdate (DatMerrowin, intFelt, Demo) VALUES ('2009-1x', 9, 1)",
          "INSERT INTO Merdate (DatMerrowin, intFelt, Demo) VALUES ('2009-12-30', 9, 1)",
          "INSERT INTO Merdate (DatMerrowin, intFelt, Demo) VALUES ('2008-02-27 late', 9, 1)"});
    QStringList logged;
    SysLog::setObserver([&logged](int, const QString& text) { logged << text; });
    KestrinAssert::setQuitHandler([](int) {});
    // The day after the unreadable text is still tested; a day with text after its first ten
    // characters is read by them and kept whole.
    const QStringList kept = ExpressSqlForQItemChild(nullptr, {}, criterion("MOOD", Less, 3),
                                                     {"2009-1x", "2009-02-27", "2008-02-27 late"}, 1);
    EXPECT_EQ(kept, QStringList({"2009-02-27", "2008-02-27 late"}));
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown.first().title, "Failed Assert");
    EXPECT_TRUE(dialogs.shown.first().message.contains("Failed to parse date.") ||
                dialogs.shown.first().explanation.contains("Failed to parse date."));
    SysLog::setObserver(nullptr);
    KestrinAssert::setQuitHandler(nullptr);

    // In the one statement the unreadable day has no neighbour and is left out quietly.
    EXPECT_EQ(search(group(criterion("MOOD", Is, 9), std::nullopt, criterion("MOOD", Is, 3))), "2009-12-30");
}

TEST_F(IsolateSharedTest, SetOperationsKeepOrderAndRepeatsAsSpecified)
{
    EXPECT_EQ(TwoArrayAnd({"x", "x", "y"}, {"x"}), QStringList({"x", "x"}));
    EXPECT_EQ(TwoArrayOr({"x", "x"}, {"y", "y", "x"}), QStringList({"x", "x", "y"}));
    QStringList target{"old"};
    ArrayCopy({"a", "b"}, target);
    EXPECT_EQ(target, QStringList({"a", "b"}));
    EXPECT_EQ(getSqlToValue(nullptr, {"SELECT DatMerrowin FROM Merdate WHERE 0", {}}, "DatMerrowin"), "");
    EXPECT_EQ(getSqlToValue(nullptr, {"SELECT DatMerrowin FROM Merdate WHERE intFelt = ?", {7}}, "DatMerrowin"),
              "2010-01-01");
}

TEST_F(IsolateSharedTest, TemplateCriteriaRowsAreWrittenWholeOrNotAtAll)
{
    QList<QueryData> items = {criterion("NOTES", Contains, "It's"), criterion("SLEEP_HOURS", Less, 7.5),
                              criterion("SYMPTOM", Is, Checked, "Headache"), criterion("MOOD", Is, 4)};
    for (int i = 0; i < items.size(); ++i)
        items[i].ExtraIndex = 10 - i;

    // An empty list touches nothing, not even the connection.
    SqlDatabase db(dbFile());
    EXPECT_TRUE(SaveQueryItems({}, "T", &db, true, false));
    EXPECT_FALSE(db.IsConnected());

    ASSERT_TRUE(SaveQueryItems(items, "T", &db, false, false));
    EXPECT_TRUE(db.IsConnected()); // close-after false leaves it to the caller
    db.Close();
    ASSERT_TRUE(SaveQueryItems(items, "Sync", &db, true, true));
    EXPECT_FALSE(db.IsConnected());
    const auto rows = [this](const QString& name) {
        SqlDatabase conn(dbFile());
        EXPECT_TRUE(conn.Connect());
        auto rs = conn.SQLSelect("SELECT item_query_index, item_value_integer, item_value_real, item_value_string "
                                 "FROM templateitem WHERE item_template_name = ? ORDER BY item_id",
                                 {name});
        QStringList out;
        for (; rs && !rs->IsEOF(); rs->MoveNext())
            out << QString("%1|%2|%3|%4")
                       .arg(rs->IdxField(1).StringValue(),
                            rs->IdxField(2).IsNull() ? "null" : rs->IdxField(2).StringValue(),
                            rs->IdxField(3).IsNull() ? "null" : rs->IdxField(3).StringValue(),
                            rs->IdxField(4).IsNull() ? "null" : rs->IdxField(4).StringValue());
        return out;
    };
    EXPECT_EQ(rows("T"), QStringList({"0|null|null|It's", "1|null|7.5|null", "2|-2|null|null", "3|4|null|null"}));
    EXPECT_EQ(rows("Sync").first(), "10|null|null|It's");

    // A failing row leaves no row of the call behind.
    exec({"CREATE TRIGGER fail BEFORE INSERT ON templateitem WHEN NEW.item_query_index = 2 "
          "BEGIN SELECT RAISE(ABORT, 'disk full'); END"});
    KestrinAssert::setQuitHandler([](int) {});
    EXPECT_FALSE(SaveQueryItems(items, "Broken", &db, true, false));
    EXPECT_TRUE(rows("Broken").isEmpty());
    EXPECT_EQ(dialogs.last().title, "Failed Assert");
    EXPECT_TRUE(dialogs.last().explanation.contains("IsolateShared.SaveQueryItems"));
    EXPECT_FALSE(db.IsConnected());
    KestrinAssert::setQuitHandler(nullptr);
}
