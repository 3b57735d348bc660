/*
 * Runs goal lists through the real goals table and reads them back as short texts. One helper
 * builds a list, another flattens what LoadAll answers into "content/status/order/type", so a
 * whole list is compared in one expectation. The tests cover the separation of lists by type, a
 * rewrite that fails half way, and a table that is gone. In each of them a failed read has to stay
 * distinguishable from an empty list.
 */
#include "RecordFixture.h"

#include "record/GoalsData.h"

namespace {

class GoalsDataTest : public RecordTest
{
protected:
    // Derives each field from the text and its position, so {"A", "B"} of type 0 reads back as
    // "A/a/0/0" and "B/b/1/0".
    static QList<GoalsData> goals(int type, const QStringList& contents)
    {
        QList<GoalsData> list;
        for (int i = 0; i < contents.size(); ++i) {
            GoalsData g;
            g.Content = contents.at(i);
            g.Status = contents.at(i).toLower();
            g.Order = i;
            g.Type = type;
            list.append(g);
        }
        return list;
    }
    static QStringList contents(const QList<GoalsData>& list)
    {
        QStringList out;
        for (const GoalsData& g : list)
            out << QString("%1/%2/%3/%4").arg(g.Content, g.Status).arg(g.Order).arg(g.Type);
        return out;
    }
    // The list as read, or "<failed>" when it could not be read.
    static QStringList loaded(int type)
    {
        const SqlHelpers::ReadAnswer<QList<GoalsData>> answer = GoalsData::LoadAll(type);
        return answer.ok() ? contents(answer.value()) : QStringList{"<failed>"};
    }
};

TEST_F(GoalsDataTest, ListsAreKeptApartAndLoadInTheirOrder)
{
    EXPECT_EQ(loaded(1), QStringList());
    // An empty list is answered with false, not counted as a successful insert of nothing.
    EXPECT_FALSE(GoalsData::InsertAll({}));
    // The rows go in as Z, X, Y with orders 2, 0, 1, so the X, Y, Z read below can only come from
    // sorting by the stored order.
    exec({"INSERT INTO goals VALUES ('Z', 'z', 2, 1)", "INSERT INTO goals VALUES ('X', 'x', 0, 1)",
          "INSERT INTO goals VALUES ('Y', 'y', 1, 1)", "INSERT INTO goals VALUES ('L', 'l', 0, 0)"});
    EXPECT_EQ(loaded(1), (QStringList{"X/x/0/1", "Y/y/1/1", "Z/z/2/1"}));

    ASSERT_TRUE(GoalsData::RemoveAll(1));
    EXPECT_EQ(loaded(1), QStringList());
    EXPECT_EQ(loaded(0), QStringList{"L/l/0/0"});

    ASSERT_TRUE(GoalsData::ReplaceAll(0, goals(0, {"A", "B"})));
    EXPECT_EQ(loaded(0), (QStringList{"A/a/0/0", "B/b/1/0"}));
    ASSERT_TRUE(GoalsData::InsertAll(goals(7, {"Q"})));
    EXPECT_EQ(loaded(7), QStringList{"Q/q/0/7"});
}

TEST_F(GoalsDataTest, AListRewriteThatFailsKeepsTheStoredList)
{
    ASSERT_TRUE(GoalsData::ReplaceAll(1, goals(1, {"First", "Second"})));
    // The trigger refuses only 'Bad'. In the rewrite below the old rows are already to be replaced
    // and "New" comes before the refused row, so both the removal and the first insert have to be
    // undone.
    exec({"CREATE TRIGGER refuse BEFORE INSERT ON goals WHEN NEW.goals_content = 'Bad' BEGIN SELECT "
          "RAISE(ABORT, 'refused'); END"});
    EXPECT_FALSE(GoalsData::ReplaceAll(1, goals(1, {"New", "Bad", "Third"})));
    EXPECT_TRUE(dialogs.last().message.contains("refused"));
    EXPECT_EQ(loaded(1), (QStringList{"First/first/0/1", "Second/second/1/1"}));
    // "Fine" precedes the refused goal and must not stay behind: the list still has its two goals.
    EXPECT_FALSE(GoalsData::InsertAll(goals(1, {"Fine", "Bad"})));
    EXPECT_EQ(loaded(1).size(), 2);

    SqlDatabase sync(home() + "/sync.db");
    ASSERT_TRUE(sync.CreateDatabaseFile());
    EXPECT_FALSE(goals(1, {"Bad"}).first().InsertTo(nullptr, true));
    // Queues the answer to the dialog that the next failing insert raises.
    dialogs.add(QStringLiteral("Continue"));
    EXPECT_FALSE(goals(1, {"Any"}).first().InsertTo(&sync, true)); // no goals table
    EXPECT_TRUE(dialogs.last().explanation.contains("Location: GoalsData.InsertTo"));
}

TEST_F(GoalsDataTest, AListThatCannotBeReadIsAFailureNotAnEmptyList)
{
    exec({"DROP TABLE goals"});
    const SqlHelpers::ReadAnswer<QList<GoalsData>> answer = GoalsData::LoadAll(1);
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.failure().code, 0);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.last().message.contains("Your goals could not be read"))
        << dialogs.last().message.toStdString();

    // Quiet: nothing is shown, and the answer still says why.
    const SqlHelpers::ReadAnswer<QList<GoalsData>> quiet = GoalsData::LoadAll(0, {.quiet = true});
    ASSERT_FALSE(quiet.ok());
    EXPECT_TRUE(quiet.failure().message.contains("goals")) << quiet.failure().message.toStdString();
    // The count is still the one from the loud read above.
    EXPECT_EQ(dialogs.shown.size(), 1);
}

} // namespace
