// The diary and its backup folder on a disk that is full, and the diary's other refusals of a
// write, met by the record page in a child process: what the user reads says what happens to the
// day typed, and why, in plain words.
#include "FaultFixture.h"
#include "OldDiaryFiles.h"
#include "ScopedTmpfs.h"
#include "WritePaths.h"
#include "database/DiaryFileFixtures.h"

#include "app/App.h"
#include "app/MenuBar_main.h"
#include "app/Window_main.h"
#include "controls/GradientButton.h"
#include "controls/SubToolbar.h"
#include "controls/TextAreaUndoable.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "platform/SqlDatabase.h"
#include "record/NotesPlanBox.h"
#include "record/RowListWidget.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <sqlite3.h>

namespace {

class FullDiaryDiskTest : public FaultTest
{
};

// Clicks the middle of a segment of the named item of the main window's sub-toolbar.
void clickBar(Window_main* window, const QString& name, int segment)
{
    const auto item = window->SubBar->FindItem(name);
    if (!item)
        qFatal("The sub-toolbar has no item %s.", qPrintable(name));
    const auto& part = *item->SegmentView.at(segment);
    QTest::mouseClick(window->SubBar, Qt::LeftButton, {},
                      QPoint(item->Left + part.Left + part.Width / 2, item->Top + item->Height / 2));
}

} // namespace

// A day typed on the notes page and left for the day before, on a disk with room for neither a
// backup copy nor the day's write: the notice of the missing copy says that the save goes on
// without one (not that the change is saved), and the failed write says that the day was not
// saved because the disk is full, with the database's words and the place as the detail.
TEST_F(FullDiaryDiskTest, TheUserReadsThatTheDayWasNotSavedForAFullDisk)
{
    WritePaths::makeCurrentDiary(30);
    const QString disk = home() + QStringLiteral("/Diary disk");
    const qint64 size = QFileInfo(WritePaths::diary()).size();
    const ScopedTmpfs tmpfs(disk, (2 * size + 65536 + 4095) / 4096 * 4096);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "mounting a small disk needs the superuser";
    const QString diary = disk + QStringLiteral("/Merrowin.rsd");
    ASSERT_TRUE(QFile::copy(WritePaths::diary(), diary));
    ASSERT_TRUE(QFile::remove(WritePaths::diary()));
    QFile local(WritePaths::supportFolder() + QStringLiteral("/DBFileLocal"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly) && local.write(disk.toUtf8() + '\n') > 0);
    local.close();
    QFile backupPath(WritePaths::supportFolder() + QStringLiteral("/BakFilePath"));
    ASSERT_TRUE(backupPath.open(QIODevice::WriteOnly) && backupPath.write(disk.toUtf8() + '\n') > 0);
    backupPath.close();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString typed = QStringLiteral(" typed on a full disk");

    const ChildRun::Outcome outcome = ChildRun::run(
        disk, [] {},
        [&] {
            WritePaths::openProgram(true);
            Window_main* window = Window_main::instance();
            clickBar(window, QStringLiteral("RecordSwitchGroup"), 1);
            QTest::keyClicks(window->NotesPage().EdfNote, typed);
            if (!fillDisk(disk))
                qFatal("The disk cannot be filled.");
            clickBar(window, QStringLiteral("FromItemsGroup"), 0);
            return window->IsChange;
        });
    ASSERT_TRUE(outcome.finished) << outcome.failure.toStdString();
    EXPECT_TRUE(outcome.returned) << "the typed day was given up";
    EXPECT_FALSE(noteOf(diary, today).contains(typed));

    const auto shown = [&outcome](const QString& start) {
        const auto it = std::find_if(outcome.dialogs.begin(), outcome.dialogs.end(),
                                     [&start](const QString& text) { return text.startsWith(start); });
        return it == outcome.dialogs.end() ? QString() : *it;
    };
    const QString all = outcome.dialogs.join(QStringLiteral(" / "));
    const QString notice = shown(QStringLiteral("No backup copy of your diary could be made."));
    ASSERT_FALSE(notice.isEmpty()) << all.toStdString();
    EXPECT_TRUE(notice.contains("not enough free space")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("save your change without a backup copy")) << notice.toStdString();
    EXPECT_FALSE(notice.contains("saved")) << notice.toStdString();

    const QString failure =
        shown(QStringLiteral("This day was not saved because the disk that holds your diary is full."));
    ASSERT_FALSE(failure.isEmpty()) << all.toStdString();
    EXPECT_TRUE(failure.endsWith("\n\ndatabase or disk is full(Window_main.Save)")) << failure.toStdString();
    EXPECT_EQ(outcome.dialogs.size(), 2) << all.toStdString();
}

