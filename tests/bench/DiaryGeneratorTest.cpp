/*
 * Builds diaries with DiaryGenerator and checks them from two sides: with plain SQL on the
 * finished file, and by loading the plan, goals and template through MerDatabase as the program
 * does. The fixture's generate replaces the file on each call, so a test works on the diary it
 * generated last. The criteria list is also checked by itself, without a database, and module rows
 * are added on top of an already generated diary. Where dialogs.shown is checked, no message may
 * have been shown on the way.
 */
#include "DiaryGenerator.h"
#include "database/DatabaseFixture.h"

#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerPlanData.h"
#include "platform/SqlDatabase.h"
#include "support/GlobalFunctions.h"

#include <QFile>
#include <QSet>

namespace {

// A fixed day keeps the results the same whatever today's date is, and 29 February takes the date
// arithmetic across a leap day.
const QDate kLastDay(2024, 2, 29);

class DiaryGeneratorTest : public DatabaseTest
{
protected:
    // Generates a diary afresh and returns its file.
    QString generate(int days, quint64 seed)
    {
        reset();
        // The old file has to go so that a second call in one test starts from nothing. The result
        // is ignored, as there may be no file yet.
        QFile::remove(dbFile());
        QString error;
        // GoogleTest's ASSERT macros need a function returning void, so this is an EXPECT: after a
        // failure the path is still returned and the test goes on.
        EXPECT_TRUE(DiaryGenerator::Generate(days, seed, kLastDay, &error)) << error.toStdString();
        return dbFile();
    }
};

} // namespace

TEST_F(DiaryGeneratorTest, TheSameSeedGivesTheSameDiary)
{
    // Each call overwrites the same path, so the first diary must be dumped to text before the
    // next one is generated.
    const QString first = OldDiaryFiles::dump(generate(60, 7));
    EXPECT_EQ(OldDiaryFiles::dump(generate(60, 7)), first);
    // Without this check a generator that ignored its seed would pass.
    EXPECT_NE(OldDiaryFiles::dump(generate(60, 8)), first);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.last().message.toStdString();
}

