// The diary and its backup folder on a disk that is full, met by the record page in a child
// process: what the user reads says what happens to the day typed, in plain words.
#include "FaultFixture.h"
#include "ScopedTmpfs.h"
#include "WritePaths.h"

#include "app/Window_main.h"
#include "controls/SubToolbar.h"
#include "controls/TextAreaUndoable.h"
#include "platform/SqlDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>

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
    EXPECT_TRUE(failure.contains("database or disk is full(Window_main.Save)\n")) << failure.toStdString();
    EXPECT_EQ(outcome.dialogs.size(), 2) << all.toStdString();
}
