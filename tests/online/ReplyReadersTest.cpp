// The readers of the service's replies, over small replies written out here, as tables of cases.
#include "OnlineFixture.h"

#include "ScopedTimeZone.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "online/DataReader.h"
#include "online/DefineReader.h"
#include "online/GoalsReader.h"
#include "online/ItemReader.h"
#include "online/LoginReplyReader.h"
#include "online/PlanReader.h"
#include "online/SettingReader.h"
#include "online/SyncShared.h"
#include "online/TemplateReader.h"
#include "online/UploadReplyReader.h"
#include "platform/Clock.h"
#include "platform/SqlDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

// One field pair, and one record of field pairs in the service's item form.
QString pair(const QString& key, const QString& value)
{
    // The value goes in as it stands, without escaping: callers write entities such as &amp;
    // themselves, and can nest further elements in it. The two-argument arg() replaces both places
    // in one pass, so a percent sign in the key cannot disturb the value.
    return QStringLiteral("<item><key>%1</key><value>%2</value></item>").arg(key, value);
}

QString record(const QStringList& pairs, const QString& element = QStringLiteral("item"))
{
    // The fields sit inside the value of an outer pair whose key is 0. The element name can be
    // changed to test how strictly a reader looks at it.
    return QStringLiteral("<%1><key>0</key><value>%2</value></%1>").arg(element, pairs.join(QString()));
}

QString reply(const QString& function, const QString& data, const QString& type = QStringLiteral("S"))
{
    // Function, type and data come in this order. Some readers judge a reply by what they have
    // read so far, so cases about another order write their XML out by hand.
    return QStringLiteral("<?xml version=\"1.0\"?><response><function>%1</function><type>%2</type><data>%3</data>"
                          "</response>")
        .arg(function, type, data);
}

// A refused call: type "E" with the service's code and message.
QString refusal(const QString& function, const QString& message, const QString& type = QStringLiteral("E"))
{
    // Passing "S" as the type gives a reply that carries an error text without being a refusal,
    // which is how the tests reach the wrong-function messages that quote the service.
    return QStringLiteral("<response><function>%1</function><type>%2</type><error_code>1</error_code>"
                          "<error_msg>%3</error_msg></response>")
        .arg(function, type, message);
}

// Runs the readers against the temporary sync database instead of the open diary. read() feeds one
// reply to a new reader, stored() shows what reached the file, and messages() and progress show
// what the user would have seen. The recorded boxes and progress pile up over several reads in one
// test, so loops clear them before a case that compares whole lists.
class ReplyReadersTest : public OnlineTest
{
protected:
    // The base class must run first, since the temporary database is made by the diary database
    // that it opens. Here sync merely gets its file name; the tests hand it to the readers
    // unopened.
    void SetUp() override
    {
        OnlineTest::SetUp();
        ASSERT_TRUE(GlobalFunctions::db->MakeTempDBForSync());
        sync.setDatabaseFile(GlobalFunctions::db->GetSyncDBFile());
    }
    // The connection to the temporary file is closed before the base class drops the database that
    // made it.
    void TearDown() override
    {
        sync.Close();
        OnlineTest::TearDown();
    }

    ReaderHooks hooks()
    {
        ReaderHooks h;
        // Reads the member at the time of the call, so a test can set stop before a read or
        // between two reads without making new hooks.
        h.stopRequested = [this] { return stop; };
        h.progress = [this](qint32 done, qint32 total) { progress << QStringLiteral("%1/%2").arg(done).arg(total); };
        return h;
    }
    template <typename Reader> bool read(const QString& text)
    {
        // A new reader for each reply, so nothing read from one reply can carry over into the
        // next.
        Reader reader(&sync, hooks());
        return reader.Read(text);
    }
    // Looks through a connection of its own, opened by rows(), so the result is what has been
    // committed to the file and not what sync still holds.
    QStringList stored(const QString& sql) { return rows(sync.DatabaseFile(), sql); }
    QStringList messages() const
    {
        QStringList all;
        for (const Dialogs::Shown& s : dialogs.shown)
            all << s.message;
        return all;
    }

    SqlDatabase sync;
    bool stop = false;
    QStringList progress;
};