TEST_F(DiaryGeneratorTest, EveryDayIsRecordedWithRealisticContent)
{
    const int days = 365;
    const QString file = generate(days, 1);
    // The condition is pasted in after WHERE, so "1" counts all rows.
    auto count = [this](const char* where) {
        return value(QStringLiteral("SELECT count(*) FROM Merdate WHERE ") + QLatin1String(where)).toInt();
    };

    // Consecutive days ending on the last day, each with the six measures in their ranges.
    EXPECT_EQ(count("1"), days);
    EXPECT_EQ(value("SELECT max(DatMerrowin) FROM Merdate"), kLastDay.toString(Qt::ISODate));
    // Both ends count as days: 365 days ending on 2024-02-29 begin 364 days earlier, on
    // 2023-03-02. ISO dates sort as text in date order, so min and max find the ends.
    EXPECT_EQ(value("SELECT min(DatMerrowin) FROM Merdate"), kLastDay.addDays(1 - days).toString(Qt::ISODate));
    EXPECT_EQ(
        count("intFelt BETWEEN 1 AND 10 AND IntThingsWent BETWEEN 1 AND 10 AND IntSleepQuality BETWEEN 1 AND 10 "
              "AND IntSleepHours BETWEEN 0 AND 24 AND IntExercise BETWEEN 0 AND 60 AND intmedications IN (1, 2, 3) "
              "AND Demo = 1"),
        days);
    // A constant mood would pass the range check above; this one asks for at least six different
    // values.
    EXPECT_GT(value("SELECT count(DISTINCT intFelt) FROM Merdate").toInt(), 5);

    // Notes of every length up to the longest, with the characters that need care.
    EXPECT_GT(count("TxtNotes = ''"), 0);
    EXPECT_GT(count("length(TxtNotes) > 900"), 0);
    EXPECT_EQ(count("length(TxtNotes) > 2000"), 0);
    SqlDatabase db(file);
    ASSERT_TRUE(db.Connect());
    auto rs = db.SQLSelect(QStringLiteral("SELECT TxtNotes FROM Merdate"));
    ASSERT_TRUE(rs);
    QString notes;
    // All notes are joined into one string, so a character has to turn up somewhere in the year,
    // not in each note.
    for (; !rs->IsEOF(); rs->MoveNext())
        notes += rs->Field(QStringLiteral("TxtNotes")).StringValue();
    for (QChar c : {QChar('"'), QChar('\''), QChar(','), QChar('<'), QChar('>'), QChar('&'), QChar('\n')})
        EXPECT_TRUE(notes.contains(c)) << int(c.unicode());
    // Letters above 127 lie outside ASCII and take more than one byte in UTF-8.
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](QChar c) { return c.isLetter() && c.unicode() > 127; }));

    // A realistic share of the items, checked on existing days by existing definitions, about
    // half of them rated.
    const double perDay = value("SELECT count(*) FROM RecordItem").toDouble() / days;
    EXPECT_GT(perDay, 4);
    EXPECT_LT(perDay, 20);
    EXPECT_GE(value("SELECT count(DISTINCT ItemID) FROM RecordItem").toInt(), 55);
    // Counts the rows that break a rule, so the answer must be 0.
    EXPECT_EQ(value("SELECT count(*) FROM RecordItem WHERE NoteDate NOT IN (SELECT DatMerrowin FROM Merdate) "
                    "OR ItemID NOT IN (SELECT ID FROM RecordItemDefine) OR ItemValue NOT BETWEEN 0 AND 10 "
                    "OR IsCheck <> '1'")
                  .toInt(),
              0);
    // In SQLite a comparison yields 0 or 1, so its average is the share of rated items: 3 rated
    // out of 6 give 0.5. An ItemValue of 0 counts as not rated.
    const double rated = value("SELECT avg(ItemValue > 0) FROM RecordItem").toDouble();
    EXPECT_GT(rated, 0.3);
    EXPECT_LT(rated, 0.7);
}