namespace {

// A cause for which the diary refuses a write, as the child meets it.
struct Refusal
{
    const char* cause;
    std::function<bool()> refuse; // in the child, before the day is left
    ChildRun::Fault fault;
    const char* why; // the day's box, its first words
    QString remedy;
    const char* detail; // the database's words and the place, or the backup's words; never a statement
};

// A line of the detail that begins with a statement of the diary's.
const QRegularExpression kStatement(QStringLiteral("\n(SELECT|INSERT|UPDATE|DELETE|COMMIT)\\b"));

std::vector<Refusal> refusals()
{
    const QString diary = WritePaths::diary();
    return {
        {"full disk", [] { return true; }, ChildRun::fullFiles(diary, 0),
         "This day was not saved because the disk that holds your diary is full.",
         "Make room on that disk, then try again.", "database or disk is full(Window_main.Save)"},
        {"read-only file",
         [diary] { return becomeNobody() && QFile::setPermissions(diary, QFile::ReadOwner | QFile::ReadUser); },
         {},
         "This day was not saved because your diary cannot be changed: its file or its folder is read-only.",
         "Allow changes to them, then try again.",
         "attempt to write a readonly database(Window_main.Save)"},
        {"diary moved",
         [diary] { return QFile::rename(diary, diary + QStringLiteral(" moved")); },
         {},
         "This day was not saved because your diary is no longer where Merrowin keeps it: it was moved or removed.",
         "Put it back at " + diary + ", then try again.",
         "unable to open database file (Window_main.SaveCoreDataAndNotes)"},
        {"held by another program",
         [diary] {
             // Another connection holds the diary's lock for as long as the child runs.
             sqlite3* other = nullptr;
             return sqlite3_open(diary.toUtf8().constData(), &other) == SQLITE_OK &&
                    sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
         },
         {},
         "This day was not saved because another program is using your diary.",
         "Close that program, or wait until it has done, then try again.",
         "The backup copy of your diary could not be made.\ndatabase is locked"},
        {"damaged",
         [diary] { return DiaryFileFixtures::damage(diary); },
         {},
         "This day was not saved because the file of your diary is damaged.",
         "You can put back its last backup copy, if there is one, with File > Restore from Backup.",
         "The backup copy of your diary could not be made.\nThe copy is damaged: "},
    };
}

const Refusal& refusal(const std::vector<Refusal>& all, const char* cause)
{
    const auto it = std::find_if(all.begin(), all.end(),
                                 [cause](const Refusal& r) { return QLatin1String(r.cause) == QLatin1String(cause); });
    if (it == all.end())
        qFatal("No refusal for %s.", cause);
    return *it;
}

// Adds a goal to the short term goals of the notes page, typed in its cell as the user does.
void addGoal(Window_main* window, const QString& goal)
{
    clickBar(window, QStringLiteral("RecordSwitchGroup"), 1);
    NotesPlanBox* goals = window->NotesPage().ShortPlan;
    QTest::mouseClick(goals->TBAdd, Qt::LeftButton);
    QLineEdit* cell = nullptr;
    for (QLineEdit* editor : goals->GoalsList->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            cell = editor;
    if (!cell)
        qFatal("The new goal's cell is not open.");
    QTest::keyClicks(cell, goal);
    QTest::keyClick(cell, Qt::Key_Return);
}

// The close's question on goals that the diary refused, with why and what helps.
QString goalsQuestion(const Refusal& r)
{
    const QString why = QLatin1String(r.why).mid(QStringLiteral("This day was not saved").size());
    return QStringLiteral("Your goals could not be saved. Do you want to quit anyway? | They could not be saved") +
           why + QLatin1Char(' ') + r.remedy +
           QStringLiteral("\n\nIf you quit now, the changes to your goals will be lost.");
}


// The diary and its backup in the support folder, copied aside before a small disk takes the
// folder's place; the support folder is emptied. The larger file's size, or -1 when a copy failed.
const QStringList kDiaryAndBackup{QStringLiteral("Merrowin.rsd"), QStringLiteral("Merrowin.backup")};
qint64 setDiaryAside(const QString& support, const QString& aside)
{
    qint64 size = 0;
    for (const QString& name : kDiaryAndBackup) {
        if (!QFile::copy(support + QLatin1Char('/') + name, aside + QLatin1Char('/') + name))
            return -1;
        size = qMax(size, QFileInfo(aside + QLatin1Char('/') + name).size());
    }
    QDir(support).removeRecursively();
    return size;
}

} // namespace

// A day typed on the notes page and left for the main entries when the diary refuses the write:
// for every cause the user reads that the day was not saved and why (the disk is full, the file
// is read-only, the diary was moved away, another program holds it, it is damaged), with what helps and the database's
// words and the place (for a damaged diary, the backup copy's) as the detail; the day stays on the
// page, to be saved once the cause is gone.
TEST_F(FullDiaryDiskTest, ADayRefusedForAnyCauseSaysWhyInPlainWords)
{
    const QString diary = WritePaths::diary();
    const std::vector<Refusal> cases = refusals();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString typed = QStringLiteral(" typed and refused");
    WritePaths::makeCurrentDiary(3);
    snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        reset();
        giveToNobody(home());
        const ChildRun::Outcome outcome = ChildRun::run(
            home(),
            [&typed] {
                WritePaths::openProgram(true);
                Window_main* window = Window_main::instance();
                clickBar(window, QStringLiteral("RecordSwitchGroup"), 1);
                QTest::keyClicks(window->NotesPage().EdfNote, typed);
            },
            [&c, &typed] {
                if (!c.refuse())
                    qFatal("The diary cannot be made to refuse the write.");
                Window_main* window = Window_main::instance();
                clickBar(window, QStringLiteral("FromItemsGroup"), 0);
                return window->IsChange && window->NotesPage().EdfNote->toPlainText().contains(typed);
            },
            c.fault);
        ASSERT_TRUE(outcome.finished) << outcome.failure.toStdString();
        EXPECT_TRUE(outcome.returned) << "the typed day was given up";
        const QString all = outcome.dialogs.join(QStringLiteral(" / "));
        const QStringList told = outcome.dialogs.filter(QStringLiteral("This day was not saved"));
        ASSERT_EQ(told.size(), 1) << all.toStdString();
        EXPECT_TRUE(told.first().startsWith(QLatin1String(c.why) + QStringLiteral(" | ") + c.remedy +
                                            QStringLiteral("\n\n") + QLatin1String(c.detail)))
            << told.first().toStdString();
        EXPECT_FALSE(told.first().contains(kStatement)) << told.first().toStdString();
        QFile::rename(diary + QStringLiteral(" moved"), diary);
        EXPECT_FALSE(noteOf(diary, today).contains(typed));
    }
}

