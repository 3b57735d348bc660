#include "DatabaseFixture.h"

#include "database/SqlHelpers.h"

#include "platform/SqlDatabase.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <functional>

namespace {

class SqlHelpersTest : public DatabaseTest
{
};

// A write refused for a cause the database names no further (here a logic error, or a file that
// cannot be opened although it is there) shows the writer's texts as they are, save a statement,
// which tells the user nothing; a diary that
// cannot be opened because it is no longer in its place says so in plain words, with what helps
// and the writer's text as the detail.
TEST_F(SqlHelpersTest, ARefusedWriteOfAnyCauseIsToldInPlainWords)
{
    constexpr int logicError = 1;
    QFile diary(GlobalFunctions::DatabaseFilePath());
    ASSERT_TRUE(diary.open(QIODevice::WriteOnly));
    diary.close();
    const QString insert = QStringLiteral("INSERT INTO Merdate (intFelt, IntThingsWent, IntSleepQuality, "
                                          "IntSleepHours, IntExercise, intmedications, TxtNotes, DatMerrowin, demo) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)");
    SqlHelpers::ShowFailedWrite(logicError, "SQL logic error(Window_main.Save)\n" + insert, QString(),
                                QStringLiteral("This day was not saved"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "SQL logic error(Window_main.Save)");

    SqlHelpers::ShowFailedWrite(SqlDatabase::CantOpenErrorCode, QStringLiteral("unable to open database file"));
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.last().message, "unable to open database file");
    ASSERT_TRUE(diary.remove());
    SqlHelpers::ShowFailedWrite(SqlDatabase::CantOpenErrorCode,
                                QStringLiteral("unable to open database file (MerDatabase.ExecuteSql)"));
    ASSERT_EQ(dialogs.shown.size(), 3);
    EXPECT_EQ(dialogs.last().message, "Your change was not saved because your diary is no longer where Merrowin "
                                      "keeps it: it was moved or removed.");
    EXPECT_EQ(dialogs.last().explanation, "Put it back at " + QDir::toNativeSeparators(diary.fileName()) +
                                              ", then try again.\n\nunable to open database file "
                                              "(MerDatabase.ExecuteSql)");
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Stop);

    // Held by another program past the wait: the plain and the extended code.
    for (const int busy : {5, 5 | (2 << 8), 6}) {
        SqlHelpers::ShowFailedWrite(busy, QStringLiteral("database is locked (Window_main.Save)"), QString(),
                                    QStringLiteral("This day was not saved"));
        EXPECT_EQ(dialogs.last().message, "This day was not saved because another program is using your diary.");
        EXPECT_EQ(dialogs.last().explanation, "Close that program, or wait until it has done, then try again.\n\n"
                                              "database is locked (Window_main.Save)");
    }

    // A statement that the database refused (an authorizer said no) is no fault of the writer's
    // statement: what was not saved, in plain words, with the writer's texts as the detail.
    constexpr int refused = 23;
    SqlHelpers::ShowFailedWrite(refused,
                                "An internal error occurred: not authorized (in MerDatabase.ExecuteSql, error code 23)",
                                QString(), QStringLiteral("This day was not saved"));
    EXPECT_EQ(dialogs.last().message, "This day was not saved.");
    EXPECT_EQ(dialogs.last().explanation,
              "Merrowin could not tell why. Try again; if it happens again, restart Merrowin.\n\n"
              "An internal error occurred: not authorized (in MerDatabase.ExecuteSql, error code 23)");

    // A cause told in plain words has the database's words and the place as its detail, never the
    // statement that the writer gives on the next line.
    for (const QString& statement : {insert, QStringLiteral("COMMIT")}) {
        SqlHelpers::ShowFailedWrite(SqlDatabase::FullErrorCode,
                                    "database or disk is full(Window_main.Save)\n" + statement, QString(),
                                    QStringLiteral("This day was not saved"));
        EXPECT_EQ(dialogs.last().message, "This day was not saved because the disk that holds your diary is full.");
        EXPECT_EQ(dialogs.last().explanation,
                  "Make room on that disk, then try again.\n\ndatabase or disk is full(Window_main.Save)");
    }
}