TEST_F(DiaryGeneratorTest, ThePlanGoalsAndTemplatesReadBackThroughTheProgram)
{
    generate(30, 3);
    reset();
    // From here the diary is read through the program's own database object; db refers to it and
    // is valid only until GlobalFunctions::db is replaced.
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    MerDatabase& db = *GlobalFunctions::db;
    MerPlanData plan;
    plan.ID = 0;
    ASSERT_TRUE(DBShared::LoadObject(&db, &plan, QString(), true));
    EXPECT_FALSE(plan.Triggers.isEmpty());
    EXPECT_FALSE(plan.GettingHelp.isEmpty());
    // Each type is counted separately, so many goals of one can't hide a lack of the other.
    for (int type : {0, 1})
        EXPECT_GE(db.SqlFirstItemvalue(QStringLiteral("SELECT count(*) AS n FROM goals WHERE goals_type = ?"), {type},
                                       QStringLiteral("n"), 1)
                      .value()
                      .toInt(),
                  3);

    EXPECT_TRUE(db.GetAllTemplateNames().contains(DiaryGenerator::IsolateTemplateName));
    const QList<QueryData> expected = DiaryGenerator::IsolateCriteria();
    const auto storedAnswer = db.GetTemplateItems(DiaryGenerator::IsolateTemplateName);
    ASSERT_TRUE(storedAnswer.ok());
    const QList<QueryData>& stored = storedAnswer.value();
    // This must stop the test on a mismatch, because the loop uses expected's indexes on stored.
    ASSERT_EQ(stored.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(stored[i].Target, expected[i].Target) << i;
        EXPECT_EQ(stored[i].TargetSub, expected[i].TargetSub) << i;
        EXPECT_EQ(stored[i].Criteria, expected[i].Criteria) << i;
        // Compared as text, so a number that comes back from the database as a string still
        // matches.
        EXPECT_EQ(stored[i].Value.toString(), expected[i].Value.toString()) << i;
        EXPECT_EQ(stored[i].ID, expected[i].ID) << i;
        EXPECT_EQ(stored[i].IsSub, expected[i].IsSub) << i;
        EXPECT_EQ(stored[i].Relation, expected[i].Relation) << i;
        // The links are positions in the list, so they only hold if the criteria come back in the
        // order they were saved.
        EXPECT_EQ(stored[i].SubLastIdx, expected[i].SubLastIdx) << i;
        EXPECT_EQ(stored[i].SubNextIdx, expected[i].SubNextIdx) << i;
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.last().message.toStdString();
}

TEST(IsolateCriteriaTest, CoverEveryFieldAndOperatorAndLinkedDays)
{
    const QList<QueryData> criteria = DiaryGenerator::IsolateCriteria();
    QSet<QString> targets;
    QSet<int> operators;
    int before = 0;
    int after = 0;
    for (const QueryData& q : criteria) {
        targets << q.Target;
        operators << q.Criteria;
        // Pairs each link with the counter it raises; a negative index means there is no link.
        for (auto [index, count] : {std::pair{q.SubLastIdx, &before}, std::pair{q.SubNextIdx, &after}}) {
            if (index < 0)
                continue;
            // Has to come before the index is used on the list below.
            ASSERT_LT(index, criteria.size());
            // A link must lead to a criterion marked as a sub-criterion that carries the same ID
            // as the one pointing to it.
            EXPECT_TRUE(criteria[index].IsSub);
            EXPECT_EQ(criteria[index].ID, q.ID);
            ++*count;
        }
    }
    // Sets drop repeats, so a field may be used more than once, but a missing or an unexpected one
    // fails the comparison.
    EXPECT_EQ(targets, (QSet<QString>{"MOOD", "COPED", "EXERCISE", "SLEEP_QU", "SLEEP_HOURS", "MED_TAKEN", "STAYWELL",
                                      "TRIGGER", "SYMPTOM", "NUM_STAYWELL", "NUM_TRIGGER", "NUM_SYMPTOM", "NOTES"}));
    EXPECT_EQ(operators, (QSet<int>{0, 1, 2, 3, 4}));
    // Exactly one link of each kind, so both directions are covered.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
}

TEST_F(DiaryGeneratorTest, ModulesGetTheirRowsOnEveryDayThroughTheProgramsSave)
{
    generate(12, 3);
    QString error;
    ASSERT_TRUE(
        DiaryGenerator::GenerateModules(DiaryGenerator::BenchModules, DiaryGenerator::BenchModuleRows, 3, &error))
        << error.toStdString();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(value("SELECT count(*) FROM modtable"), "5");
    // The values are joined without a separator, one digit for each module: a single 0 and four
    // 1s.
    EXPECT_EQ(value("SELECT group_concat(mprop_value, '') FROM modprop WHERE mprop_name = 'ShowLastRecords' ORDER BY "
                    "mprop_belongsto"),
              "01111");
    // Twenty own rows of every module on every day, ordered 0 to 19, each with its three values.
    EXPECT_EQ(value("SELECT count(*) FROM (SELECT mrecord_date, mrecord_module_id, count(*) AS n, min(mrecord_order) "
                    "AS lo, max(mrecord_order) AS hi FROM modrecord WHERE mrecord_refer_id = -1 GROUP BY 1, 2) WHERE "
                    "n = 20 AND lo = 0 AND hi = 19"),
              "60");
    // 12 days times 5 modules gives the 60 groups above; with 20 rows each and 3 values a row that
    // makes 3600.
    EXPECT_EQ(value("SELECT count(*) FROM modrecordvalue"), QString::number(12 * 5 * 20 * 3));
    // In LIKE an underscore stands for exactly one character, so this matches a date and time with
    // zero seconds and a whole-hour offset of either sign. The 1200 matches are one value for each
    // row.
    EXPECT_EQ(value("SELECT count(*) FROM modrecordvalue WHERE mvalue_value LIKE '____-__-__T__:__:00+__:00' OR "
                    "mvalue_value LIKE '____-__-__T__:__:00-__:00'"),
              QString::number(12 * 5 * 20));
}