// A goal added on the notes page, and the window closed, or the day's notes typed too and the day
// left, when the diary refuses the write: one box for the refusal. Left, it names all that was not
// stored (the goals and the day) and why, in plain words, with what helps; at the close it is the
// question whether to quit without the goals.
TEST_F(FullDiaryDiskTest, RefusedGoalsAreToldInOneBoxThatNamesThem)
{
    const QString diary = WritePaths::diary();
    const std::vector<Refusal> all = refusals();
    const struct
    {
        const char* cause;
        bool dayToo;
        const char* notSaved;
    } cases[] = {
        {"read-only file", false, "Your short term goals were not saved"},
        {"read-only file", true, "Your short term goals and this day were not saved"},
        {"full disk", false, "Your short term goals were not saved"},
        {"held by another program", true, "Your short term goals and this day were not saved"},
        {"damaged", false, "Your short term goals were not saved"},
    };
    const QString goal = QStringLiteral("Walk daily");
    WritePaths::makeCurrentDiary(3);
    snapshot();
    for (const auto& c : cases) {
        const Refusal& r = refusal(all, c.cause);
        SCOPED_TRACE(std::string(c.cause) + (c.dayToo ? ", the day too" : ", the goals alone"));
        reset();
        giveToNobody(home());
        const ChildRun::Outcome outcome = ChildRun::run(
            home(),
            [&c, &goal] {
                WritePaths::openProgram(true);
                Window_main* window = Window_main::instance();
                addGoal(window, goal);
                if (c.dayToo)
                    QTest::keyClicks(window->NotesPage().EdfNote, QStringLiteral(" typed and refused"));
            },
            [&r, &c] {
                if (!r.refuse())
                    qFatal("The diary cannot be made to refuse the write.");
                // The goals alone are stored when the window closes (and, refused, the user quits
                // without them); with the day, when it is left.
                Window_main* window = Window_main::instance();
                if (!c.dayToo)
                    return window->close();
                clickBar(window, QStringLiteral("FromItemsGroup"), 0);
                return window->NotesPage().ShortPlan->IsChanged();
            },
            r.fault);
        ASSERT_TRUE(outcome.finished) << outcome.failure.toStdString();
        EXPECT_TRUE(outcome.returned) << "the goal was given up";
        const QString why = QLatin1String(r.why).mid(QStringLiteral("This day was not saved").size());
        if (!c.dayToo) {
            // At the close the question is the one box.
            EXPECT_EQ(outcome.dialogs, QStringList{goalsQuestion(r)})
                << outcome.dialogs.join(QStringLiteral(" / ")).toStdString();
        } else {
            EXPECT_EQ(outcome.dialogs.mid(1), QStringList{})
                << outcome.dialogs.join(QStringLiteral(" / ")).toStdString();
            EXPECT_TRUE(!outcome.dialogs.isEmpty() &&
                        outcome.dialogs.first().startsWith(QLatin1String(c.notSaved) + why + QStringLiteral(" | ") +
                                                           r.remedy + QStringLiteral("\n\n")))
                << outcome.dialogs.value(0).toStdString();
            EXPECT_FALSE(outcome.dialogs.value(0).contains(kStatement)) << outcome.dialogs.value(0).toStdString();
        }
        EXPECT_EQ(firstValue(diary, QStringLiteral("SELECT count(*) FROM goals WHERE goals_content = ?"), {goal}), "0");
    }
}

