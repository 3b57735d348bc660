// The stored model of modules: the property rows of modules and fields, definitions, fields,
// records and values, their ids, and the refusals that keep rows from pointing at the wrong thing.
#include <gmock/gmock.h>
#include "ModulesFixture.h"

#include "modules/ModFieldOutput.h"
#include "modules/ModProperty.h"
#include "modules/ModRecord.h"
#include "modules/ModValue.h"

#include <QFile>

namespace {

class ModelTest : public ModulesTest
{
protected:
    // Gives one owner's properties as "name=value" in the order they were stored. Kind 0 is a
    // module and 1 a field, and both are needed, since a module and a field can have the same id.
    // IFNULL is there because joining a NULL in SQL makes the whole text NULL.
    QStringList properties(int kind, qint32 owner)
    {
        return rows("SELECT mprop_name || '=' || IFNULL(mprop_value, 'NULL') FROM modprop WHERE mprop_type = ? AND "
                    "mprop_belongsto = ? ORDER BY mprop_id",
                    {kind, owner});
    }
    // Failed assertions reach the test as dialogs with this title. Ordinary messages are left out,
    // so a test can count refusals on their own.
    QStringList assertions() const
    {
        QStringList out;
        for (const Dialogs::Shown& s : dialogs.shown)
            if (s.title == "Failed Assert")
                out << s.explanation;
        return out;
    }
};

TEST_F(ModelTest, NewModuleAndFieldStoreTheirRowAndEveryPropertyAndASecondSaveOnlyRewritesThem)
{
    ModData module;
    module.Name = "Mood's log";
    // With no modules stored, the new order is 0, as the row below shows.
    module.Order = ModData::GetNewOrder().value();
    module.Hide.Value = "1";
    module.Macro.Value = "Sub RecordShow()\nEnd Sub";
    ASSERT_TRUE(module.Save());
    EXPECT_EQ(module.ID, 1);
    // The apostrophe in the name must reach the table unharmed.
    EXPECT_EQ(rows("SELECT * FROM modtable"), QStringList{"1|Mood's log|0"});
    // Properties that were never set get a row too, with an empty value, so later saves find a row
    // to rewrite for each one.
    EXPECT_EQ(properties(0, 1), QStringList({"Collapsed=", "Hide=1", "Macro=Sub RecordShow()\nEnd Sub",
                                             "PreBuilt=", "ShowLastRecords="}));
    EXPECT_TRUE(QFile::exists(supportPath() + "/Merrowin.backup"));

    ModField field;
    field.ModuleID = module.ID;
    field.Title = "Dose";
    ASSERT_TRUE(field.Save());
    EXPECT_EQ(field.ID, 1);
    // Two field properties don't start out empty: DateContent is 0 and Width is "1*".
    EXPECT_EQ(properties(1, 1), QStringList({"DateContent=0", "DefaultValue=", "IsButton=", "IsUseLast=", "LastValue=",
                                             "NotEditable=", "Options=", "ReferID=", "Unit=", "Width=1*"}));

    // Five module rows and ten field rows make 15. The count must stay the same after the second
    // save, or that save added rows instead of changing them.
    const int propertyRows = rows("SELECT mprop_id FROM modprop").size();
    module.Name = "Moods";
    module.Hide.Value = "0";
    field.Unit.Value = "mg";
    ASSERT_TRUE(module.Save());
    ASSERT_TRUE(field.Save());
    EXPECT_EQ(rows("SELECT mprop_id FROM modprop").size(), propertyRows);
    EXPECT_EQ(rows("SELECT * FROM modtable"), QStringList{"1|Moods|0"});
    EXPECT_TRUE(properties(0, 1).contains("Hide=0"));
    EXPECT_TRUE(properties(1, 1).contains("Unit=mg"));
    // The one stored module has order 0, so the next gets 1.
    EXPECT_EQ(ModData::GetNewOrder().value(), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(ModelTest, ALoadThatFindsPropertyRowsMissingStoresThemOnce)
{
    const qint32 id = addModule("Sleep", {{"Hours"}});
    const qint32 field = fieldIds(id).first();
    // Removes rows of both kinds behind the model's back, so that the loads below have something
    // to fill in.
    exec({QString("DELETE FROM modprop WHERE mprop_type = 0 AND mprop_name IN ('Macro', 'PreBuilt')"),
          QString("DELETE FROM modprop WHERE mprop_type = 1 AND mprop_name = 'Width'")});
    ModData module;
    module.ID = id;
    ASSERT_TRUE(module.Load(true).value());
    // The rows are listed by id: the three that stayed keep their values, and the two made by the
    // load stand at the end with empty values.
    EXPECT_EQ(properties(0, id), QStringList({"Collapsed=1", "Hide=1", "ShowLastRecords=1", "Macro=", "PreBuilt="}));
    // A property without a row has the id -1. The load must also give the object the new row's id,
    // not only store the row.
    EXPECT_NE(module.Macro.ID, -1);
    ModField f;
    f.ID = field;
    ASSERT_TRUE(f.Load());
    EXPECT_TRUE(properties(1, field).contains("Width=1*"));
    // Taken after both repairs, this snapshot shows that loading the module again writes nothing.
    const QString before = moduleTables();
    ModData again;
    again.ID = id;
    ASSERT_TRUE(again.Load(true).value());
    EXPECT_EQ(moduleTables(), before);
}

TEST_F(ModelTest, FieldPropertiesReadByTheYesNoRuleAndAsLeadingIntegers)
{
    struct Case
    {
        const char* stored; // NULL-able text of IsButton, NotEditable and Width
        bool flag;
        int width;
    };
    // A flag is true only for the stored text "0". Empty, NULL, "1" and even "2" all mean false.
    // The width takes the leading digits, so "1*" gives 1, and texts without digits give 0.
    const Case cases[] = {{"'0'", true, 0},   {"'1'", false, 1},     {"''", false, 0}, {"NULL", false, 0},
                          {"'1*'", false, 1}, {"'120'", false, 120}, {"'2'", false, 2}};
    for (const Case& c : cases) {
        // Each stored text brings its own SQL quotes, so that NULL can go in as the keyword. The
        // one arg() call fills every %1, giving all three properties the same text. The Unit row
        // is of kind 0 with the same owner number.
        exec({"DELETE FROM modprop", "DELETE FROM modfield", "INSERT INTO modfield VALUES (3, 1, 'Dose', 1, 0)",
              QString("INSERT INTO modprop (mprop_type, mprop_belongsto, mprop_name, mprop_value) VALUES (1, 3, "
                      "'IsButton', %1), (1, 3, 'NotEditable', %1), (1, 3, 'Width', %1), (0, 3, 'Unit', 'kg'), (1, "
                      "3, 'DefaultValue', 'x')")
                  .arg(c.stored)});
        ModFieldOutput field;
        // The id is all that is set beforehand; title and type must come from the field's row.
        field.ID = 3;
        field.Load();
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(field.IsButton, c.flag);
        EXPECT_EQ(field.NotEditable, c.flag);
        EXPECT_EQ(field.Width, c.width);
        EXPECT_EQ(field.Title, "Dose");
        EXPECT_EQ(field.Type, 1);
        EXPECT_EQ(field.Unit, ""); // a module's property row of the same id is not the field's
        // No DateContent row was stored, so this is the value used for a missing one.
        EXPECT_EQ(field.DateContent, 0);
    }
}

// The whole number a stored text begins with: ASCII blanks, a sign and ASCII digits only, and 0
// for a number too long for an int.
TEST(LeadingIntegerTest, ReadsBlanksASignAndDigitsAndNothingElse)
{
    // A blank between sign and digits ends the number, so "- 4" gives 0. The smallest int is
    // written as a subtraction because 2147483648 doesn't fit an int as a literal. One above the
    // largest int gives 0 and doesn't wrap round or stop at the limit. The last three texts hold
    // Arabic-Indic digits, a no-break space before a 5 and a full-width 5: Unicode counts these as
    // digits or space, but this rule doesn't.
    const struct
    {
        QString text;
        int number;
    } cases[] = {{"+02:00", 2},
                 {"1*", 1},
                 {"07", 7},
                 {" \t\r\n-3 kg", -3},
                 {"5.9", 5},
                 {"", 0},
                 {"x5", 0},
                 {"+", 0},
                 {"- 4", 0},
                 {"-0", 0},
                 {"2147483647", 2147483647},
                 {"-2147483648", -2147483647 - 1},
                 {"2147483648", 0},
                 {"99999999999999999999", 0},
                 {QString::fromUtf8("\u0661\u0662"), 0},
                 {QString::fromUtf8("\u00a05"), 0},
                 {QString::fromUtf8("\uff15"), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ModShared::LeadingInteger(c.text), c.number) << c.text.toStdString();
}

TEST_F(ModelTest, APropertyRowThatVanishedIsReportedAndNotMadeAgain)
{
    const qint32 id = addModule("Sleep", {});
    ModData module;
    module.ID = id;
    ASSERT_TRUE(module.Load(true).value());
    // The row goes after the load, so the object still has the id of a row that no longer exists.
    exec({"DELETE FROM modprop WHERE mprop_name = 'Macro'"});
    module.Macro.Value = "x";
    module.Hide.Value = "0";
    // The save as a whole succeeds: the lost property is reported, while the others are still
    // written, as Hide=0 below shows.
    EXPECT_TRUE(module.Save());
    EXPECT_THAT(assertions().join('\n').toStdString(), ::testing::HasSubstr("A saved property couldn't be found."));
    EXPECT_EQ(properties(0, id), QStringList({"Collapsed=1", "Hide=0", "PreBuilt=0", "ShowLastRecords=1"}));

    // A module whose row vanished writes nothing at all.
    exec({"DELETE FROM modtable"});
    const QString before = moduleTables();
    module.Hide.Value = "1";
    // The module's own row is looked for before its properties are written. Otherwise Hide would
    // change from 0 to 1 and the tables would differ from the snapshot.
    EXPECT_FALSE(module.Save());
    EXPECT_THAT(assertions().join('\n').toStdString(), ::testing::HasSubstr("A saved module couldn't be found."));
    EXPECT_EQ(moduleTables(), before);
}

TEST_F(ModelTest, APropertyIsNeverWrittenUnderAnOwnerThatIsNotStored)
{
    // No module is stored at this point, so this row's owner 0 doesn't exist.
    exec({"INSERT INTO modprop (mprop_type, mprop_belongsto, mprop_name, mprop_value) VALUES (0, 0, 'Hide', '1')"});
    ModProperty stray;
    stray.Name = "Hide";
    stray.Value = "0";
    // The property was given a name and a value but no owner. The update must refuse and leave the
    // row at "1".
    EXPECT_FALSE(stray.Update(true));
    EXPECT_EQ(rows("SELECT mprop_value FROM modprop"), QStringList{"1"});

    const qint32 id = addModule("Sleep", {});
    ModData module;
    module.ID = id;
    ASSERT_TRUE(module.Load(true).value());
    module.Collapsed.Value = "0";
    // A property that was loaded with its module knows its owner, so it can be written alone,
    // without saving the module.
    EXPECT_TRUE(module.Collapsed.Update(true));
    EXPECT_EQ(value("SELECT mprop_value FROM modprop WHERE mprop_belongsto = ? AND mprop_name = 'Collapsed'", {id}),
              "0");
}

TEST_F(ModelTest, ModuleNamesAreUniqueWithoutRegardToLetterCase)
{
    // SQLite's built-in NOCASE and lower() fold only ASCII letters, so a name starting with Ä
    // shows that the comparison handles other letters too.
    addModule("Ärger", {});
    const qint32 sleep = addModule("Sleep", {});
    EXPECT_TRUE(ModData::IsExisted("ärGER").value());
    // Whole names are compared: "Sleep" is stored, but that doesn't make "Sleeping" taken.
    EXPECT_FALSE(ModData::IsExisted("Sleeping").value());

    const QString before = moduleTables();
    ModData twin;
    twin.Name = "sLEEP";
    EXPECT_FALSE(twin.Save());
    // After a refusal the object still counts as new, so it can be given another name and saved.
    EXPECT_EQ(twin.ID, -1);
    EXPECT_EQ(messages().last(), "A module with this name already exists.");

    ModData renamed;
    renamed.ID = sleep;
    ASSERT_TRUE(renamed.Load(true).value());
    // Renaming is held to the same rule as creating: the other module's name is refused in any
    // letter case.
    renamed.Name = "ÄRGER";
    EXPECT_FALSE(renamed.Save());
    EXPECT_EQ(moduleTables(), before);
    renamed.Name = "SLEEP"; // its own name in other letters
    // The check must leave out the module's own row, or a change of letter case alone could never
    // be saved.
    EXPECT_TRUE(renamed.Save());
    EXPECT_EQ(ModData::ListAllModules().value(), QStringList({"Ärger", "SLEEP"}));
}

// New ids come from SQLite on the connection that inserts them, raised above a floor and above
// every id that stale rows still name, so that a new row never inherits what pointed at a removed
// one.
TEST_F(ModelTest, NewIdsAreSqlitesAndNeverTakeAnIdThatStaleRowsName)
{
    struct Case
    {
        const char* name;
        QStringList setUp;
        qint32 id;    // the record's ID before Save
        qint32 minID; // the floor
        qint32 expected;
    };
    // A new id is one above the largest of the stored ids, the floor and the ids that stale rows
    // name: with largest 7 and floor 10 it is 11, with largest 12 it is 13. A value row naming
    // record 20 leads to 21, and an alias of 30 to 31. A record that already had id 5 gets it
    // back, whatever the floor, as long as nothing names 5. If an old value does, it moves on to
    // 6, so that it doesn't take over that value.
    const QList<Case> cases = {
        {"empty table", {}, -1, -1, 1},
        {"largest 7, floor 10", {"INSERT INTO modrecord VALUES (7, '2024-01-01', 1, -1, 1, 0)"}, -1, 10, 11},
        {"largest 12, floor 10", {"INSERT INTO modrecord VALUES (12, '2024-01-01', 1, -1, 1, 0)"}, -1, 10, 13},
        {"largest 7, no floor", {"INSERT INTO modrecord VALUES (7, '2024-01-01', 1, -1, 1, 0)"}, -1, -1, 8},
        {"stale value of 20", {"INSERT INTO modrecordvalue VALUES (1, 20, 1, 'old')"}, -1, -1, 21},
        {"stale alias of 30", {"INSERT INTO modrecord VALUES (2, '2024-01-01', 1, 30, 1, 0)"}, -1, -1, 31},
        {"vanished row 5 written again", {}, 5, 40, 5},
        {"vanished row 5 whose values stayed", {"INSERT INTO modrecordvalue VALUES (1, 5, 1, 'old')"}, 5, -1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied for each case, because a row left in either would raise the next
        // id.
        exec(QStringList{"DELETE FROM modrecord", "DELETE FROM modrecordvalue"} + c.setUp);
        ModRecord record;
        record.ID = c.id;
        record.AtModule = 1;
        record.AtDate = date("2024-03-05");
        ASSERT_TRUE(record.Save(c.minID, true));
        // The object must take over the id the database gave, since values are stored under it.
        EXPECT_EQ(record.ID, c.expected);
        EXPECT_EQ(value("SELECT mrecord_date FROM modrecord WHERE mrecord_id = ?", {c.expected}), "2024-03-05");
    }

    // Fields and modules alike: stale property rows and values keep their ids from being given.
    exec({"INSERT INTO modprop (mprop_type, mprop_belongsto, mprop_name) VALUES (1, 9, 'Unit'), (0, 4, 'Hide')"});
    // Property kinds are counted apart: the stale row for module 4 makes the new module 5, and the
    // one for field 9 makes the new field 10.
    const qint32 module = addModule("Sleep", {{"Hours"}});
    EXPECT_EQ(module, 5);
    EXPECT_EQ(fieldIds(module), QList<qint32>{10});
}

TEST_F(ModelTest, ValuesAreKeptForStoredOwnRecordsOnly)
{
    // Record 1 refers to nothing, marked by -1, and is a record of its own. Record 2 refers to
    // record 1.
    exec({"INSERT INTO modrecord VALUES (1, '2024-01-01', 1, -1, 1, 0)",
          "INSERT INTO modrecord VALUES (2, '2024-01-02', 1, 1, 1, 0)"});
    // Record 2 is refused because it only refers to another record, and record 3 because it isn't
    // stored.
    for (const qint32 record : {2, 3}) {
        ModValue refused;
        refused.AtRecord = record;
        refused.AtField = 1;
        refused.Value = "x";
        EXPECT_FALSE(refused.Save(true)) << record;
        EXPECT_EQ(refused.ID, -1);
    }
    EXPECT_EQ(assertions().size(), 2);
    EXPECT_TRUE(rows("SELECT * FROM modrecordvalue").isEmpty());

    // Quotes, a line break and an empty text must all be accepted as values.
    const QStringList texts = {"He said \"no\", it's 5'3\"", "two\nlines", ""};
    for (const QString& text : texts) {
        // Each pass saves a new object without an id, so three rows pile up for the same cell.
        ModValue stored;
        stored.AtRecord = 1;
        stored.AtField = 7;
        stored.Value = text;
        ASSERT_TRUE(stored.Save(true));
        ModValue read;
        read.AtRecord = 1;
        read.AtField = 7;
        ASSERT_TRUE(read.Load(true));
        EXPECT_EQ(read.Value, texts.first()); // the first stored value of the cell counts
    }
    ModValue first;
    first.AtRecord = 1;
    first.AtField = 7;
    ASSERT_TRUE(first.Load(true));
    first.Value = "changed";
    // The load gave the object the id of row 1, so this save rewrites that row instead of adding a
    // fourth.
    ASSERT_TRUE(first.Save(true));
    EXPECT_EQ(value("SELECT mvalue_value FROM modrecordvalue WHERE mvalue_id = 1"), "changed");
    exec({"DELETE FROM modrecordvalue WHERE mvalue_id = 1"});
    // A value with an id whose row is gone isn't stored again as a new row: the save fails and
    // says so.
    EXPECT_FALSE(first.Save(true));
    EXPECT_THAT(assertions().last().toStdString(), ::testing::HasSubstr("A saved value couldn't be found."));

    ModValue none;
    none.AtRecord = 1;
    none.AtField = 99;
    none.Value = "kept";
    // A load that finds nothing leaves the object as it was, with its text and the id -1.
    EXPECT_FALSE(none.Load(true));
    EXPECT_EQ(none.Value, "kept");
    EXPECT_EQ(none.ID, -1);
}

TEST_F(ModelTest, RecordsTellTheirDayAndTheirSourceAndLoadBack)
{
    // The last three columns are the record referred to, the RemovedAlias number and the order.
    // Records 4 and 6 are markers for record 3 on different days and in different modules. Record
    // 5 refers to record 9, which isn't stored.
    exec({"INSERT INTO modrecord VALUES (3, '2024-01-01', 1, -1, 1, 0)",
          "INSERT INTO modrecord VALUES (4, '2024-01-02', 2, 3, 0, -1)",
          "INSERT INTO modrecord VALUES (5, '2024-01-03', 1, 9, 1, 0)",
          "INSERT INTO modrecord VALUES (6, '2024-01-04', 1, 3, 0, -1)"});
    ModRecord probe;
    for (const auto& [day, has] :
         QList<QPair<QString, bool>>{{"2024-01-02", true}, {"2024-01-01", true}, {"2024-01-05", false}}) {
        probe.AtDate = date(day);
        const SqlHelpers::Exists rows = probe.IsRecordsExistedForTheDay();
        // A failed query is told apart from the answer "no", so success is checked before the
        // value is read.
        ASSERT_TRUE(rows.ok()) << day.toStdString();
        EXPECT_EQ(rows.value(), has) << day.toStdString();
    }
    // Without a date there is no day to ask about, and the answer is a plain "no", not an error.
    probe.AtDate.reset();
    EXPECT_FALSE(probe.IsRecordsExistedForTheDay().value());
    // 3 is stored, 9 is referred to but missing, and -1 refers to nothing.
    for (const auto& [refer, stored] : QList<QPair<qint32, bool>>{{3, true}, {9, false}, {-1, false}}) {
        probe.ReferID = refer;
        const SqlHelpers::Exists original = probe.IsOrginalExisted();
        ASSERT_TRUE(original.ok()) << refer;
        EXPECT_EQ(original.value(), stored) << refer;
    }

    ModRecord loaded;
    loaded.ID = 4;
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.AtDate->SQLDate(), "2024-01-02");
    EXPECT_EQ(loaded.ReferID, 3);
    EXPECT_EQ(loaded.RemovedAlias, 0);
    EXPECT_EQ(loaded.Order, -1);
    // Record 4 has a RemovedAlias of 0 and the order -1.
    EXPECT_TRUE(loaded.IsMarker());
    loaded.ID = 99;
    // An unusual order is set first, so that a failed load that changed the object would be
    // noticed.
    loaded.Order = 7;
    EXPECT_FALSE(loaded.Load());
    EXPECT_EQ(loaded.Order, 7);

    // A new marker for record 3: its other markers go, on every day and of any module.
    ModRecord marker;
    marker.AtDate = date("2024-02-01");
    marker.AtModule = 1;
    marker.ReferID = 3;
    marker.RemovedAlias = 0;
    marker.Order = -1;
    // The old markers go before the new one is stored, which leaves exactly one row referring to
    // record 3, dated 2024-02-01.
    marker.DeleteRemovedAlias(false);
    ASSERT_TRUE(marker.Save(-1, true));
    EXPECT_EQ(rows("SELECT mrecord_date FROM modrecord WHERE mrecord_refer_id = 3"), QStringList{"2024-02-01"});
    // The original and record 5, which has a reference of its own to another record, must survive
    // the clean-up.
    EXPECT_EQ(rows("SELECT mrecord_id FROM modrecord WHERE mrecord_id IN (3, 5)").size(), 2);
}

TEST_F(ModelTest, DeletingAModuleRemovesAllOfItAndNothingElseOrNothingAtAll)
{
    const qint32 sleep = addModule("Sleep", {{"Hours"}, {"Quality"}}, true);
    const qint32 pills = addModule("Pills", {{"Drug"}});
    writeRows(sleep, "2024-01-01", {{"7", "good"}, {"5", "bad"}});
    writeRows(sleep, "2024-01-03", {{"8", "fine"}});
    writeRows(pills, "2024-01-01", {{"Aspirin"}});
    // These rows name module 1 outright, the id Sleep has as the first module in an empty table.
    // One refers to record 1, and the other is a marker for record 2.
    exec({"INSERT INTO modrecord VALUES (50, '2024-01-02', 1, 1, 1, 0)",
          "INSERT INTO modrecord VALUES (51, '2024-01-04', 1, 2, 0, -1)"});
    // Noted before the deletion. Comparing the whole tables with these texts afterwards shows at
    // once that Sleep's rows are gone and that those of Pills are unchanged.
    const QString pillsRows = rows("SELECT * FROM modrecord WHERE mrecord_module_id = ?", {pills}).join(' ');
    const QString pillsValues =
        rows("SELECT * FROM modrecordvalue WHERE mvalue_field_id = ?", {fieldIds(pills).first()}).join(' ');

    ModData module;
    module.ID = sleep;
    ASSERT_TRUE(module.Load(true).value());
    EXPECT_TRUE(module.IsFilledData().value());

    // A failure in the middle leaves everything as it was, and says so.
    failWritesTo("modtable", "DELETE");
    const QString before = moduleTables();
    EXPECT_FALSE(module.Delete());
    EXPECT_EQ(moduleTables(), before);
    EXPECT_THAT(told().toStdString(), ::testing::HasSubstr("disk failure"));
    allowWrites();

    ASSERT_TRUE(module.Delete());
    EXPECT_EQ(rows("SELECT module_name FROM modtable"), QStringList{"Pills"});
    EXPECT_EQ(rows("SELECT * FROM modrecord").join(' '), pillsRows);
    EXPECT_EQ(rows("SELECT * FROM modrecordvalue").join(' '), pillsValues);
    EXPECT_TRUE(rows("SELECT * FROM modfield WHERE mfield_module_id = ?", {sleep}).isEmpty());
    EXPECT_TRUE(rows("SELECT * FROM modprop WHERE mprop_type = 0 AND mprop_belongsto = ?", {sleep}).isEmpty());
    // The properties of Sleep's two fields must go as well. The only owner left among field
    // properties is the one field of Pills.
    EXPECT_EQ(rows("SELECT DISTINCT mprop_belongsto FROM modprop WHERE mprop_type = 1"),
              QStringList{QString::number(fieldIds(pills).first())});
    EXPECT_FALSE(module.IsFilledData().value());
}

TEST_F(ModelTest, RemovingADaysRecordsKeepsItsMarkersWhenAsked)
{
    const qint32 sleep = addModule("Sleep", {{"Hours"}}, true);
    const QList<qint32> own = writeRows(sleep, "2024-01-02", {{"7"}, {"5"}});
    // Record 20 refers to record 1 with a RemovedAlias of 1, so it isn't a marker. Record 21 is
    // one, with 0 and the order -1. Record 22 lies on another day and must stay.
    exec({"INSERT INTO modrecord VALUES (20, '2024-01-02', 1, 1, 1, 2)",
          "INSERT INTO modrecord VALUES (21, '2024-01-02', 1, 1, 0, -1)",
          "INSERT INTO modrecord VALUES (22, '2024-01-03', 1, -1, 1, 0)"});
    ModData module;
    module.ID = sleep;
    // A day without records counts as success and removes nothing: the two written records and
    // records 20 and 21 are still there.
    EXPECT_TRUE(module.RemoveRecords("2024-01-09", true));
    EXPECT_EQ(records("2024-01-02").size(), 4);

    ASSERT_TRUE(module.RemoveRecords("2024-01-02", true));
    // With true, the module's own records and the reference go, and only marker 21 stays. The line
    // reads id, module, record referred to, RemovedAlias and order.
    EXPECT_EQ(records("2024-01-02"), QStringList{"21|1|1|0|-1"});
    // Values go together with their record, or they would be left naming an id that no longer
    // exists.
    EXPECT_TRUE(values(own.at(0)).isEmpty());
    EXPECT_EQ(records("2024-01-03").size(), 1);
    // With false the marker goes too, which leaves the day empty.
    ASSERT_TRUE(module.RemoveRecords("2024-01-02", false));
    EXPECT_TRUE(records("2024-01-02").isEmpty());
}

} // namespace
