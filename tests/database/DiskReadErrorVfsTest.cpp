#include "DiskReadErrorVfs.h"
#include "MerTest.h"

#include "platform/SqlDatabase.h"

#include <gtest/gtest.h>

namespace {

class DiskReadErrorVfsTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        m_file = home() + QStringLiteral("/disk.db");
        SqlDatabase make(m_file);
        ASSERT_TRUE(make.CreateDatabaseFile());
        ASSERT_TRUE(make.SQLExecute(QStringLiteral("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (7)")));
        ASSERT_TRUE(make.Commit());
    }

    // One read on its own connection: its value, or the database's words.
    static QString readOnce(SqlDatabase& db)
    {
        auto rs = db.SQLSelect(QStringLiteral("SELECT v FROM t"));
        return rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() : db.ErrorMessage();
    }

    QString m_file;
};

// The layer fails the chosen file's reads as a disk does, and only while a fault lives: a
// connection opened before it and one opened as it lives both fail, and both read again after.
TEST_F(DiskReadErrorVfsTest, ReadsOfTheChosenFileFailAsADiskDoesWhileTheFaultLives)
{
    DiskReadErrorVfs vfs;
    SqlDatabase db(m_file);
    ASSERT_TRUE(db.Connect());
    {
        DiskReadErrorVfs::Fault fault(m_file);
        EXPECT_EQ(readOnce(db), QStringLiteral("disk I/O error"));
        SqlDatabase other(m_file);
        EXPECT_FALSE(other.Connect());
        EXPECT_EQ(other.ErrorMessage(), QStringLiteral("disk I/O error"));
        EXPECT_GT(fault.failures(), 0);
        EXPECT_TRUE(fault.happened());

        // Another file reads as before.
        SqlDatabase elsewhere(home() + QStringLiteral("/other.db"));
        ASSERT_TRUE(elsewhere.CreateDatabaseFile());
        EXPECT_TRUE(elsewhere.SQLExecute(QStringLiteral("CREATE TABLE t (v INTEGER)")));
    }
    EXPECT_EQ(readOnce(db), QStringLiteral("7"));
}

// By read: only the read numbered n fails, the reads before and after it read.
TEST_F(DiskReadErrorVfsTest, OnlyTheNthReadFails)
{
    DiskReadErrorVfs vfs;
    DiskReadErrorVfs::Fault fault(m_file, 3);
    SqlDatabase db(m_file);
    ASSERT_TRUE(db.Connect()); // read 1: the open's own check
    EXPECT_EQ(readOnce(db), QStringLiteral("7"));
    EXPECT_FALSE(fault.happened());
    EXPECT_EQ(readOnce(db), QStringLiteral("disk I/O error"));
    EXPECT_TRUE(fault.happened());
    EXPECT_EQ(readOnce(db), QStringLiteral("7"));
    EXPECT_EQ(fault.reads(), 4);
}

// By read: a read that fails as its connection opens ends with that connection; the next one opens
// and reads (as the start's Try Again does after a disk's read error).
TEST_F(DiskReadErrorVfsTest, ANthReadThatFailsTheOpenEndsWithItsConnection)
{
    DiskReadErrorVfs vfs;
    DiskReadErrorVfs::Fault fault(m_file, 1);
    {
        SqlDatabase first(m_file);
        EXPECT_FALSE(first.Connect());
        EXPECT_EQ(first.ErrorMessage(), QStringLiteral("disk I/O error"));
    }
    EXPECT_TRUE(fault.happened());
    SqlDatabase again(m_file);
    ASSERT_TRUE(again.Connect());
    EXPECT_EQ(readOnce(again), QStringLiteral("7"));
}

// By statement: only the first statement that begins so fails; the next one reads.
TEST_F(DiskReadErrorVfsTest, OnlyTheFirstStatementThatBeginsSoFails)
{
    DiskReadErrorVfs vfs;
    DiskReadErrorVfs::Fault fault(m_file, QStringLiteral("SELECT v FROM"));
    SqlDatabase db(m_file);
    ASSERT_TRUE(db.Connect());
    EXPECT_FALSE(fault.happened());
    EXPECT_EQ(readOnce(db), QStringLiteral("disk I/O error"));
    EXPECT_TRUE(fault.happened());
    EXPECT_EQ(readOnce(db), QStringLiteral("7"));
}

} // namespace