// Goals that the close cannot store on a read-only diary, the day not edited: one question, and
// nothing before it, asks whether to quit without them. "Don't Quit" keeps the window and the goal;
// once the diary takes changes again, the next close stores it and asks nothing.
TEST_F(FullDiaryDiskTest, GoalsThatTheCloseCannotStoreStayOnDontQuitAndAreStoredLater)
{
    const QString diary = WritePaths::diary();
    const std::vector<Refusal> all = refusals();
    const Refusal& r = refusal(all, "read-only file");
    const QString goal = QStringLiteral("Walk daily");
    WritePaths::makeCurrentDiary(3);
    giveToNobody(home());
    dialogs.add(QStringLiteral("Don't Quit"));
    const ChildRun::Outcome outcome = ChildRun::run(
        home(),
        [&goal] {
            WritePaths::openProgram(true);
            addGoal(Window_main::instance(), goal);
        },
        [&r, &diary, &goal] {
            if (!r.refuse())
                qFatal("The diary cannot be made to refuse the write.");
            Window_main* window = Window_main::instance();
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window))
                qFatal("The main window is not active.");
            QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
            const RowListWidget* list = window->NotesPage().ShortPlan->GoalsList;
            if (!window->isVisible() || list->topLevelItemCount() != 1 || list->topLevelItem(0)->text(0) != goal)
                return false;
            if (!QFile::setPermissions(diary,
                                       QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser))
                qFatal("The diary cannot be made writable again.");
            return window->close();
        },
        r.fault);
    ASSERT_TRUE(outcome.finished) << outcome.failure.toStdString();
    EXPECT_TRUE(outcome.returned) << "the window did not stay with the goal, or did not close at last";
    const QString told = outcome.dialogs.join(QStringLiteral(" / "));
    EXPECT_EQ(outcome.dialogs, QStringList{goalsQuestion(r)}) << told.toStdString();
    EXPECT_EQ(firstValue(diary, QStringLiteral("SELECT count(*) FROM goals WHERE goals_content = ?"), {goal}), "1");
}