// A reading that failed for a cause with no words of its own says what could not be read and
// that Merrowin could not tell why, in plain words, the database's words and the place only as
// the detail; a reading's own error that is a fault of its statement keeps the database's words.
TEST_F(SqlHelpersTest, AFailedReadingWithNoKnownCauseIsToldInPlainWords)
{
    const QString noCause = QStringLiteral("Merrowin could not tell why. Try again; if it happens again, restart "
                                           "Merrowin.\n\n");
    const struct
    {
        const char* name;
        std::function<void()> show;
        const char* message;
        QString explanation;
    } rows[] = {
        {"refused",
         [] {
             SqlHelpers::ShowUnread({23, "not authorized"}, "GoalsData.LoadAll", "Your goals could not be read");
         },
         "Your goals could not be read.", noCause + "not authorized (GoalsData.LoadAll)"},
        {"a logic error",
         [] {
             SqlHelpers::ShowUnread({1, "no such table: goals"}, "GoalsData.LoadAll", "Your goals could not be read");
         },
         "Your goals could not be read.", noCause + "no such table: goals (GoalsData.LoadAll)"},
        {"a statement's own error, with the statement",
         [] {
             SqlHelpers::ShowUnread(1,
                                    "no such table: Merdate(Window_main.LoadDateForDayV3)\nSELECT intFelt FROM Merdate",
                                    "This day could not be read");
         },
         "This day could not be read.", noCause + "no such table: Merdate(Window_main.LoadDateForDayV3)"},
        {"a table list refused",
         [] {
             SqlHelpers::ShowReadError({23, "not authorized"}, "DBShared.IsTableExisted");
         },
         "Your diary could not be read.", noCause + "not authorized (DBShared.IsTableExisted)"},
        {"a table list that the disk could not read",
         [] {
             SqlHelpers::ShowReadError({SqlDatabase::DiskErrorCode, "disk I/O error"}, "DBShared.IsTableExisted");
         },
         "Your diary could not be read because the disk that holds your diary gave a read error.",
         "Make sure that the disk is connected and working, then try again.\n\n"
         "disk I/O error (DBShared.IsTableExisted)"},
        {"a table list of a statement's fault",
         [] {
             SqlHelpers::ShowReadError({1, "no such table: t"}, "DBShared.LoadObject");
         },
         "no such table: t (DBShared.LoadObject)", QString()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        dialogs.shown.clear();
        r.show();
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.last().message, r.message);
        EXPECT_EQ(dialogs.last().explanation, r.explanation);
    }
}

// Within one action of the user a diary that cannot be opened is told once, by the first step
// that finds so: an action begun within it, and work it hands to another thread, are steps of
// it; a window it runs modally (an event loop of its own) has actions of its own, told afresh.
// Outside an action every step tells it, as before.
// A write that fails where only a fault of the program was expected tells an expected cause (a
// full disk, another program's hold, a read-only or damaged file) in plain words, never in the
// assertion box; only a fault with no such cause gets the box.
TEST_F(SqlHelpersTest, AnExpectedFailureOfAWriteIsNoFailedAssert)
{
    const struct
    {
        int code;
        const char* message;
        const char* told;
    } rows[] = {
        {SqlDatabase::FullErrorCode, "database or disk is full",
         "The module was not saved because the disk that holds your diary is full."},
        {5, "database is locked", "The module was not saved because another program is using your diary."},
        {SqlDatabase::PermissionErrorCode, "access permission denied",
         "The module was not saved because your diary cannot be changed: its file or its folder is read-only."},
        {SqlDatabase::CorruptErrorCode, "database disk image is malformed",
         "The module was not saved because the file of your diary is damaged."},
        {1, "no such table: modprop", "Failed Assert"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.message);
        dialogs.shown.clear();
        SqlHelpers::ShowFailedAssert({r.code, QString::fromLatin1(r.message)}, "ModData.Save", "Update a module",
                                     "The module was not saved");
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.last().message, r.told);
        EXPECT_TRUE(dialogs.last().explanation.contains(QString::fromLatin1(r.message)));
        EXPECT_EQ(dialogs.last().buttons.contains("Quit"), r.code == 1);
    }
}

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

