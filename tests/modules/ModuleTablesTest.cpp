// A diary made before the module tables came into the empty image gets them when the program
// opens with the module switch on: all five with their indexes, in one transaction after the
// backup copy, or none.
#include "ModulesFixture.h"
#include "ReadFault.h"
#include <gmock/gmock.h>

#include "modules/ModGeneral.h"

#include <QFile>

namespace {

class ModuleTablesTest : public ModulesTest
{
protected:
    void SetUp() override
    {
        ModulesTest::SetUp();
        addDay("2024-01-01", 4, "kept");
        exec({"DROP TABLE modrecordvalue", "DROP TABLE modrecord", "DROP TABLE modfield", "DROP TABLE modprop",
              "DROP TABLE modtable"});
    }
    QStringList moduleSchema(const QString& file)
    {
        return rowsOf(file, "SELECT type || ' ' || name FROM sqlite_master WHERE tbl_name LIKE 'mod%' ORDER BY 1");
    }
    QString backup() const { return supportPath() + "/Merrowin.backup"; }
};

const QStringList kSchema = {"index ModRecordDay",  "index ModRecordModuleDay", "index ModRecordRefer",
                             "index ModValueField", "index ModValueRecord",     "table modfield",
                             "table modprop",       "table modrecord",          "table modrecordvalue",
                             "table modtable"};

TEST_F(ModuleTablesTest, TheFirstOpenWithTheSwitchOnCreatesThemAfterTheBackup)
{
    open();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << told().toStdString();
    EXPECT_EQ(moduleSchema(dbFile()), kSchema);
    EXPECT_EQ(OldDiaryFiles::columns(dbFile(), "modrecord"),
              QStringList({"mrecord_id", "mrecord_date", "mrecord_module_id", "mrecord_refer_id", "mrecord_removed",
                           "mrecord_order"}));
    ASSERT_TRUE(QFile::exists(backup()));
    EXPECT_TRUE(moduleSchema(backup()).isEmpty()); // the backup holds the diary as it was
    EXPECT_EQ(rowsOf(backup(), "SELECT TxtNotes FROM Merdate"), QStringList{"kept"});

    // Nothing more on the next open; a diary that lacks an index only gets it.
    closeWindow();
    exec({"DROP INDEX ModRecordRefer"});
    const QString diary = OldDiaryFiles::dump(dbFile());
    QFile::remove(backup());
    open();
    EXPECT_EQ(moduleSchema(dbFile()), kSchema);
    EXPECT_FALSE(QFile::exists(backup()));
    EXPECT_EQ(OldDiaryFiles::dump(dbFile()), diary);
}

TEST_F(ModuleTablesTest, AFailureCreatesNoneAndSaysSo)
{
    exec({"CREATE TABLE ModValueField (x integer)"}); // an index of that name cannot be made
    open();
    EXPECT_THAT(told().toStdString(), ::testing::HasSubstr("Failed to create tables for modules."));
    EXPECT_EQ(moduleSchema(dbFile()), QStringList{"table ModValueField"});
    EXPECT_TRUE(ModGeneral::ListVisibleModIDs().failed());
}

// Whether the tables are there must be known before any is made: a check the diary refuses makes
// none, takes no backup copy, and one box says so.
TEST_F(ModuleTablesTest, ACheckThatFailsMakesNoneAndSaysSo)
{
    open();
    closeWindow();
    const QString check = "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE";
    int first = 0; // the first of the five checks in a row
    {
        const ReadFault counted(ReadFault::Count{});
        open();
        const QStringList read = counted.statements();
        for (int i = 0; first == 0 && i + 5 <= read.size(); ++i)
            if (read.mid(i, 5) == QStringList(5, check))
                first = i + 1;
    }
    closeWindow();
    ASSERT_GT(first, 0);
    QFile::remove(backup());
    const QString diary = OldDiaryFiles::dump(dbFile());
    const QStringList schema = rows("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    dialogs.shown.clear();
    {
        const ReadFault fault(ReadFault::Count{first});
        open();
        EXPECT_TRUE(fault.happened());
    }
    ASSERT_EQ(dialogs.shown.size(), 1) << told().toStdString();
    EXPECT_EQ(dialogs.shown.first().message, "Your modules' tables could not be checked.");
    EXPECT_EQ(rows("SELECT type, name, sql FROM sqlite_master ORDER BY name"), schema);
    EXPECT_EQ(OldDiaryFiles::dump(dbFile()), diary);
    EXPECT_FALSE(QFile::exists(backup()));
}

TEST_F(ModuleTablesTest, WithTheSwitchOffTheDiaryIsLeftAlone)
{
    GlobalFunctions::TurnOnModule = false;
    const QString diary = OldDiaryFiles::dump(dbFile());
    open();
    EXPECT_EQ(OldDiaryFiles::dump(dbFile()), diary);
    EXPECT_TRUE(moduleSchema(dbFile()).isEmpty());
}

} // namespace