// A diary of an earlier version on a disk with a little room left, less than its update needs:
// the start says what is true of the diary file and of its copy, and what to do, also at the
// next start on the still full disk. With little room the update's first steps change the file
// and no room is left to put it back; with more the file is put back or left unchanged. The next
// start after a file was changed part way changes nothing more and names the copy from before,
// wherever that copy is kept (a version-1 diary's beside it, on the full disk). Where a start
// that was interrupted has kept a copy already, a start that cannot put the file back keeps its
// own copy too, under a name that no later start takes away.
TEST_F(FullDiaryDiskTest, AnUpdateThatFailsOnAFullDiskSaysWhereTheDiaryIs)
{
    const QString disk = home() + QStringLiteral("/Diary disk");
    const QString diary = disk + QStringLiteral("/Merrowin.rsd");
    const QString told = QStringLiteral("Your diary as it was is kept as:\n");
    const QString toldBefore = QStringLiteral("Your diary as it was before its update was first tried is kept as:\n");
    const QString remedy = QStringLiteral("quit Merrowin, keep the diary file somewhere else, and put a copy of the "
                                          "kept file in its place under the name \"Merrowin.rsd\".");
    const struct
    {
        const char* name;
        bool version1;
        bool keptByAnInterruptedStart;
    } rows[] = {
        {"version 2", false, false},
        {"version 1", true, false},
        {"version 2, a copy kept by a start that was interrupted", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString original = home() + QStringLiteral("/") + QLatin1String(row.name) + QStringLiteral(".rsd");
        ASSERT_TRUE(row.version1 ? OldDiaryFiles::writeVersion1(original, QStringLiteral("1.0"))
                                 : OldDiaryFiles::writeVersion2(original));
        OldDiaryFiles::run(original,
                           {"INSERT INTO MerDate (DatMerrowin, intFelt, TxtNotes) VALUES ('2009-03-05', 6, 'kept')"});
        const QByteArray originalBytes = DiaryFileFixtures::bytesOf(original);
        const qint64 size = originalBytes.size();
        const QString kept = row.version1 ? diary + QStringLiteral(".v1x")
                                          : WritePaths::supportFolder() + QStringLiteral("/Merrowin.rsd.v2x");
        int notPutBack = 0;
        int nothingMore = 0;
        for (const qint64 room : {8192, 16384, 24576, 32768}) {
            SCOPED_TRACE(room);
            QDir(WritePaths::supportFolder()).removeRecursively();
            QDir(disk).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(WritePaths::supportFolder()));
            const ScopedTmpfs tmpfs(disk, (2 * size + 65536 + 4095) / 4096 * 4096);
            if (!tmpfs.mounted())
                GTEST_SKIP() << "mounting a small disk needs the superuser";
            ASSERT_TRUE(DiaryFileFixtures::writeBytes(diary, originalBytes));
            if (row.keptByAnInterruptedStart) {
                ASSERT_TRUE(DiaryFileFixtures::writeBytes(kept, originalBytes));
            }
            ASSERT_TRUE(
                KestrinShared::WriteAllText(WritePaths::supportFolder() + QStringLiteral("/DBFileLocal"), disk + '\n'));
            ASSERT_TRUE(fillDisk(disk));
            QFile filler(disk + QStringLiteral("/filler"));
            ASSERT_TRUE(filler.resize(filler.size() - room));
            QString named; // the copy a start named as the diary as it was, and what it held
            QByteArray namedBytes;
            for (const char* start : {"first start", "next start"}) {
                SCOPED_TRACE(start);
                const QByteArray before = DiaryFileFixtures::bytesOf(diary);
                const ChildRun::Outcome outcome = startProgram();
                ASSERT_TRUE(outcome.finished) << outcome.failure.toStdString();
                const QString all = outcome.dialogs.join(QStringLiteral(" / "));
                if (outcome.returned)
                    continue; // there was room for the update
                ASSERT_EQ(outcome.dialogs.size(), 1) << all.toStdString();
                const QString text = outcome.dialogs.first();
                EXPECT_FALSE(text.contains(QLatin1String("Unknown error"))) << text.toStdString();
                if (text.contains(told)) {
                    ++notPutBack;
                    EXPECT_NE(DiaryFileFixtures::bytesOf(diary), before) << "the file was said to be changed";
                    EXPECT_TRUE(text.contains(QStringLiteral("The disk that holds your diary is too full for Merrowin "
                                                             "to put your diary file back as it was, so it may have "
                                                             "been changed part way:\n") +
                                              diary))
                        << text.toStdString();
                    EXPECT_TRUE(text.contains(QStringLiteral("To go on from it, make room on that disk, ") + remedy))
                        << text.toStdString();
                    // The copy named is the file as this start found it, and no start takes it away.
                    named = text.mid(text.indexOf(told) + told.size()).section(QLatin1Char('\n'), 0, 0);
                    namedBytes = DiaryFileFixtures::bytesOf(named);
                    EXPECT_EQ(namedBytes, before) << named.toStdString();
                    EXPECT_FALSE(named.endsWith(QLatin1String(".merrowin-tmp"))) << named.toStdString();
                    EXPECT_TRUE(!row.keptByAnInterruptedStart || named != kept) << "the earlier copy was replaced";
                } else if (before != originalBytes) {
                    // An earlier start changed the file part way: this one says that it changed
                    // nothing more, not that the file is as it was, and names the copy from before.
                    ++nothingMore;
                    EXPECT_EQ(DiaryFileFixtures::bytesOf(diary), before) << text.toStdString();
                    EXPECT_FALSE(text.contains(QLatin1String("left as it was"))) << text.toStdString();
                    EXPECT_TRUE(text.contains(QStringLiteral("This start changed nothing more in your diary file, but "
                                                             "an earlier start that tried to update it may have "
                                                             "changed it part way:\n") +
                                              diary + QStringLiteral("\n\n") + toldBefore + kept +
                                              QStringLiteral("\n")))
                        << text.toStdString();
                    EXPECT_TRUE(text.contains(QStringLiteral("To go on from it, ") + remedy) ||
                                text.contains(QStringLiteral("To go on from it, make room on that disk, ") + remedy))
                        << text.toStdString();
                    EXPECT_EQ(DiaryFileFixtures::bytesOf(kept), originalBytes);
                } else if (text.contains(QLatin1String("left as it was"))) {
                    EXPECT_EQ(DiaryFileFixtures::bytesOf(diary), before) << text.toStdString();
                } else {
                    ADD_FAILURE() << "not told as the update: " << text.toStdString();
                }
                EXPECT_TRUE(text.startsWith(QLatin1String("Merrowin could not update your diary to this version. | ")))
                    << text.toStdString();
                EXPECT_FALSE(text.contains(QLatin1String("No backup copy of the diary was found.")))
                    << text.toStdString();
            }
            if (!named.isEmpty()) {
                EXPECT_EQ(DiaryFileFixtures::bytesOf(named), namedBytes) << "the copy named was taken away";
            }
        }
        EXPECT_GT(notPutBack, 0) << "no room left the file changed: the case is not met";
        EXPECT_GT(nothingMore, 0) << "no start met a file changed part way by the one before";
    }
}