// One record with awkward values: "3.9" loses its fraction and becomes 3, "x" becomes 0, entities
// are decoded in the notes while the line break stays, and the user id and the unknown key are
// dropped without a message.
TEST_F(ReplyReadersTest, DaysAreStoredFieldByField)
{
    const QString day =
        record({pair("data_user_id", "77"), pair("data_date", "2024-02-29"), pair("data_mood", "7"),
                pair("data_coped", "3.9"), pair("data_sleep_quality", "x"), pair("data_sleep_hours", "7.5"),
                pair("data_exercise", "45"), pair("data_medication", "0"), pair("data_notes", "a &amp; b\n&lt;i&gt;"),
                pair("data_demo", "T"), pair("unknown", "1")});
    ASSERT_TRUE(read<DataReader>(reply("download_data", day)));
    EXPECT_EQ(stored("SELECT * FROM Merdate"),
              QStringList("DatMerrowin=2024-02-29|intFelt=7|IntThingsWent=3|IntSleepQuality=0|IntSleepHours=7.5|"
                          "IntExercise=45|intmedications=1|TxtNotes=a & b\n<i>|Demo=0"));
    EXPECT_EQ(progress, QStringList("1/1"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Medication moves up by one, so 0, 1 and 2 become 1, 2 and 3, while -1 becomes 3 as well. An
// empty value is not the same as a missing key: an empty medication gives 1 and a missing one 3,
// and an empty demo flag gives 1 and a missing one 0. Empty hours are stored as NULL, which keeps
// them apart from a real 0.
TEST_F(ReplyReadersTest, DayValuesMapAsTheServiceCodesThem)
{
    const struct
    {
        const char* key;
        const char* value;
        const char* column;
    } cases[] = {
        {"data_medication", "-1", "intmedications=3"},
        {"data_medication", "1", "intmedications=2"},
        {"data_medication", "2", "intmedications=3"},
        {"data_medication", "", "intmedications=1"},
        {"data_demo", "t", "Demo=0"},
        {"data_demo", "f", "Demo=1"},
        {"data_demo", "", "Demo=1"},
        {"data_sleep_hours", "", "IntSleepHours=NULL"},
        {"data_sleep_hours", "0", "IntSleepHours=0.0"},
        {"data_mood", "", "intFelt=0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Rows of earlier cases stay in the table, so each case gets a date of its own, from
        // 2024-01-01 on, and the query below asks for that date alone.
        const QString date = QDate(2024, 1, 1).addDays(n++).toString("yyyy-MM-dd");
        ASSERT_TRUE(read<DataReader>(reply("download_data", record({pair("data_date", date), pair(c.key, c.value)}))));
        const QStringList row = stored(QStringLiteral("SELECT * FROM Merdate WHERE DatMerrowin = '%1'").arg(date));
        ASSERT_EQ(row.size(), 1);
        EXPECT_TRUE(row.first().contains(QLatin1String(c.column)))
            << c.key << "=" << c.value << ": " << row.first().toStdString();
    }
    // Without the keys, the defaults of a new day: no hours, no exercise, not applicable, a sample day.
    ASSERT_TRUE(read<DataReader>(reply("download_data", record({pair("data_date", "2024-06-01")}))));
    EXPECT_EQ(stored("SELECT * FROM Merdate WHERE DatMerrowin = '2024-06-01'"),
              QStringList("DatMerrowin=2024-06-01|intFelt=0|IntThingsWent=0|IntSleepQuality=0|IntSleepHours=NULL|"
                          "IntExercise=-1|intmedications=3|TxtNotes=|Demo=0"));
}

// The reader returns false, shows exactly one box and leaves no row, whichever part of the reply
// is at fault. That includes a refusal that arrives after the data, so rows may not be kept before
// the whole reply has been judged. The service's "Not &amp; now" appears undecoded because that
// text is cut from the raw reply.
TEST_F(ReplyReadersTest, ADownloadReplyIsRefusedWholeWhenAnythingIsWrong)
{
    // A day that would be stored on its own. Cases that include it show that good rows are given
    // up with the rest of the reply.
    const QString day = record({pair("data_date", "2024-01-01")});
    const struct
    {
        const char* name;
        QString text;
        const char* message;
    } cases[] = {
        {"not XML", "<response><function>download_data</function", "Failed to parse data returned by the server."},
        {"empty", "", "Failed to parse data returned by the server."},
        {"no nodes", "<response/>", "Failed to parse data returned by the server (no node found)."},
        {"another call's reply", reply("download_item", day),
         "An internal error has occurred. Function name is incorrect."},
        {"no function", "<r><type>S</type><data>" + day + "</data></r>",
         "An internal error has occurred. Function name is incorrect."},
        {"no type", "<r><function>download_data</function><data>" + day + "</data></r>",
         "An internal error has occurred. Failed to get main entries. "},
        {"refused after the rows",
         "<r><function>download_data</function><data>" + day +
             "</data><type>E</type><error_msg>Not &amp; now"
             "</error_msg></r>",
         "An internal error has occurred. Failed to get main entries. Not &amp; now"},
        {"a child that is no item", reply("download_data", day + "<other/>"),
         "An internal error has occurred. Item node is not named 'item'."},
        {"a pair without its name", reply("download_data", record({"<item><key/><value>1</value></item>"})),
         "Failed to parse data returned by the server."},
        {"nested 400,000 deep",
         reply("download_data",
               "<item>" + QString("<a>").repeated(400000) + QString("</a>").repeated(400000) + "</item>"),
         "Failed to parse data returned by the server."},
        {"a record nested deeper than any reply",
         reply("download_data",
               record({pair("data_date", "2024-01-01")}) + QString("<a>").repeated(40) + QString("</a>").repeated(40)),
         "Failed to parse data returned by the server."},
    };
    // The table is not emptied between cases, because each of them must leave it empty.
    for (const auto& c : cases) {
        dialogs.shown.clear();
        log.clear();
        EXPECT_FALSE(read<DataReader>(c.text)) << c.name;
        EXPECT_EQ(messages(), QStringList(QString::fromLatin1(c.message))) << c.name;
        // The box must show its text as plain text, since parts of it can come from the service
        // and could hold markup. value(0) gives a default entry when no box was shown, so the
        // check does not run past the end of the list.
        EXPECT_TRUE(dialogs.shown.value(0).plainText) << c.name;
        EXPECT_TRUE(stored("SELECT * FROM Merdate").isEmpty()) << c.name;
        // The reply itself must stay out of the log; its function tag serves as the mark to look
        // for.
        for (const QString& entry : log)
            EXPECT_FALSE(entry.contains("<function>")) << c.name << ": the reply was logged";
    }
}

TEST_F(ReplyReadersTest, AValueTheRecordPageCannotHoldRefusesTheWholeReply)
{
    const struct
    {
        const char* key;
        const char* value;
        const char* shown; // the value as the message names it; nullptr: the day is taken
    } cases[] = {
        {"data_mood", "2147483647", "mood 2147483647"},
        {"data_mood", "11", "mood 11"},
        {"data_mood", "-1", "mood -1"},
        {"data_mood", "10", nullptr},
        {"data_coped", "99", "coping 99"},
        {"data_sleep_quality", "-3", "sleep quality -3"},
        {"data_sleep_quality", "0", nullptr},
        {"data_exercise", "61", "exercise 61"},
        {"data_exercise", "-2", "exercise -2"},
        {"data_exercise", "60", nullptr},
        {"data_exercise", "-1", nullptr},
        {"data_sleep_hours", "1e20", "hours of sleep 1e+20"},
        {"data_sleep_hours", "24.25", "hours of sleep 24.25"},
        {"data_sleep_hours", "-0.5", "hours of sleep -0.5"},
        {"data_sleep_hours", "24", nullptr},
        {"data_sleep_hours", "-1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1=%2").arg(c.key, c.value).toStdString());
        // Taken cases leave two days behind, so the table is emptied before each round. The
        // connection is closed again because the readers otherwise get sync unopened.
        ASSERT_TRUE(sync.Connect());
        ASSERT_TRUE(sync.SQLExecute("DELETE FROM Merdate"));
        ASSERT_TRUE(sync.Commit());
        sync.Close();
        dialogs.shown.clear();
        // A good day first: it goes too when the second is refused.
        const QString data = record({pair("data_date", "2024-01-01"), pair("data_mood", "5")}) +
                             record({pair("data_date", "2024-01-02"), pair(c.key, c.value)});
        // The new variable hides the member template of the same name from its own initialiser on,
        // so the call has to go through this->.
        const bool read = this->read<DataReader>(reply("download_data", data));
        if (!c.shown) {
            EXPECT_TRUE(read);
            // Both days must be there, the good one and the one with the value at the edge.
            EXPECT_EQ(stored("SELECT DatMerrowin FROM Merdate").size(), 2);
            EXPECT_TRUE(dialogs.shown.isEmpty());
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_TRUE(stored("SELECT DatMerrowin FROM Merdate").isEmpty());
        // The date in the message is that of the refused day, not of the good day before it, so
        // the user can tell which entry is meant.
        EXPECT_EQ(messages(),
                  QStringList("The server sent a day that the diary cannot hold (" + QString::fromLatin1(c.shown) +
                              " on 2024-01-02). The download was stopped and your diary was left as "
                              "it was."));
    }
}

// A stop counts as neither failure nor message: Read() returns true although nothing was stored. A
// caller therefore cannot take true as proof that the data arrived and has to look at its own stop
// state as well.
TEST_F(ReplyReadersTest, AStopRequestEndsTheReadingWithNothingStored)
{
    stop = true;
    EXPECT_TRUE(read<DataReader>(reply("download_data", record({pair("data_date", "2024-01-01")}))));
    EXPECT_TRUE(stored("SELECT * FROM Merdate").isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// A date that cannot be read drops just its own record, unlike a value out of range, which refuses
// the reply. Month 13 and the short form "24-1-1" are both left out, yet each still counts in the
// progress, so that it ends at 3/3.
TEST_F(ReplyReadersTest, ADayThatIsNoDayIsLeftOut)
{
    const QString data = record({pair("data_date", "2024-13-01")}) + record({pair("data_date", "24-1-1")}) +
                         record({pair("data_date", "2024-01-02")});
    ASSERT_TRUE(read<DataReader>(reply("download_data", data)));
    EXPECT_EQ(stored("SELECT DatMerrowin FROM Merdate"), QStringList("DatMerrowin=2024-01-02"));
    EXPECT_EQ(progress, (QStringList{"1/3", "2/3", "3/3"}));
}

// An item is kept when it is checked or has a rating above 0. A rating of -1 means none: with a
// check it is stored as 0, without one the item is left out. Negative ratings on unchecked items,
// such as -3, are passed over without a message.
TEST_F(ReplyReadersTest, ItemsAreStoredWhenCheckedOrRated)
{
    const struct
    {
        const char* checked;
        const char* value;
        const char* row; // nullptr: not stored
    } cases[] = {
        {"t", "-1", "NoteDate=2024-01-01|ItemID=5|ItemValue=0|IsCheck=1"},
        {"f", "4", "NoteDate=2024-01-01|ItemID=5|ItemValue=4|IsCheck=0"},
        {"T", "0", "NoteDate=2024-01-01|ItemID=5|ItemValue=0|IsCheck=1"},
        {"f", "0", nullptr},
        {"f", "-1", nullptr},
        {"f", "-3", nullptr},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sync.Connect());
        ASSERT_TRUE(sync.SQLExecute("DELETE FROM RecordItem"));
        ASSERT_TRUE(sync.Commit());
        sync.Close();
        // The hooks append to this list, and each case expects its own single entry.
        progress.clear();
        const QString item = record({pair("item_user_id", "1"), pair("item_date", "2024-01-01"), pair("item_id", "5"),
                                     pair("item_value", c.value), pair("item_checked", c.checked)});
        ASSERT_TRUE(read<ItemReader>(reply("download_item", item)));
        EXPECT_EQ(stored("SELECT * FROM RecordItem"), c.row ? QStringList(c.row) : QStringList())
            << c.checked << " " << c.value;
        // An item that is read but not stored still counts as done.
        EXPECT_EQ(progress, QStringList("1/1"));
    }
    // The name of the call is checked even when the data is empty, so a reply for days cannot pass
    // as a list of items without entries.
    EXPECT_FALSE(read<ItemReader>(reply("download_data", QString())));
    EXPECT_EQ(messages().last(), "An internal error has occurred. Function name is incorrect.");
    EXPECT_FALSE(read<ItemReader>(refusal("download_item", "Later")));
    EXPECT_EQ(messages().last(), "An internal error has occurred. Failed to get data of items. Later");
}

// Whether a bad rating matters depends on whether the item would be stored. A checked item with -2
// or -3 is refused, but an unchecked one with -3 is dropped before its rating counts. Ratings
// above 10 refuse the reply either way, and -1 stays the accepted mark for no rating.
TEST_F(ReplyReadersTest, AnItemRatingTheRecordPageCannotHoldRefusesTheWholeReply)
{
    const struct
    {
        const char* checked;
        const char* value;
        bool refused;
    } cases[] = {
        {"t", "99", true}, {"f", "2147483647", true}, {"t", "11", true},  {"t", "-3", true},
        {"t", "-2", true}, {"f", "10", false},        {"t", "-1", false}, {"f", "-3", false}, // not stored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("checked %1, rating %2").arg(c.checked, c.value).toStdString());
        ASSERT_TRUE(sync.Connect());
        ASSERT_TRUE(sync.SQLExecute("DELETE FROM RecordItem"));
        ASSERT_TRUE(sync.Commit());
        sync.Close();
        dialogs.shown.clear();
        // A good item first: it goes too when the second is refused.
        const QString data = record({pair("item_date", "2024-01-01"), pair("item_id", "4"), pair("item_value", "3")}) +
                             record({pair("item_date", "2024-01-02"), pair("item_id", "5"), pair("item_value", c.value),
                                     pair("item_checked", c.checked)});
        const bool read = this->read<ItemReader>(reply("download_item", data));
        if (!c.refused) {
            EXPECT_TRUE(read);
            // Asks just for some row, since the unchecked -3 leaves the good item alone in the
            // table while the other accepted cases leave two rows.
            EXPECT_FALSE(stored("SELECT * FROM RecordItem").isEmpty());
            EXPECT_TRUE(dialogs.shown.isEmpty());
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_TRUE(stored("SELECT * FROM RecordItem").isEmpty());
        EXPECT_EQ(messages(), QStringList("The server sent an item that the diary cannot hold (rating " +
                                          QString::fromLatin1(c.value) +
                                          " on 2024-01-02). The download was stopped and your diary was left as "
                                          "it was."));
    }
}

// A missing flag and an empty one differ: the third record has no flags and gets 1 for both, while
// the empty rateable flag of the second gives 0. The type number decides the group name, with 0
// for Stay, 1 for Trigger and 2 for Symptom, and a missing number becomes 0. An empty caption is
// allowed.
TEST_F(ReplyReadersTest, DefinitionsTakeTheirFlagsAndGroups)
{
    ASSERT_TRUE(sync.Connect());
    // The expected lists below are the whole table, so it has to start out empty.
    ASSERT_TRUE(sync.SQLExecute("DELETE FROM RecordItemDefine"));
    ASSERT_TRUE(sync.Commit());
    sync.Close();
    const QString data = record({pair("define_user_id", "9"), pair("define_caption", "Walk &amp; talk"),
                                 pair("define_id", "70"), pair("define_displayable", "t"), pair("define_rateable", "f"),
                                 pair("define_type", "1"), pair("define_number", "3")}) +
                         record({pair("define_caption", ""), pair("define_id", "71"), pair("define_displayable", "T"),
                                 pair("define_rateable", ""), pair("define_type", "2")}) +
                         record({pair("define_caption", "Tea"), pair("define_id", "72"), pair("define_type", "0")});
    ASSERT_TRUE(read<DefineReader>(reply("download_define", data)));
    EXPECT_EQ(stored("SELECT Caption, ID, CanBeShowed, CanBeMarked, UIType, Type, Number FROM RecordItemDefine"),
              (QStringList{"Caption=Walk & talk|ID=70|CanBeShowed=1|CanBeMarked=0|UIType=Trigger|Type=1|Number=3",
                           "Caption=|ID=71|CanBeShowed=1|CanBeMarked=0|UIType=Symptom|Type=2|Number=0",
                           "Caption=Tea|ID=72|CanBeShowed=1|CanBeMarked=1|UIType=Stay|Type=0|Number=0"}));
    EXPECT_EQ(progress, (QStringList{"1/3", "2/3", "3/3"}));

    // A definition of no group is refused, with the reply.
    EXPECT_FALSE(read<DefineReader>(reply("download_define", record({pair("define_id", "73")}))));
    // The box from the failed insert must come first; whatever the reader may show after it is not
    // looked at here.
    EXPECT_EQ(messages().first(), "ItemDefinition.InsertTo: No This Type.");
    EXPECT_FALSE(read<DefineReader>(refusal("download_define", "No")));
    EXPECT_EQ(messages().last(), "An internal error has occurred. Failed to get data definitions. No");
}

// Goals are found by their shape and not by their element name, so <goal> is as good as <item>.
// Children without content, and those whose key is empty, are skipped without a message, but a
// child that begins with something other than a key refuses the reply. Keys that are missing give
// an empty status, order 0 and type 0.
TEST_F(ReplyReadersTest, GoalsAreTheChildrenOfDataLedByAKey)
{
    const QString goals = record({pair("goals_user_id", "1"), pair("goals_content", "Sleep &amp; rest"),
                                  pair("goals_status", "Done"), pair("goals_order", "2"), pair("goals_type", "1")}) +
                          "<empty/><hollow><key/></hollow>" +
                          record({pair("goals_content", "Walk")}, QStringLiteral("goal"));
    ASSERT_TRUE(read<GoalsReader>(reply("download_goals", goals)));
    EXPECT_EQ(stored("SELECT * FROM goals"),
              (QStringList{"goals_content=Sleep & rest|goals_status=Done|goals_order=2|goals_type=1",
                           "goals_content=Walk|goals_status=|goals_order=0|goals_type=0"}));
    // Unlike the readers of days, items and definitions, this one reports no progress.
    EXPECT_TRUE(progress.isEmpty());

    const struct
    {
        QString text;
        const char* message;
    } refusals[] = {
        {reply("download_goals", "<item><name>0</name><value>" + pair("goals_content", "x") + "</value></item>"),
         "An internal error has occurred. Key node is not named 'key'."},
        {refusal("download_goals", "Gone"), "An internal error has occurred. Failed to get goals data."},
        {refusal("download_define", "Odd", "S"), "An internal error has occurred. Function name is incorrect. Odd"},
    };
    for (const auto& r : refusals) {
        dialogs.shown.clear();
        EXPECT_FALSE(read<GoalsReader>(r.text)) << r.message;
        EXPECT_EQ(messages(), QStringList(QString::fromLatin1(r.message)));
    }
    // The two goals of the first reply are still there, so a refused reply neither adds to what
    // was stored before nor clears it.
    EXPECT_EQ(stored("SELECT count(*) FROM goals"), QStringList("count(*)=2"));
}

// The plan's pairs stand directly in the data, without a record around them. When a key comes
// twice the later value wins, so "late" replaces the lines before it, and empty items are passed
// over.
TEST_F(ReplyReadersTest, ThePlanIsOneRecordWithItsLineBreaksOfThisSystem)
{
    const QString plan = pair("plan_user_id", "4") + pair("plan_triggers", "a\r\nb\rc\nd") + pair("plan_signs", "s") +
                         "<item/><item><key/></item>" + pair("plan_triggers", "late") + pair("plan_stay_well", "w");
    ASSERT_TRUE(read<PlanReader>(reply("download_plan", plan)));
    EXPECT_EQ(stored("SELECT * FROM MerPlanData"),
              QStringList("ID=0|GettingHelp=|Signs=s|StayWell=w|Symptoms=|Triggers=late"));
    ASSERT_TRUE(read<PlanReader>(reply("download_plan", pair("plan_triggers", "a\r\nb\rc\nd"))));
    // All three kinds of line break end up as a single \n. The query has no condition and still
    // finds one row, so the second plan has replaced the first.
    EXPECT_EQ(stored("SELECT Triggers FROM MerPlanData"), QStringList("Triggers=a\nb\nc\nd"));

    ASSERT_TRUE(sync.Connect());
    ASSERT_TRUE(sync.SQLExecute("DELETE FROM MerPlanData"));
    ASSERT_TRUE(sync.Commit());
    sync.Close();
    // A reply without plan data succeeds and stores nothing. The table was emptied just before, so
    // a blank record would show up here.
    EXPECT_TRUE(read<PlanReader>(reply("download_plan", QString())));
    EXPECT_TRUE(stored("SELECT * FROM MerPlanData").isEmpty());
    EXPECT_FALSE(read<PlanReader>(reply("download_setting", pair("plan_signs", "s"))));
    EXPECT_EQ(messages().last(), "An internal error has occurred. The Function name is incorrect.");
    // Data comes before the refusal in this reply, so the plan must not have been written by the
    // time the type is read.
    EXPECT_FALSE(read<PlanReader>("<r><function>download_plan</function><data>" + pair("plan_signs", "s") +
                                  "</data><type>E</type><error_msg>Busy</error_msg></r>"));
    EXPECT_EQ(messages().last(), "An internal error has occurred. Failed to get Plan data. Busy");
    EXPECT_TRUE(stored("SELECT * FROM MerPlanData").isEmpty());
}

// The reader mixes two sources: titles, chart view and time come from the reply, while login,
// proxy, question and the rest are taken from the settings object of the open diary. The values
// set here have to come back unchanged from the sync database, as otherwise a download would wipe
// this computer's own login data.
TEST_F(ReplyReadersTest, SettingsTakeTheTitlesViewAndTimeAndKeepThisComputersOwn)
{
    MerSettings* own = GlobalFunctions::db->Setting.get();
    own->WebUserName = "robin";
    own->SavePassword = true;
    own->WebPassword = "stored";
    own->ProxyUsed = true;
    own->ProxyAddress = "proxy";
    own->ProxyPort = 8080;
    own->PwQuestion = "q";
    own->PwAnswer = "a";
    own->AdsViewersID = "v";
    own->reportdefaultday = 12;
    // Differs from the views in the replies, so that a 5 in the results can be recognised as this
    // computer's own value.
    own->DefaultChartsView = 5;
    // A view out of range, here 7 or -1, falls back to this computer's 5, but an empty one becomes
    // 0. Times arrive in seconds from 1970 and are stored in seconds from 1904, which adds
    // 2082844800: 1000 becomes 2082845800. The -1 is kept as it is, without the offset.
    const struct
    {
        const char* view;
        const char* time;
        const char* expected;
    } cases[] = {{"4", "-1", "DefaultChartsView=4|LastModification=-1.0"},
                 {"7", "0", "DefaultChartsView=5|LastModification=2082844800.0"},
                 {"-1", "1000", "DefaultChartsView=5|LastModification=2082845800.0"},
                 {"", "1711100000", "DefaultChartsView=0|LastModification=3793944800.0"}};
    for (const auto& c : cases) {
        const QString data = pair("StayTitle", "Helps") + pair("TriggerTitle", "Harms") +
                             pair("SymptomTitle", "Signs") + pair("DefaultChartsView", c.view) +
                             pair("ModificationTime", c.time) + pair("ReportDays", "30") +
                             pair("radio_label3", "Not today");
        ASSERT_TRUE(read<SettingReader>(reply("download_setting", data)));
        // No row is deleted between the rounds, and one row is expected each time, so each reading
        // replaces the settings of the one before.
        EXPECT_EQ(stored("SELECT DefaultChartsView, LastModification FROM MerSettings"), QStringList(c.expected));
    }
    // The replies also held ReportDays with 30, yet reportdefaultday stays at 12: that key is not
    // taken over.
    EXPECT_EQ(stored("SELECT StayTitle, TriggerTitle, SymptomTitle, WebUserName, SavePassword, WebPassword, ProxyUsed, "
                     "ProxyAddress, ProxyPort, PwQuestion, PwAnswer, AdsViewersID, reportdefaultday FROM MerSettings"),
              QStringList("StayTitle=Helps|TriggerTitle=Harms|SymptomTitle=Signs|WebUserName=robin|SavePassword=1|"
                          "WebPassword=stored|ProxyUsed=1|ProxyAddress=proxy|ProxyPort=8080|PwQuestion=q|PwAnswer=a|"
                          "AdsViewersID=v|reportdefaultday=12"));
    // The core titles: what the reply gives, else a new set's defaults.
    EXPECT_EQ(stored("SELECT LabelNA, Long1, AbbrMood FROM MerCoreDefine"),
              QStringList("LabelNA=Not today|Long1=Rate Your Mood Today|AbbrMood=Mood"));

    EXPECT_FALSE(read<SettingReader>(reply("download_plan", pair("StayTitle", "x"))));
    EXPECT_EQ(messages().last(), "Function name is incorrect.");
    // Read to its end whatever the close request, with nothing of this computer's own lost.
    stop = true;
    ASSERT_TRUE(read<SettingReader>(reply("download_setting", pair("StayTitle", "Late"))));
    EXPECT_EQ(stored("SELECT StayTitle, WebUserName FROM MerSettings"),
              QStringList("StayTitle=Late|WebUserName=robin"));
}

// Covers the whole path from nested XML to flat rows. Main criteria take the positions 0, 1 and 2
// in order, and their day-before and day-after parts follow behind them as 3, 4 and 5. A part
// carries the query ID of its main criterion, which in turn points to it through its last or next
// index, with -1 for no link.
TEST_F(ReplyReadersTest, SavedSearchesGetTheirPositionsAndLinks)
{
    // The expected dates are local times, so the zone is fixed; with the zone of the machine they
    // would change from place to place.
    const ScopedTimeZone berlin("Europe/Berlin");
    // Built like record(), but with the criterion's own number as the key.
    auto criterion = [](int n, const QStringList& pairs) {
        return QStringLiteral("<item><key>%1</key><value>%2</value></item>").arg(n).arg(pairs.join(QString()));
    };
    // Three deliberate oddities: a day-before part inside another one, which is dropped; a
    // day-before with an empty value, which gives no link; and a value that comes before its
    // target. The last shows that pairs are read in order, since "tired" is met before NOTES is
    // known and ends up as 0.
    const QString query =
        "<item><key>template_query</key><value>" +
        criterion(0, {pair("criteria", "3"),
                      "<item><key>dayBefore</key><value>" + pair("target", "SLEEP_HOURS") + pair("value", "7.5") +
                          pair("criteria", "3") + "<item><key>dayBefore</key><value>" + pair("target", "MOOD") +
                          "</value></item></value></item>",
                      "<item><key>dayAfter</key><value>" + pair("target", "MED_TAKEN") + pair("value", "-1") +
                          "</value></item>",
                      pair("target", "MOOD"), pair("value", "-1")}) +
        criterion(1, {pair("target", "STAYWELL"), pair("subTarget", "12"), pair("value", "-1"),
                      "<item><key>dayBefore</key><value/></item>"}) +
        criterion(2, {pair("value", "tired"), pair("target", "NOTES"),
                      "<item><key>dayAfter</key><value>" + pair("target", "NOTES") + pair("value", "-1") +
                          "</value></item>"}) +
        "</value></item>";
    // The moment 1719835200 is 12:00 UTC on 2024-07-01, which is 14:00 in Berlin's summer time.
    // The second search, at 12:00 UTC on 2024-01-01, gives 13:00, so one fixed offset for both
    // would fail.
    const QString first =
        record({pair("template_user_id", "3"), query, pair("template_name", "Low"), pair("template_date", "1719835200"),
                pair("template_relation", "and"), pair("template_sort", "ASC"), pair("template_order", "2")});
    const QString second = record({pair("template_name", "Winter"), pair("template_date", "1704110400"),
                                   pair("template_relation", "OR"), pair("template_sort", "")});
    ASSERT_TRUE(read<TemplateReader>(reply("download_template", first + second)));
    EXPECT_EQ(progress, (QStringList{"1/2", "2/2"}));
    // Local times of the moments, each with the offset of its own date (summer and winter).
    EXPECT_EQ(stored("SELECT * FROM template ORDER BY template_name"),
              (QStringList{"template_name=Low|template_date=2024-07-01 14:00:00|template_relation=0|template_sort=0|"
                           "template_order=2",
                           "template_name=Winter|template_date=2024-01-01 13:00:00|template_relation=1|template_sort=1|"
                           "template_order=0"}));
    // The query came before the relation: its criteria have the relation read so far (0).
    EXPECT_EQ(
        stored("SELECT item_query_index, item_query_id, item_query_issub, item_query_relation, "
               "item_query_sublastidx, item_query_subnextidx, item_query_target, item_query_targetsub, "
               "item_query_criteria, item_value_integer, item_value_real, item_value_string FROM templateitem "
               "ORDER BY item_query_index"),
        (QStringList{
            "item_query_index=0|item_query_id=0|item_query_issub=0|item_query_relation=0|item_query_sublastidx=3|"
            "item_query_subnextidx=4|item_query_target=MOOD|item_query_targetsub=|item_query_criteria=3|"
            "item_value_integer=-1|item_value_real=NULL|item_value_string=NULL",
            "item_query_index=1|item_query_id=1|item_query_issub=0|item_query_relation=0|item_query_sublastidx=-1|"
            "item_query_subnextidx=-1|item_query_target=STAYWELL|item_query_targetsub=12|item_query_criteria=0|"
            "item_value_integer=0|item_value_real=NULL|item_value_string=NULL",
            "item_query_index=2|item_query_id=2|item_query_issub=0|item_query_relation=0|item_query_sublastidx=-1|"
            "item_query_subnextidx=5|item_query_target=NOTES|item_query_targetsub=|item_query_criteria=0|"
            "item_value_integer=NULL|item_value_real=NULL|item_value_string=0",
            "item_query_index=3|item_query_id=0|item_query_issub=1|item_query_relation=0|item_query_sublastidx=-1|"
            "item_query_subnextidx=-1|item_query_target=SLEEP_HOURS|item_query_targetsub=|item_query_criteria=3|"
            "item_value_integer=NULL|item_value_real=7.5|item_value_string=NULL",
            "item_query_index=4|item_query_id=0|item_query_issub=1|item_query_relation=0|item_query_sublastidx=-1|"
            "item_query_subnextidx=-1|item_query_target=MED_TAKEN|item_query_targetsub=|item_query_criteria=0|"
            "item_value_integer=2|item_value_real=NULL|item_value_string=NULL",
            "item_query_index=5|item_query_id=2|item_query_issub=1|item_query_relation=0|item_query_sublastidx=-1|"
            "item_query_subnextidx=-1|item_query_target=NOTES|item_query_targetsub=|item_query_criteria=0|"
            "item_value_integer=NULL|item_value_real=NULL|item_value_string=-1"}));
    EXPECT_FALSE(read<TemplateReader>(reply("download_template", "<entry/>")));
    EXPECT_EQ(messages().last(), "An internal error occurs. Item node is not named 'item'.");
}

// The verdict follows the order of the elements. With the type S read first, an unknown name after
// it no longer matters, but an unknown name before the type refuses the reply. For the same reason
// a refusal whose type comes first reports an empty call name. A reply without a type, or an empty
// one, is refused without a message.
TEST_F(ReplyReadersTest, UploadRepliesGiveAVerdictAndARefusalIsLoggedWithoutTheDocument)
{
    // Gives the log entry a fixed time; the fixture's TearDown removes the source again.
    Clock::setSource([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    const struct
    {
        const char* name;
        QString text;
        bool accepted;
        QString message;
    } cases[] = {
        {"accepted", "<r><function>upload_synch_data</function><type>S</type></r>", true, QString()},
        {"no function", "<r><type>S</type></r>", true, QString()},
        {"the other name", "<r><function>start_updating</function><type>S</type></r>", true, QString()},
        {"S before an unknown name", "<r><type>S</type><function>what</function></r>", true, QString()},
        {"unknown name", "<r><function>what</function><type>S</type></r>", false,
         "An internal error occurred. API name (what) is unknown."},
        {"no type", "<r><function>upload_synch_data</function></r>", false, QString()},
        {"empty", "", false, QString()},
        {"only blanks", "  ", false,
         "An internal error occurred. Failed to parse the data returned by the server (error type 3):"},
        {"refused",
         "<r><function>upload_synch_data</function><type>E</type><error_code>4</error_code>"
         "<error_msg>Too &amp; big</error_msg></r>",
         false,
         "Couldn't continue to sync your data (Failed to call upload_synch_data). Too &amp; big\nIt's probably an "
         "occasional issue in the server. If you often have the problem, contact us to help."},
        {"refused, type first", "<r><type>E</type><function>upload_synch_data</function></r>", false,
         "Couldn't continue to sync your data (Failed to call ). \nIt's probably an occasional issue in the server. If "
         "you often have the problem, contact us to help."},
    };
    for (const auto& c : cases) {
        dialogs.shown.clear();
        UploadReplyReader reader(hooks(), 3, 4096);
        EXPECT_EQ(reader.Read(c.text), c.accepted) << c.name;
        EXPECT_EQ(messages(), c.message.isEmpty() ? QStringList() : QStringList(c.message)) << c.name;
    }
    const QString logged = QString::fromUtf8(bytes(UploadReplyReader::ErrorLogFile()));
    // The empty function name belongs to the last case. The earlier refusal named
    // upload_synch_data, so the file holds the latest entry in place of the older one.
    EXPECT_TRUE(logged.startsWith("Function: \nDate Time: ")) << logged.toStdString();
    // The third argument of the reader, 4096, returns here as the length of the uploaded document,
    // which stands in the log in place of its text.
    EXPECT_TRUE(logged.endsWith("\nError: \nDate: (a document of 4096 characters, not kept)")) << logged.toStdString();
    // The log is readable and writable by its owner alone.
    EXPECT_EQ(mode(UploadReplyReader::ErrorLogFile()), 0600);
}

// Failures go two ways: a known error code fills the login page's error line, and other failures
// open a message box. The data counts only after a type of S has been read, so data that comes
// earlier, or after an E, fails the login. A wrong function name alone shows a box but still
// accepts the login. Code 0 and the unreadable "abc" share one text, while 7 is named in its
// message.
TEST_F(ReplyReadersTest, LoginRepliesAsATable)
{
    const struct
    {
        const char* name;
        QString text;
        bool accepted;
        const char* message;
        const char* errorLine;
    } cases[] = {
        {"accepted",
         "<r><function>login</function><type>S</type><data>" + pair("last_login", "1") + pair("seed", "ab12") +
             "</data></r>",
         true, nullptr, nullptr},
        {"wrong function", "<r><function>logout</function><type>S</type><data>" + pair("seed", "ab12") + "</data></r>",
         true, "An internal error has occurred. Function name is incorrect. ", nullptr},
        {"empty seed", "<r><function>login</function><type>S</type><data>" + pair("seed", "") + "</data></r>", false,
         "Error message: seed could not be returned.", nullptr},
        {"no seed", "<r><function>login</function><type>S</type><data>" + pair("last_login", "1") + "</data></r>",
         false, "Failed to login. The reason is unknown. Please try again.", nullptr},
        {"code 2", "<r><function>login</function><type>E</type><error_code>2</error_code></r>", false, nullptr,
         "Username and password are not matched."},
        {"code 0", "<r><function>login</function><type>E</type><error_code>0</error_code></r>", false, nullptr,
         "Unknown error occurred."},
        {"code 1", "<r><type>E</type><error_code>1</error_code></r>", false, nullptr,
         "The server is currently unavailable. Please try again in a short while or contact the developer for more "
         "information."},
        {"code 6", "<r><type>E</type><error_code>6</error_code></r>", false, nullptr,
         "The server is currently undergoing maintenance."},
        {"code 7", "<r><type>E</type><error_code>7</error_code></r>", false, nullptr,
         "Unknown error occurred (7), or the software is out-of-date."},
        {"code abc", "<r><type>E</type><error_code>abc</error_code></r>", false, nullptr, "Unknown error occurred."},
        {"message", "<r><type>E</type><error_msg>&lt;b&gt;Closed&lt;/b&gt;</error_msg></r>", false, "<b>Closed</b>",
         nullptr},
        {"data after a refusal", "<r><type>E</type><data>" + pair("seed", "1") + "</data></r>", false,
         "Failed to login. The reason is unknown.", nullptr},
        {"data before the type", "<r><data>" + pair("seed", "1") + "</data><type>S</type></r>", false,
         "Received the wrong state. The reason is unknown.", nullptr},
        {"empty data", "<r><type>S</type><data/></r>", false,
         "Failed to parse data returned by the server (login successful but no level 2 node found).", nullptr},
        {"code without a refusal", "<r><type>S</type><error_code>2</error_code></r>", false,
         "Failed to login. The reason is unknown. Please try again.", nullptr},
        {"no XML", "<r><type>", false, "Failed to parse data returned by the server.", nullptr},
        {"refused without a reason", "<r><function>login</function><type>E</type></r>", false,
         "Failed to login. The reason is unknown. Please try again.", nullptr},
    };
    for (const auto& c : cases) {
        dialogs.shown.clear();
        // Made anew for each case, so a line left by the case before cannot hide that this one
        // wrote none.
        QString errorLine;
        LoginReplyReader reader(hooks(), [&errorLine](const QString& text) { errorLine = text; });
        EXPECT_EQ(reader.Read(c.text), c.accepted) << c.name;
        EXPECT_EQ(messages(), c.message ? QStringList(QString::fromLatin1(c.message)) : QStringList()) << c.name;
        EXPECT_EQ(errorLine, c.errorLine ? QString::fromLatin1(c.errorLine) : QString()) << c.name;
        if (c.accepted) {
            EXPECT_EQ(reader.Seed(), "ab12");
        }
    }
}

// Feeds an overlong text through the places where the service's words can reach the user, and
// checks the box, the error line, the system log and the log file together. The texts are shown
// cut, and the system log gives their full length instead of their words.
TEST_F(ReplyReadersTest, AServicesTextIsShownCutAndLoggedByItsLength)
{
    // A megabyte of the service's words, in lines, wherever a reply's own text reaches a message.
    const QString words = "4 words\nof the service " + QString(1000000, u'w');
    // The first words take 23 characters, with the line break turned into a space, and 277 letters
    // fill them up to the limit of 300 before the dots.
    const QString shown = "4 words of the service " + QString(277, u'w') + "...";
    QString errorLine;
    // The readers for login and upload take other arguments than the download readers, so they get
    // small wrappers here to fit the table's common function type.
    const auto login = [&](const QString& text) {
        LoginReplyReader reader(hooks(), [&errorLine](const QString& line) { errorLine = line; });
        reader.Read(text);
    };
    const auto upload = [this](const QString& text) {
        UploadReplyReader reader(hooks(), 3, 4096);
        reader.Read(text);
    };
    const struct
    {
        const char* name;
        std::function<void(const QString&)> read;
        QString reply;
        QString message;               // the message boxes
        QString errorLine = QString(); // the login page's error line
    } cases[] = {
        {"a refused download", [this](const QString& t) { read<PlanReader>(t); }, refusal("download_plan", words),
         "An internal error has occurred. Failed to get Plan data. " + shown},
        {"a download answering another call", [this](const QString& t) { read<GoalsReader>(t); },
         refusal("download_define", words, "S"),
         "An internal error has occurred. Function name is incorrect. " + shown},
        {"a refused login", login, "<r><type>E</type><error_msg>" + words + "</error_msg></r>", shown},
        {"a login refused with a code unknown here", login,
         "<r><type>E</type><error_code>" + words + "</error_code></r>", QString(),
         "Unknown error occurred (" + shown + "), or the software is out-of-date."},
        {"a login answering another call", login,
         "<r><function>" + words + "</function><type>E</type><error_msg>" + words + "</error_msg></r>",
         "An internal error has occurred. Function name is incorrect. " + shown + "\n--\n" + shown},
        {"a refused upload", upload,
         "<r><function>upload_synch_data</function><type>E</type><error_msg>" + words + "</error_msg></r>",
         "Couldn't continue to sync your data (Failed to call upload_synch_data). " + shown +
             "\nIt's probably an occasional issue in the server. If you often have the problem, contact us to help."},
        {"an upload answering a call unknown here", upload, "<r><function>" + words + "</function><type>S</type></r>",
         "An internal error occurred. API name (" + shown + ") is unknown."},
        {"an upload reply that is no XML document", upload, "<r><type>E</type><error_msg>" + words + "</error_msg>",
         "An internal error occurred. Failed to parse the data returned by the server (error type 3):\n" + shown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        log.clear();
        errorLine.clear();
        c.read(c.reply);
        // (A failure shows the start of what was shown, not a megabyte of it.)
        const QString message = messages().join("\n--\n");
        EXPECT_TRUE(message == c.message) << message.left(600).toStdString();
        EXPECT_TRUE(errorLine == c.errorLine) << errorLine.left(600).toStdString();
        const QString logged = log.join('\n');
        // The length logged is that of the uncut text, 1000023 characters, so the log still tells
        // how much the service sent.
        EXPECT_TRUE(logged.contains(QString::number(words.size()) + " characters")) << logged.left(600).toStdString();
        // The cut text holds 277 of these letters, so it may appear in the log, but a run of 400
        // can only come from the uncut words.
        EXPECT_FALSE(logged.contains(QString(400, u'w')));
    }
    // The sync error log holds no more of the words than the message.
    const QString logged = QString::fromUtf8(bytes(UploadReplyReader::ErrorLogFile()));
    EXPECT_TRUE(logged.contains("\nError: " + shown + "\nDate: ")) << logged.left(600).toStdString();
    EXPECT_FALSE(logged.contains(QString(400, u'w')));
}

// A run of line breaks, tabs or Unicode line separators becomes one space, while entities and
// markup stay as they are. The limit is 300 UTF-16 units: a text of exactly 300 is left whole and
// one of 301 is cut with dots. A character of two units that would straddle the limit is dropped
// entirely, leaving 299 letters, because half of it would be invalid text.
TEST_F(ReplyReadersTest, AServicesTextKeepsItsCharactersWholeAndItsLinesInOne)
{
    const struct
    {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        {"short, unchanged", "Not &amp; now <b>", "Not &amp; now <b>"},
        {"lines and tabs in one", "Closed.\r\n\r\nBack\tat six.\u2028Sorry", "Closed. Back at six. Sorry"},
        {"as long as may be shown", QString(300, u'a'), QString(300, u'a')},
        {"one more", QString(301, u'a'), QString(300, u'a') + "..."},
        {"a character of two units at the cut", QString(299, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + "b",
         QString(299, u'a') + "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SyncShared::ServiceText(c.text, "test"), c.shown) << c.name;
}

// The text runs from the first opening tag to the next tag, whether closing or opening, or to the
// end of the reply. No XML parser is involved, so it also works on a broken reply, and entities
// stay undecoded. Without the tag the result is empty.
TEST_F(ReplyReadersTest, TheErrorTextIsCutFromTheRawReply)
{
    const struct
    {
        const char* reply;
        const char* text;
    } cases[] = {{"<r><error_msg>Wrong password</error_msg></r>", "Wrong password"},
                 {"<r><type>E</type></r>", ""},
                 {"<r><error_msg>no end", "no end"},
                 {"<r><error_msg>a &amp; b</error_msg><error_msg>second</error_msg></r>", "a &amp; b"},
                 {"<error_msg>first<error_msg>second</error_msg>", "first"}};
    for (const auto& c : cases)
        EXPECT_EQ(DownloadReader::GetErrorMessage(QString::fromLatin1(c.reply)), QString::fromLatin1(c.text))
            << c.reply;
}

} // namespace