// The refused writes of one save are told when it ends, one box for each cause, naming all that
// it could not store; a save that names its one write tells a failed connection as that write
// refused. A refused write is told even after the action said that the diary cannot be opened,
// and once for each thing not saved; a window run modally meanwhile tells its own.
TEST_F(SqlHelpersTest, TheRefusedWritesOfOneSaveAreToldTogether)
{
    constexpr int full = SqlDatabase::FullErrorCode;
    const QString place = GlobalFunctions::DatabaseFilePath();
    const auto told = [&] {
        QStringList out;
        for (const Dialogs::Shown& box : dialogs.shown)
            out << box.message + " | " + box.explanation;
        dialogs.shown.clear();
        return out;
    };
    const QString fullWhy = QStringLiteral(" because the disk that holds your diary is full. | Make room on that "
                                           "disk, then try again.");
    {
        SqlHelpers::RefusedWrites save;
        SqlHelpers::ShowFailedWrite(full, "A wired issue occurred. Failed to save short term goals.", "at goals",
                                    "Your short term goals were not saved");
        {
            const SqlHelpers::RefusedWrites within;
            SqlHelpers::ShowFailedWrite(full, "database or disk is full(Window_main.Save)", QString(),
                                        "This day was not saved");
        }
        SqlHelpers::ShowFailedWrite(full, "database or disk is full(Window_main.Save)", QString(),
                                    "This day was not saved");
        SqlHelpers::ShowFailedWrite(1, "SQL logic error (GoalsData.ReplaceAll)", QString(),
                                    "Your long term goals were not saved"); // no known cause: as it comes
        EXPECT_EQ(told(), QStringList{"SQL logic error (GoalsData.ReplaceAll) | "});
        QEventLoop modal;
        QTimer::singleShot(0, &modal, [&] {
            SqlHelpers::ShowFailedWrite(full, "in the window", QString(), "The titles were not saved");
            modal.quit();
        });
        modal.exec();
        EXPECT_EQ(told(), QStringList{"The titles were not saved" + fullWhy + "\n\nin the window"});
        save.Note(QStringLiteral("Merrowin stays open."));
    }
    EXPECT_EQ(told(), QStringList{"Your short term goals and this day were not saved" + fullWhy +
                                  " Merrowin stays open.\n\nA wired issue occurred. Failed to save short term "
                                  "goals.\nat goals\ndatabase or disk is full(Window_main.Save)"});

    EXPECT_EQ(SqlHelpers::NotSavedOf({"Your short term goals were not saved", "Your long term goals were not saved",
                                      "This day was not saved"}),
              "Your short term goals, your long term goals and this day were not saved");
    EXPECT_EQ(SqlHelpers::NotSavedOf({"This day was not saved", "This day was not saved"}), "This day was not saved");
    EXPECT_EQ(SqlHelpers::NotSavedOf({"This day was not saved", "The template was not deleted"}), QString());

    // A save in words of its own, on a diary that cannot be opened: its steps' connections and
    // writes are one refusal, told once, after a reading of the same action told the diary lost.
    ASSERT_TRUE(QDir().mkpath(place));
    SqlDatabase diary(place);
    {
        const SqlHelpers::OneAction action;
        SqlHelpers::ConnectOrShow(diary, SqlHelpers::At("A read"));
        {
            const SqlHelpers::RefusedWrites save(QStringLiteral("Your preferences were not saved"));
            SqlHelpers::ConnectOrShow(diary, SqlHelpers::At("DBShared.IsTableExisted"));
            SqlHelpers::ConnectOrShow(diary, SqlHelpers::At("DBShared.ExecuteSQL"));
            SqlHelpers::ShowUnopenedWrite({SqlDatabase::CantOpenErrorCode, "unable to open database file"}, "a write",
                                          QString(), "Your change was not saved");
        }
        SqlHelpers::ShowUnopenedWrite({SqlDatabase::CantOpenErrorCode, "unable to open database file"}, "the day",
                                      QString(), "This day was not saved");
        SqlHelpers::ShowUnopenedWrite({SqlDatabase::CantOpenErrorCode, "unable to open database file"}, "again",
                                      QString(), "This day was not saved");
        SqlHelpers::ConnectOrShow(diary, SqlHelpers::At("Another read"));
    }
    const QString lost = QStringLiteral(" because your diary is no longer where Merrowin keeps it: it was moved or "
                                        "removed. | Put it back at ") +
                         QDir::toNativeSeparators(place) + QStringLiteral(", then try again.\n\n");
    EXPECT_EQ(told(), QStringList({"unable to open database file (A read) | ",
                                   "Your preferences were not saved" + lost +
                                       "unable to open database file (DBShared.IsTableExisted)",
                                   "This day was not saved" + lost + "the day"}));
}

} // namespace