// A version-2 diary on a disk with room for the copy kept before its update, but not for the
// move of its settings out of the old table that comes first: the start says that the update
// failed and names the copy it keeps, as any other failed update; the step and the database's
// words are the detail. The next start, with a little more room, says the same of the copy kept
// before, and never that there is no copy.
TEST_F(FullDiaryDiskTest, ASettingsMoveThatAFullDiskStopsIsToldAsTheUpdate)
{
    const QString disk = home() + QStringLiteral("/Diary disk");
    const QString diary = disk + QStringLiteral("/Merrowin.rsd");
    const QString kept = WritePaths::supportFolder() + QStringLiteral("/Merrowin.rsd.v2x");
    const QString original = home() + QStringLiteral("/version 2.rsd");
    ASSERT_TRUE(OldDiaryFiles::writeVersion2(original));
    OldDiaryFiles::run(original,
                       {"INSERT INTO MerDate (DatMerrowin, intFelt, TxtNotes) VALUES ('2009-03-05', 6, 'kept')"});
    const QByteArray originalBytes = DiaryFileFixtures::bytesOf(original);
    const qint64 size = originalBytes.size();
    int settingsMoves = 0;
    for (const qint64 room : {4096, 8192, 36864}) {
        SCOPED_TRACE(room);
        QDir(WritePaths::supportFolder()).removeRecursively();
        QDir(disk).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(WritePaths::supportFolder()));
        const ScopedTmpfs tmpfs(disk, (2 * size + 65536 + 4095) / 4096 * 4096);
        if (!tmpfs.mounted())
            GTEST_SKIP() << "mounting a small disk needs the superuser";
        ASSERT_TRUE(DiaryFileFixtures::writeBytes(diary, originalBytes));
        ASSERT_TRUE(
            KestrinShared::WriteAllText(WritePaths::supportFolder() + QStringLiteral("/DBFileLocal"), disk + '\n'));
        ASSERT_TRUE(fillDisk(disk));
        QFile filler(disk + QStringLiteral("/filler"));
        const qint64 full = filler.size();
        for (const qint64 free : {room, qint64(65536)}) {
            SCOPED_TRACE(free == room ? "first start" : "next start, at 64 KB");
            ASSERT_TRUE(filler.resize(full - free));
            const ChildRun::Outcome outcome = startProgram();
            ASSERT_TRUE(outcome.finished) << outcome.failure.toStdString();
            if (outcome.returned)
                continue; // there was room for the update
            const QString all = outcome.dialogs.join(QStringLiteral(" / "));
            ASSERT_EQ(outcome.dialogs.size(), 1) << all.toStdString();
            const QString text = outcome.dialogs.first();
            if (text.contains(QLatin1String("Failed to save options.")))
                ++settingsMoves;
            EXPECT_TRUE(text.startsWith(QLatin1String("Merrowin could not update your diary to this version. | ")))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QLatin1String("No backup copy of the diary was found."))) << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String("Details: "))) << text.toStdString();
            if (text.contains(QLatin1String("left as it was"))) {
                EXPECT_TRUE(text.contains(QStringLiteral("Your diary file was left as it was:\n") + diary +
                                          QStringLiteral("\nA copy of it from before its update was first tried is "
                                                         "kept as:\n") +
                                          kept +
                                          QStringLiteral("\n\nThe disk that holds your diary is full. To go on, make "
                                                         "room on that disk, then open Merrowin again.\n\nDetails: ")))
                    << text.toStdString();
            }
            EXPECT_TRUE(text.contains(QStringLiteral(" is kept as:\n") + kept)) << text.toStdString();
            EXPECT_EQ(DiaryFileFixtures::bytesOf(kept), originalBytes);
        }
    }
    EXPECT_GT(settingsMoves, 0) << "no start met the settings' move on a full disk: the case is not met";
}

