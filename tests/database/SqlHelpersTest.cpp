#include "DatabaseFixture.h"

#include "database/SqlHelpers.h"

#include "platform/SqlDatabase.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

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

// Within one action of the user a diary that cannot be opened is told once, by the first step
// that finds so: an action begun within it, and work it hands to another thread, are steps of
// it; a window it runs modally (an event loop of its own) has actions of its own, told afresh.
// Outside an action every step tells it, as before.
TEST_F(SqlHelpersTest, ADiaryThatCannotBeOpenedIsToldOncePerAction)
{
    const QString place = GlobalFunctions::DatabaseFilePath();
    ASSERT_TRUE(QDir().mkpath(place)); // a folder where the diary's file is
    SqlDatabase diary(place);
    const auto step = [&](const char* where) {
        SqlHelpers::ConnectOrShow(diary, SqlHelpers::At(QLatin1String(where)));
    };
    const auto told = [&] {
        QStringList out;
        for (const Dialogs::Shown& box : dialogs.shown)
            out << box.message;
        dialogs.shown.clear();
        return out;
    };

    step("A");
    step("B");
    EXPECT_EQ(told(), QStringList({"unable to open database file (A)", "unable to open database file (B)"}));

    {
        const SqlHelpers::OneAction action;
        step("C");
        {
            const SqlHelpers::OneAction within;
            step("D");
        }
        QThread* work = QThread::create([&] { step("E"); });
        work->start();
        work->wait();
        delete work;
        EXPECT_EQ(told(), QStringList({"unable to open database file (C)"}));

        QEventLoop modal;
        QTimer::singleShot(0, &modal, [&] {
            {
                const SqlHelpers::OneAction inTheWindow;
                step("F");
                step("G");
            }
            modal.quit();
        });
        modal.exec();
        step("H");
        EXPECT_EQ(told(), QStringList({"unable to open database file (F)"}));
    }

    const SqlHelpers::OneAction next;
    step("I");
    step("J");
    EXPECT_EQ(told(), QStringList({"unable to open database file (I)"}));
}

} // namespace
