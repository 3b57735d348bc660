#include "DatabaseFixture.h"

#include "database/SqlHelpers.h"

#include <QFile>

namespace {

class SqlHelpersTest : public DatabaseTest
{
};

// A write refused for a cause the database names no further (here a disk's read error, or a file
// that cannot be opened although it is there) shows the writer's texts as they are; a diary that
// cannot be opened because it is no longer in its place says so in plain words, with what helps
// and the writer's text as the detail.
TEST_F(SqlHelpersTest, ARefusedWriteOfAnyCauseIsToldInPlainWords)
{
    constexpr int ioError = 10;
    QFile diary(GlobalFunctions::DatabaseFilePath());
    ASSERT_TRUE(diary.open(QIODevice::WriteOnly));
    diary.close();
    SqlHelpers::ShowFailedWrite(ioError, QStringLiteral("disk I/O error(Window_main.Save)"), QString(),
                                QStringLiteral("This day was not saved"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "disk I/O error(Window_main.Save)");

    SqlHelpers::ShowFailedWrite(SqlDatabase::CantOpenErrorCode, QStringLiteral("unable to open database file"));
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.last().message, "unable to open database file");
    ASSERT_TRUE(diary.remove());
    SqlHelpers::ShowFailedWrite(SqlDatabase::CantOpenErrorCode,
                                QStringLiteral("unable to open database file (MerDatabase.ExecuteSql)"));
    ASSERT_EQ(dialogs.shown.size(), 3);
    EXPECT_EQ(dialogs.last().message, "Your change was not saved because your diary is no longer where Merrowin "
                                      "keeps it: it was moved or removed.");
    EXPECT_EQ(dialogs.last().explanation,
              "Put it back in its folder, or choose its new folder in Preferences, then try again.\n\nunable to "
              "open database file (MerDatabase.ExecuteSql)");
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Stop);

    // Held by another program past the wait: the plain and the extended code.
    for (const int busy : {5, 5 | (2 << 8), 6}) {
        SqlHelpers::ShowFailedWrite(busy, QStringLiteral("database is locked (Window_main.Save)"), QString(),
                                    QStringLiteral("This day was not saved"));
        EXPECT_EQ(dialogs.last().message, "This day was not saved because another program is using your diary.");
        EXPECT_EQ(dialogs.last().explanation, "Close that program, or wait until it has done, then try again.\n\n"
                                              "database is locked (Window_main.Save)");
    }
}

} // namespace