// Restore from Backup on a disk with too little room for it, of a current backup and of older
// ones that the restore updates: a refusal names the full disk as the other refusals of a full
// disk do, with the copy's or the update's own words as the detail (never an unknown error, never
// the backup's older format, never the backup's copy spoken of as the diary file), and the diary
// is as it was.
TEST_F(FullDiaryDiskTest, ARestoreWithTooLittleRoomNamesTheFullDisk)
{
    const QString support = WritePaths::supportFolder();
    const QString aside = home() + QStringLiteral("/aside");
    const struct
    {
        const char* name;
        int version;
    } rows[] = {{"current", 3}, {"version 1", 1}, {"version 2", 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(support).removeRecursively();
        if (row.version == 3)
            WritePaths::makeCurrentDiary(120);
        else
            WritePaths::makeCurrentDiaryWithOldBackup(row.version == 1, 120);
        QDir(aside).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(aside));
        const QStringList& names = kDiaryAndBackup;
        const qint64 size = setDiaryAside(support, aside);
        ASSERT_GT(size, 0);
        const ScopedTmpfs tmpfs(support, (6 * size + 262144 + 4095) / 4096 * 4096);
        if (!tmpfs.mounted())
            GTEST_SKIP() << "mounting a small disk needs the superuser";
        int refused = 0;
        for (const double share : {0.3, 0.6, 1.0, 1.4, 1.8, 2.4, 3.2}) {
            const qint64 room = qint64(share * double(size)) / 4096 * 4096;
            SCOPED_TRACE(room);
            for (const QFileInfo& entry :
                 QDir(support).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                ASSERT_TRUE(entry.isDir() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                          : QFile::remove(entry.absoluteFilePath()));
            for (const QString& name : names)
                ASSERT_TRUE(QFile::copy(aside + QLatin1Char('/') + name, support + QLatin1Char('/') + name));
            ASSERT_TRUE(fillDisk(support));
            QFile filler(support + QStringLiteral("/filler"));
            ASSERT_TRUE(filler.resize(filler.size() - room));
            const QString before = state(WritePaths::diary());

            GlobalFunctions::TurnOnModule = false;
            GlobalFunctions::db = std::make_unique<MerDatabase>();
            ASSERT_TRUE(GlobalFunctions::db->Opened());
            GlobalFunctions::DBBackFilePath = GlobalFunctions::GetBackPath();
            App::MainWindowLoaded = false;
            auto window = std::make_unique<Window_main>();
            dialogs.shown.clear();
            const bool restored = window->RestoreBackDBFile(QString());
            const auto shown = dialogs.shown;
            window.reset();
            GlobalFunctions::db.reset();
            if (restored)
                continue;
            ++refused;
            ASSERT_EQ(shown.size(), 1);
            const QString text = shown.first().message + QStringLiteral(" | ") + shown.first().explanation;
            EXPECT_TRUE(text.startsWith(QLatin1String("The backup could not be restored because the disk that holds "
                                                      "your diary is full. | Make room on that disk, then try again. "
                                                      "Your diary has not been changed.\n\n")))
                << text.toStdString();
            for (const char* wrong :
                 {"Unknown error", "older format", "he database file", "diary could not be set aside"})
                EXPECT_FALSE(text.contains(QLatin1String(wrong))) << text.toStdString();
            EXPECT_EQ(state(WritePaths::diary()), before);
        }
        EXPECT_GT(refused, 0) << "no room was too little: the case is not met";
    }
}

// File > Restore from Backup on a support folder with less room than the backup takes: the
// command's own copy of the backup, made before the shown day is saved, names the full disk as the
// restore does, and the diary is as it was.
TEST_F(FullDiaryDiskTest, RestoreFromBackupWithoutRoomForItsCopyNamesTheFullDisk)
{
    const QString support = WritePaths::supportFolder();
    const QString aside = home() + QStringLiteral("/aside");
    QDir(support).removeRecursively();
    WritePaths::makeCurrentDiary(120);
    ASSERT_TRUE(QDir().mkpath(aside));
    const QStringList& names = kDiaryAndBackup;
    const qint64 size = setDiaryAside(support, aside);
    ASSERT_GT(size, 0);
    const ScopedTmpfs tmpfs(support, (4 * size + 262144 + 4095) / 4096 * 4096);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "mounting a small disk needs the superuser";
    for (const QString& name : names)
        ASSERT_TRUE(QFile::copy(aside + QLatin1Char('/') + name, support + QLatin1Char('/') + name));
    ASSERT_TRUE(fillDisk(support));
    QFile filler(support + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.resize(filler.size() - size / 2 / 4096 * 4096));
    const QString before = state(WritePaths::diary());

    GlobalFunctions::TurnOnModule = false;
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    ASSERT_TRUE(GlobalFunctions::db->Opened());
    GlobalFunctions::DBBackFilePath = GlobalFunctions::GetBackPath();
    App::MainWindowLoaded = false;
    auto window = std::make_unique<Window_main>();
    dialogs.shown.clear();
    MenuBar_main::instance()->enableMenuItems();
    QAction* restore = MenuBar_main::instance()->item(QStringLiteral("FileRestore"));
    ASSERT_TRUE(restore && restore->isEnabled());
    restore->trigger();
    const auto shown = dialogs.shown;
    window.reset();
    GlobalFunctions::db.reset();
    ASSERT_EQ(shown.size(), 1);
    const QString text = shown.first().message + QStringLiteral(" | ") + shown.first().explanation;
    EXPECT_TRUE(text.startsWith(QLatin1String("The backup could not be restored because the disk that holds your "
                                              "diary is full. | Make room on that disk, then try again. Your diary "
                                              "has not been changed.\n\nIt could not be set aside")))
        << text.toStdString();
    EXPECT_EQ(state(WritePaths::diary()), before);
}

// The very first start with the diary's folder on a full disk: the diary made from the program's
// empty image, whose settings the start moves to their current table, cannot be made ready. The
// one box names the full disk in plain words, with what helps; it offers no backup for a file that
// is not damaged, and the database's words are only the detail.
TEST_F(FullDiaryDiskTest, TheFirstStartOnAFullDiskSaysSoPlainly)
{
    const QString disk = home() + QStringLiteral("/Diary disk");
    int stopped = 0;
    for (const qint64 room : {0, 8192, 16384, 32768, 65536}) {
        SCOPED_TRACE(room);
        QDir(WritePaths::supportFolder()).removeRecursively();
        QDir(disk).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(WritePaths::supportFolder()));
        const ScopedTmpfs tmpfs(disk, 262144);
        if (!tmpfs.mounted())
            GTEST_SKIP() << "mounting a small disk needs the superuser";
        ASSERT_TRUE(
            KestrinShared::WriteAllText(WritePaths::supportFolder() + QStringLiteral("/DBFileLocal"), disk + '\n'));
        ASSERT_TRUE(fillDisk(disk));
        QFile filler(disk + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.resize(qMax<qint64>(0, filler.size() - room)));
        const ChildRun::Outcome outcome = startProgram();
        ASSERT_TRUE(outcome.finished) << outcome.failure.toStdString();
        if (outcome.returned)
            continue; // there was room
        const QString all = outcome.dialogs.join(QStringLiteral(" / "));
        ASSERT_EQ(outcome.dialogs.size(), 1) << all.toStdString();
        const QString text = outcome.dialogs.first();
        if (!text.startsWith(QLatin1String("Merrowin cannot open your diary. | ")))
            continue; // stopped before the diary was made, told otherwise
        ++stopped;
        const QString told = text.section(QStringLiteral("\n\nDetails: "), 0, 0);
        EXPECT_TRUE(told.contains(QLatin1String("The disk that holds your diary is full")) &&
                    told.endsWith(QLatin1String("Make room on that disk, then open Merrowin again.")))
            << text.toStdString();
        for (const char* wrong : {"internal error", "No backup copy", "Failed to"})
            EXPECT_FALSE(told.contains(QLatin1String(wrong))) << text.toStdString();
    }
    EXPECT_GT(stopped, 0) << "no start was stopped while the diary was made ready: the case is not met";
}
