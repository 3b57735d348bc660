#include "HeldUntilBusy.h"
#include "LockWaits.h"
#include "MerTest.h"
#include "OldDiaryFiles.h"
#include "PdfTools.h"
#include "ReadFault.h"

#include "app/App.h"
#include "app/MenuBar_main.h"
#include "app/Window_main.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/OKCancelControl.h"
#include "controls/TextAreaUndoable.h"
#include "controls/TextFieldWithMenu.h"
#include "controls/Window_DateRange.h"
#include "database/DiaryFileFixtures.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerCoreDefine.h"
#include "database/MerDatabase.h"
#include "database/MerPlanData.h"
#include "database/MerSettings.h"
#include "online/SyncLogin.h"
#include "online/Window_proxy.h"
#include "online/Window_sync.h"
#include "platform/SqlDatabase.h"
#include "preferences/Window_preferences.h"
#include "record/CoreDataShared.h"
#include "record/OptionItem.h"
#include "record/Window_core.h"
#include "record/Window_custom.h"
#include "security/ContPassSN.h"
#include "security/PasswordShared.h"
#include "security/Window_password.h"
#include "security/Window_setpass.h"
#include "support/GlobalFunctions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPair>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// A main window whose day save refreshes the backup first, as every save does.
class SavingWindow : public Window_main
{
public:
    int saves = 0;
    bool failSave = false;
    bool Save(bool) override
    {
        ++saves;
        if (failSave)
            return false;
        if (!GlobalFunctions::BackupBeforeWrite())
            return false;
        IsChange = false;
        return true;
    }
};

class RestoreTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        GlobalFunctions::TurnOnModule = false;
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        GlobalFunctions::DBBackFilePath = GlobalFunctions::GetBackPath();
        App::MainWindowLoaded = false;
        ASSERT_TRUE(OldDiaryFiles::run(diary(), {"UPDATE MerSettings SET StayTitle = 'diary'"}));
        ASSERT_TRUE(QFile::copy(diary(), backup()));
        ASSERT_TRUE(OldDiaryFiles::run(backup(), {"UPDATE MerSettings SET StayTitle = 'backup', reportdefaultday = 30",
                                                  "UPDATE MerPlanData SET StayWell = 'walk'"}));
        window = new SavingWindow;
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        // The start-up check is not part of these tests: its reads would come between the
        // restore's, which now run while the event loop goes on.
        window->TimerStartThread->stop();
    }
    void TearDown() override
    {
        delete window;
        GlobalFunctions::db.reset();
        GlobalFunctions::DBBackFilePath.clear();
        MerTest::TearDown();
    }
    static QString diary() { return GlobalFunctions::DatabaseFilePath(); }
    QString backup() const { return supportPath() + "/Merrowin.backup"; }
    static QString stay(const QString& file)
    {
        SqlDatabase conn(file);
        if (!conn.Connect())
            return QStringLiteral("<no connection>");
        auto rs = conn.SQLSelect("SELECT StayTitle FROM MerSettings");
        return rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() : QStringLiteral("<no row>");
    }
    static QString value(const QString& file, const QString& sql)
    {
        SqlDatabase conn(file);
        if (!conn.Connect())
            return QStringLiteral("<no connection>");
        auto rs = conn.SQLSelect(sql);
        return rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() : QStringLiteral("<no row>");
    }
    static void menu(const QString& name)
    {
        MenuBar_main::instance()->enableMenuItems();
        QAction* item = MenuBar_main::instance()->item(name);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }
    static void restoreFromTheMenu() { menu(QStringLiteral("FileRestore")); }
    // The diary and the backup as restoreWithUnread() first found them.
    QPair<QByteArray, QByteArray> unreadFrom;
    // Restores the backup with the restore's own read of `column` of `table` from the new file (the
    // last of its reads of it, those of the backup's checks before the exchange come first)
    // refused: what that read fills keeps the replaced diary's values, unread. Each try starts from
    // the diary and the backup as the first call found them, opened as a start opens them.
    // Given `held`, another program takes the diary as that read comes and holds it until the
    // restore has ended, so that the reload's own reads of it fail too.
    void restoreWithUnread(const QString& table, const QString& column, bool held = false)
    {
        if (unreadFrom.first.isEmpty())
            unreadFrom = {DiaryFileFixtures::bytesOf(diary()), DiaryFileFixtures::bytesOf(backup())};
        const auto reset = [&] {
            dialogs.shown.clear();
            return DiaryFileFixtures::writeBytes(diary(), unreadFrom.first) &&
                   DiaryFileFixtures::writeBytes(backup(), unreadFrom.second) &&
                   (GlobalFunctions::db = std::make_unique<MerDatabase>())->Opened();
        };
        int reads = 0;
        for (bool more = true; more && reads < 20;) {
            ASSERT_TRUE(reset());
            const ReadFault count(table, column, reads, [] {});
            ASSERT_TRUE(window->RestoreBackDBFile(QString()));
            more = count.happened();
            reads += more ? 1 : 0;
        }
        ASSERT_GT(reads, 0);
        ASSERT_TRUE(reset());
        {
            const LockWaits waits;
            std::unique_ptr<HeldDiary> other;
            const ReadFault fault(table, column, reads - 1,
                                  held ? std::function<void()>([&] { other = std::make_unique<HeldDiary>(diary()); })
                                       : std::function<void()>());
            ASSERT_TRUE(window->RestoreBackDBFile(QString()));
            ASSERT_TRUE(fault.happened());
            ASSERT_TRUE(!held || (other && other->held()));
        }
        ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.last().message.toStdString();
        ASSERT_TRUE(dialogs.last().message.startsWith("Your diary was restored, but its "));
        dialogs.shown.clear();
    }
    SavingWindow* window = nullptr;
};

} // namespace

// The save before the restore refreshes the backup; the backup restored is the one from before.
TEST_F(RestoreTest, MenuCommandRestoresTheBackupAsItWasBeforeTheSave)
{
    window->IsChange = true;
    restoreFromTheMenu();
    EXPECT_EQ(window->saves, 1);
    EXPECT_EQ(stay(diary()), "backup");
    EXPECT_EQ(GlobalFunctions::db->Setting->reportdefaultday, 30);
    EXPECT_EQ(GlobalFunctions::db->Plan->StayWell, "walk");
    EXPECT_EQ(window->StayTitle->text(), "backup");
    EXPECT_EQ(window->GroupTitleBack[0]->Caption(), "backup");
    EXPECT_FALSE(window->IsChange);
    // The replaced diary is in the backup's place and kept beside it until the next restore.
    EXPECT_EQ(stay(backup()), "diary");
    EXPECT_EQ(stay(supportPath() + "/Merrowin.before-restore"), "diary");
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.last().message.toStdString();

    // Restoring again brings the replaced diary back.
    restoreFromTheMenu();
    EXPECT_EQ(stay(diary()), "diary");
    EXPECT_EQ(window->StayTitle->text(), "diary");
}

// A restore reloads the shown day: when its edits could not be saved the user decides.
TEST_F(RestoreTest, AFailedSaveOfTheShownDayAsksBeforeItsEditsAreGivenUp)
{
    window->IsChange = true;
    window->failSave = true;
    const QString before = OldDiaryFiles::dump(diary());
    dialogs.add(QStringLiteral("Don't Restore"));
    restoreFromTheMenu();
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_TRUE(dialogs.last().message.startsWith("Your changes to the shown day could not be saved."));
    EXPECT_EQ(OldDiaryFiles::dump(diary()), before);
    EXPECT_TRUE(window->IsChange);
    EXPECT_EQ(stay(backup()), "backup");

    dialogs.add(QStringLiteral("Restore"));
    restoreFromTheMenu();
    EXPECT_EQ(stay(diary()), "backup");
    EXPECT_FALSE(window->IsChange);
}

// A diary held by another program as the restore saves the shown day: the question is the one box
// of that refusal (no box of the refused save before it), and "Don't Restore" changes nothing.
TEST_F(RestoreTest, ASaveRefusedByAHeldDiaryIsAskedAboutInTheQuestionAlone)
{
    window->IsChange = true;
    const QString before = OldDiaryFiles::dump(diary());
    {
        const LockWaits waits;
        const HeldDiary other(diary());
        ASSERT_TRUE(other.held());
        dialogs.add(QStringLiteral("Don't Restore"));
        restoreFromTheMenu();
    }
    ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.shown.first().message.toStdString();
    EXPECT_EQ(dialogs.last().message,
              "Your changes to the shown day could not be saved. Do you want to restore the backup anyway?");
    EXPECT_EQ(dialogs.last().defaultButton, "Don't Restore");
    EXPECT_EQ(OldDiaryFiles::dump(diary()), before);
    EXPECT_EQ(stay(backup()), "backup");
    EXPECT_TRUE(window->IsChange);
}

TEST_F(RestoreTest, ABackupThatIsNoDiaryIsRefusedWithOneMessage)
{
    QFile f(backup());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.close();
    const QString before = OldDiaryFiles::dump(diary());
    const QString title = window->StayTitle->text();
    restoreFromTheMenu();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().message, "The backup could not be restored.");
    EXPECT_TRUE(dialogs.shown.first().explanation.contains("is empty"));
    EXPECT_TRUE(dialogs.shown.first().sheet);
    EXPECT_EQ(OldDiaryFiles::dump(diary()), before);
    EXPECT_EQ(QFileInfo(backup()).size(), 0);
    EXPECT_EQ(window->StayTitle->text(), title);
}

// A backup of an older form, restored from the menu, is brought up to date as a start would
// bring it before anything reads it: no box, and the window and the objects show its settings,
// titles and plan; the diary file is of the current form, and the backup is the replaced diary.
TEST_F(RestoreTest, ABackupOfAnOlderFormIsUpdatedBeforeItIsRead)
{
    const struct
    {
        const char* name;
        std::function<bool(const QString&)> write;
        const char* stayTitle;
        const char* planStayWell;
    } cases[] = {
        {"version 1", [](const QString& f) { return OldDiaryFiles::writeVersion1(f, QStringLiteral("1.0")); },
         "My Strategies", "plan stay"},
        {"version 2", OldDiaryFiles::writeVersion2, "Keeping Well", "SW"},
        {"version 3.0 with key/value settings", OldDiaryFiles::writeVersion3KeyValue, "Keeping Well", "SW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        ASSERT_TRUE(QFile::remove(backup()));
        ASSERT_TRUE(c.write(backup()));
        const QString replaced = OldDiaryFiles::dump(diary());
        restoreFromTheMenu();
        for (const auto& box : dialogs.shown)
            ADD_FAILURE() << "shown: " << box.message.toStdString() << " | " << box.explanation.toStdString();
        EXPECT_EQ(stay(diary()), c.stayTitle);
        const QStringList tables = OldDiaryFiles::tables(diary());
        for (const char* table : {"MerSettings", "MerPlanData", "MerCoreDefine", "goals", "template"})
            EXPECT_TRUE(tables.contains(QLatin1String(table), Qt::CaseInsensitive)) << table;
        EXPECT_FALSE(tables.contains(QStringLiteral("MerSysSet"), Qt::CaseInsensitive));
        EXPECT_EQ(GlobalFunctions::db->Setting->StayTitle, c.stayTitle);
        EXPECT_EQ(GlobalFunctions::db->Setting->DatabaseVersion, 3.0f);
        EXPECT_EQ(GlobalFunctions::db->Plan->StayWell, c.planStayWell);
        EXPECT_EQ(window->StayTitle->text(), c.stayTitle);
        EXPECT_EQ(window->GroupTitleBack[0]->Caption(), c.stayTitle);
        EXPECT_FALSE(window->IsChange);
        EXPECT_EQ(OldDiaryFiles::dump(backup()), replaced);
        // The diary restored is read again the way a start reads it: nothing is left to change.
        const QString restored = OldDiaryFiles::dump(diary());
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        EXPECT_TRUE(GlobalFunctions::db->Opened());
        EXPECT_EQ(OldDiaryFiles::dump(diary()), restored);
    }
}

// Whether the backup is of an older form is read from its copy before the copy is opened: a check
// that the copy refuses stops the restore with one box, and nothing is replaced.
TEST_F(RestoreTest, ABackupWhoseFormCannotBeReadIsNotRestored)
{
    const QString check = "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE";
    // The form's checks are five table checks in a row; the restore is counted once to find them.
    int first = 0;
    const QByteArray backupBytes = DiaryFileFixtures::bytesOf(backup());
    {
        const ReadFault counted(ReadFault::Count{});
        restoreFromTheMenu();
        const QStringList read = counted.statements();
        for (int i = 0; first == 0 && i + 5 <= read.size(); ++i)
            if (read.mid(i, 5) == QStringList(5, check))
                first = i + 1;
    }
    ASSERT_GT(first, 0);
    ASSERT_EQ(stay(diary()), "backup");
    ASSERT_TRUE(DiaryFileFixtures::writeBytes(backup(), backupBytes));
    ASSERT_TRUE(OldDiaryFiles::run(diary(), {"UPDATE MerSettings SET StayTitle = 'diary'"}));
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    ASSERT_TRUE(GlobalFunctions::db->Opened());
    const QString before = OldDiaryFiles::dump(diary());
    dialogs.shown.clear();
    {
        const ReadFault fault(ReadFault::Count{first});
        restoreFromTheMenu();
        EXPECT_TRUE(fault.happened());
    }
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().message, "The backup could not be restored.");
    EXPECT_TRUE(dialogs.shown.first().explanation.startsWith("The backup's copy could not be read: "))
        << dialogs.shown.first().explanation.toStdString();
    EXPECT_TRUE(dialogs.shown.first().explanation.endsWith("Your diary has not been changed."));
    EXPECT_EQ(OldDiaryFiles::dump(diary()), before);
    EXPECT_EQ(DiaryFileFixtures::bytesOf(backup()), backupBytes);
    EXPECT_EQ(GlobalFunctions::db->Setting->StayTitle, "diary");
    const QStringList leftovers = QDir(supportPath()).entryList({"*restoring*"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(", ").toStdString();
}

// The sync download hands its own database file; afterwards that file holds the replaced diary.
TEST_F(RestoreTest, AGivenFileTakesTheDiarysPlace)
{
    const QString download = home() + "/download.db";
    ASSERT_TRUE(QFile::copy(backup(), download));
    EXPECT_TRUE(window->RestoreBackDBFile(download));
    EXPECT_EQ(stay(diary()), "backup");
    EXPECT_EQ(stay(download), "diary");
    EXPECT_EQ(GlobalFunctions::db->Setting->StayTitle, "backup");

    EXPECT_FALSE(window->RestoreBackDBFile(home() + "/none.db"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Restored while the report page is up, the record page's item rows already show the backup's
// items, as the report does.
TEST_F(RestoreTest, TheReportPagesRestoreShowsTheBackupsItemsOnTheRecordPage)
{
    const char* day = "INSERT INTO Merdate (DatMerrowin, intFelt) VALUES ('2024-05-01', 6)";
    ASSERT_TRUE(OldDiaryFiles::run(diary(), {day}));
    ASSERT_TRUE(OldDiaryFiles::run(backup(), {day, "UPDATE RecordItemDefine SET Caption = 'Walking' WHERE ID = 1"}));
    MenuBar_main::instance()->enableMenuItems();
    MenuBar_main::instance()->item(QStringLiteral("ViewReport"))->trigger();
    ASSERT_EQ(window->MerPanel->currentIndex(), 2);
    ASSERT_FALSE(window->ccOptionItem.isEmpty());
    ASSERT_EQ(window->ccOptionItem.first()->Caption(), "Adequate sleep");
    restoreFromTheMenu();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.last().message.toStdString();
    EXPECT_EQ(window->MerPanel->currentIndex(), 2);
    EXPECT_EQ(window->ccOptionItem.first()->Caption(), "Walking");
}

// The restored diary's settings, titles or plan that the restore cannot read from the new file:
// the titles on the page stay as they were, and one box says in plain words what could not be
// read. Nothing of the replaced diary in memory is stored over the restored diary by the first
// writer after it (the next save's time stamp, Preferences' OK, the titles' window): each reads
// again first, and while the diary is held by another program Preferences is not opened on the
// replaced diary's settings.
TEST_F(RestoreTest, WhatCouldNotBeReadFromTheRestoredDiaryIsReadAgainBeforeAnyWrite)
{
    ASSERT_TRUE(OldDiaryFiles::run(backup(), {"UPDATE MerCoreDefine SET Long1 = 'backup mood'"}));
    const QByteArray diaryBytes = DiaryFileFixtures::bytesOf(diary());
    const QByteArray backupBytes = DiaryFileFixtures::bytesOf(backup());
    ASSERT_FALSE(diaryBytes.isEmpty());
    const struct
    {
        const char* name;
        const char* table;
        const char* column;
        const char* unread;
        std::function<void()> write;
        bool held = false; // another program takes the diary as the restore reads the column
    } cases[] = {
        {"the next save's time stamp", "MerSettings", "StayTitle", "settings",
         [] { GlobalFunctions::db->SaveTimeModification(); }},
        {"the next save's time stamp, after another program's hold", "MerSettings", "StayTitle",
         "settings, titles and plan", [] { GlobalFunctions::db->SaveTimeModification(); }, true},
        {"Preferences' OK", "MerSettings", "StayTitle", "settings",
         [this] {
             // Held by another program, the settings cannot be read again: no Preferences.
             {
                 const LockWaits waits;
                 const HeldDiary other(diary());
                 menu(QStringLiteral("FileOption"));
                 ASSERT_EQ(dialogs.shown.size(), 1);
                 EXPECT_EQ(dialogs.last().message, "Preferences could not be opened because another program is "
                                                   "using your diary.");
                 dialogs.shown.clear();
             }
             dialogs.add(QVariant::fromValue(Window_preferences::Driver([](Window_preferences* w) {
                 EXPECT_EQ(w->EdfReportDays->text(), "30");
                 QTest::mouseClick(w->PbnOK, Qt::LeftButton);
             })));
             menu(QStringLiteral("FileOption"));
         }},
        {"the titles' window", "MerCoreDefine", "Long1", "titles",
         [this] {
             dialogs.add(QVariant::fromValue(Window_core::Driver([](Window_core* w) {
                 EXPECT_EQ(w->TextField(1)->text(), "backup mood");
                 QTest::mouseClick(w->OKCancelButton->rightButton(), Qt::LeftButton);
             })));
             window->CustomizeCoreTitles();
         }},
        {"the plan page", "MerPlanData", "StayWell", "plan",
         [this] {
             window->VPlan();
             EXPECT_EQ(window->PlanPage().EditField5->toPlainText(), "walk");
             GlobalFunctions::db->SaveTimeModification();
         }},
    };
    // The diary about to be replaced, read as a start reads it, and its titles on the page.
    const auto before = [&] {
        dialogs.shown.clear();
        if (!DiaryFileFixtures::writeBytes(diary(), diaryBytes) ||
            !DiaryFileFixtures::writeBytes(backup(), backupBytes) ||
            !(GlobalFunctions::db = std::make_unique<MerDatabase>())->Opened())
            return false;
        window->StayTitle->setText(GlobalFunctions::db->Setting->StayTitle);
        window->LoadCoreDataTitles();
        return GlobalFunctions::db->Setting->StayTitle == "diary";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The restore's own read of the new file is the last of its reads of the column (those
        // of the backup's check before the exchange come first): counted, then failed.
        int reads = 0;
        for (bool more = true; more && reads < 20;) {
            ASSERT_TRUE(before());
            const ReadFault count(QLatin1String(c.table), QLatin1String(c.column), reads, [] {});
            ASSERT_TRUE(window->RestoreBackDBFile(QString()));
            more = count.happened();
            reads += more ? 1 : 0;
        }
        ASSERT_GT(reads, 0) << "the restore reads no " << c.unread;
        ASSERT_TRUE(before());
        const QString coreTitle = window->SttRecordTitle[0]->text();
        {
            const LockWaits waits;
            std::unique_ptr<HeldDiary> other;
            const ReadFault fault(QLatin1String(c.table), QLatin1String(c.column), reads - 1,
                                  c.held ? std::function<void()>([&] { other = std::make_unique<HeldDiary>(diary()); })
                                         : std::function<void()>());
            dialogs.shown.clear();
            ASSERT_TRUE(window->RestoreBackDBFile(QString()));
            ASSERT_TRUE(fault.happened());
        }
        const QString kept = QStringLiteral("Merrowin reads them again before it stores or changes them, so those "
                                            "of the diary it replaced are never stored in their place.\n\n");
        ASSERT_FALSE(dialogs.shown.isEmpty());
        if (c.held) {
            // Told first, and once: the readers of the day and the rest that the hold keeps from the
            // page say no more of it.
            EXPECT_EQ(dialogs.shown.first().message, "Your diary was restored, but its settings, titles and plan "
                                                     "could not be read because another program is using your "
                                                     "diary.");
            EXPECT_TRUE(dialogs.shown.first().explanation.startsWith(kept + "database is locked"))
                << dialogs.shown.first().explanation.toStdString();
            EXPECT_EQ(dialogs.shown.size(), 1) << dialogs.last().message.toStdString();
        } else {
            ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.last().message.toStdString();
            EXPECT_EQ(dialogs.last().message,
                      QStringLiteral("Your diary was restored, but its %1 could not be read.").arg(c.unread));
            EXPECT_EQ(dialogs.last().explanation,
                      kept + QStringLiteral("access to %1.%2 is prohibited (Window_main.RestoreBackDBFile)")
                                 .arg(QLatin1String(c.table), QLatin1String(c.column)));
        }
        // The page keeps the titles it could not read again.
        if (QLatin1String(c.unread).contains(QLatin1String("settings"))) {
            EXPECT_EQ(window->StayTitle->text(), "diary");
        }
        if (QLatin1String(c.unread).contains(QLatin1String("titles"))) {
            EXPECT_EQ(window->SttRecordTitle[0]->text(), coreTitle);
            EXPECT_NE(coreTitle, "backup mood");
        }

        dialogs.shown.clear();
        c.write();
        for (const auto& box : dialogs.shown)
            if (box.kind == "message")
                ADD_FAILURE() << "shown: " << box.message.toStdString();
        EXPECT_EQ(stay(diary()), "backup");
        EXPECT_EQ(value(diary(), "SELECT reportdefaultday FROM MerSettings"), "30");
        EXPECT_EQ(value(diary(), "SELECT Long1 FROM MerCoreDefine"), "backup mood");
        EXPECT_EQ(value(diary(), "SELECT StayWell FROM MerPlanData"), "walk");
    }
}

// After a restore that could not read the new diary's settings, each writer of a change the user
// made (the sync login's check box, the proxy window's Save, the items window's title) and each
// reader that shows the settings (the report page) reads them again first: the change is stored
// over the restored settings, and the page shows the restored titles. While the diary is held by
// another program, one box says what was not done, nothing is stored and the window keeps what
// was typed.
TEST_F(RestoreTest, WritersAndReadersOfTheSettingsReadThemAgainAfterARestoreThatCouldNot)
{
    const char* day = "INSERT INTO Merdate (DatMerrowin, intFelt) VALUES ('2024-05-01', 6)";
    ASSERT_TRUE(OldDiaryFiles::run(diary(), {day, "UPDATE MerSettings SET PwQuestion = 'Diary pet?'"}));
    ASSERT_TRUE(OldDiaryFiles::run(backup(), {day, "UPDATE MerCoreDefine SET Short1 = 'backup mood'",
                                              "UPDATE MerSettings SET PwQuestion = 'Backup pet?'"}));
    const QByteArray diaryBytes = DiaryFileFixtures::bytesOf(diary());
    const QByteArray backupBytes = DiaryFileFixtures::bytesOf(backup());
    const auto before = [&] {
        dialogs.shown.clear();
        if (!DiaryFileFixtures::writeBytes(diary(), diaryBytes) ||
            !DiaryFileFixtures::writeBytes(backup(), backupBytes) ||
            !(GlobalFunctions::db = std::make_unique<MerDatabase>())->Opened())
            return false;
        window->StayTitle->setText(GlobalFunctions::db->Setting->StayTitle);
        window->GroupTitleBack[0]->setCaption(GlobalFunctions::db->Setting->StayTitle);
        window->LoadCoreDataTitles();
        window->VRecord();
        return window->StayTitle->text() == "diary";
    };
    // The restore's own read of the new file's column is the last of its reads of it: counted.
    const auto readsOf = [&](const QString& table, const QString& column) {
        int reads = 0;
        for (bool more = true; more && reads < 20;) {
            if (!before())
                return 0;
            const ReadFault count(table, column, reads, [] {});
            if (!window->RestoreBackDBFile(QString()))
                return 0;
            more = count.happened();
            reads += more ? 1 : 0;
        }
        return reads;
    };
    const int settingsReads = readsOf(QStringLiteral("MerSettings"), QStringLiteral("StayTitle"));
    const int titlesReads = readsOf(QStringLiteral("MerCoreDefine"), QStringLiteral("Short1"));
    ASSERT_GT(settingsReads, 0);
    ASSERT_GT(titlesReads, 0);

    std::unique_ptr<Window_sync> keptWizard;
    const struct
    {
        const char* name;
        std::function<void(bool held)> act;
        std::vector<const char*> notDone; // the boxes while the diary is held
        const char* column;               // the change stored, read back
        const char* stored;
        const char* stayTitle;   // the settings' title stored and on the page afterwards
        bool coreTitles = false; // the core titles could not be read, not the settings
    } cases[] = {
        {"the sync login's Remember password",
         [&keptWizard](bool held) {
             std::unique_ptr<Window_sync> wizard(new Window_sync);
             wizard->show();
             if (wizard->WizStep == 0)
                 QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
             ASSERT_EQ(wizard->WizStep, 1);
             ASSERT_FALSE(wizard->SL->ChkPass->isChecked());
             QTest::mouseClick(wizard->SL->ChkPass, Qt::LeftButton);
             EXPECT_TRUE(wizard->SL->ChkPass->isChecked());
             if (held)
                 keptWizard = std::move(wizard); // its close is another writer: after the hold
             else
                 wizard->close();
         },
         {"Your account could not be shown", "Your choice to remember the password was not saved"},
         "SavePassword",
         "1",
         "backup"},
        {"the proxy window's Save",
         [](bool held) {
             Window_proxy dialog;
             dialog.show();
             dialog.ChkProxyUsed->setChecked(true);
             dialog.EdfAddress->setText("proxy.example");
             dialog.EdfPort->setText("3128");
             QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
             EXPECT_EQ(dialog.isVisible(), held);
             EXPECT_EQ(dialog.EdfAddress->text(), "proxy.example");
         },
         {"Your proxy settings were not saved"},
         "ProxyAddress",
         "proxy.example",
         "backup"},
        {"the items window's title",
         [this](bool) {
             dialogs.add(QVariant::fromValue(Window_custom::Driver([](Window_custom* w) {
                 w->show();
                 EXPECT_EQ(w->EdfTitle->text(), "backup");
                 w->EdfTitle->setText("Ways");
                 QTest::mouseClick(w->OKButton, Qt::LeftButton);
             })));
             CoreDataShared::OpenCustomDialog(0);
         },
         {"The items could not be opened"},
         "StayTitle",
         "Ways",
         "Ways"},
        {"the password window's question",
         [this](bool) {
             dialogs.add(QVariant::fromValue(Window_setpass::Driver([](Window_setpass* w) {
                 w->show();
                 w->EdfPassword->setText("secret1");
                 w->EdfConfirm->setText("secret1");
                 w->TxtQuestion->setText("First pet?");
                 w->TxtAnswer->setText("Rex");
                 QTest::mouseClick(w->OKButton, Qt::LeftButton);
             })));
             menu(QStringLiteral("FilePassword"));
             dialogs.answers.clear();
             PasswordShared::SavePassword(QString());
         },
         {"Your password could not be set"},
         "PwQuestion",
         "First pet?",
         "backup"},
        {"the export of the core data",
         [this](bool held) {
             dialogs.add(home() + "/Merrowin.csv");
             menu(QStringLiteral("FileExportData"));
             dialogs.answers.clear();
             if (!held) {
                 QFile csv(home() + "/Merrowin.csv");
                 ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
                 const QByteArray header = csv.readLine();
                 EXPECT_TRUE(header.startsWith("Date,backup mood,")) << header.toStdString();
             }
         },
         {"Your diary was not exported"},
         "reportdefaultday",
         "30",
         "backup",
         true},
        {"the password prompt's question",
         [this](bool held) {
             ASSERT_TRUE(PasswordShared::SavePassword("secret1"));
             QString question;
             dialogs.add(QVariant::fromValue(Window_password::Driver([&question](Window_password* w) {
                 question = w->PassSNPanel->LbQuestion->text();
                 w->reject();
             })));
             menu(QStringLiteral("FilePassword"));
             dialogs.answers.clear();
             PasswordShared::SavePassword(QString());
             // Never the replaced diary's question; none while the settings cannot be read.
             if (held)
                 EXPECT_NE(question, "Diary pet?");
             else
                 EXPECT_EQ(question, "Backup pet?");
         },
         {},
         "PwQuestion",
         "Backup pet?",
         "backup"},
        {"the report page",
         [this](bool held) {
             MenuBar_main::instance()->enableMenuItems();
             MenuBar_main::instance()->item(QStringLiteral("ViewReport"))->trigger();
             EXPECT_EQ(window->MerPanel->currentIndex(), held ? 0 : 2);
         },
         {"The report could not be shown"},
         "reportdefaultday",
         "30",
         "backup"},
    };
    for (const auto& c : cases) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (held ? ", held" : ""));
            ASSERT_TRUE(before());
            // The settings, or for a reader of the core titles those titles, could not be read.
            const bool titles = c.coreTitles;
            {
                const ReadFault fault(titles ? QStringLiteral("MerCoreDefine") : QStringLiteral("MerSettings"),
                                      titles ? QStringLiteral("Short1") : QStringLiteral("StayTitle"),
                                      (titles ? titlesReads : settingsReads) - 1);
                ASSERT_TRUE(window->RestoreBackDBFile(QString()));
                ASSERT_TRUE(fault.happened());
            }
            ASSERT_TRUE(titles ? GlobalFunctions::db->CoreDefine->NotRead : GlobalFunctions::db->Setting->NotRead);
            ASSERT_EQ(window->StayTitle->text(), titles ? "backup" : "diary");
            dialogs.shown.clear();
            const QString restored = OldDiaryFiles::dump(diary());
            if (held) {
                {
                    const LockWaits waits;
                    const HeldDiary other(diary());
                    c.act(true);
                    dialogs.answers.clear();
                }
                QStringList told;
                for (const auto& box : dialogs.shown)
                    if (box.kind == "message")
                        told << box.message;
                QStringList expected;
                for (const char* notDone : c.notDone)
                    expected << QString::fromLatin1(notDone) + " because another program is using your diary.";
                EXPECT_EQ(told, expected);
                EXPECT_EQ(OldDiaryFiles::dump(diary()), restored);
                // Not shown as the restored diary's: the page keeps the titles it could not read.
                EXPECT_EQ(window->StayTitle->text(), titles ? "backup" : "diary");
                keptWizard.reset();
                continue;
            }
            c.act(false);
            for (const auto& box : dialogs.shown)
                if (box.kind == "message")
                    ADD_FAILURE() << "shown: " << box.message.toStdString();
            EXPECT_EQ(value(diary(), QStringLiteral("SELECT %1 FROM MerSettings").arg(QLatin1String(c.column))),
                      c.stored);
            EXPECT_EQ(stay(diary()), c.stayTitle);
            EXPECT_EQ(value(diary(), "SELECT reportdefaultday FROM MerSettings"), "30");
            // Read again, the settings are the page's titles.
            EXPECT_EQ(window->StayTitle->text(), c.stayTitle);
            EXPECT_EQ(window->GroupTitleBack[0]->Caption(), c.stayTitle);
        }
    }
}

// A restored diary without the row of its settings, titles or plan gets their defaults, as a start
// gives a diary without them: stored once and with no box, so that the writers after the restore
// store over them rather than failing with a box that names no cause.
TEST_F(RestoreTest, ARestoredDiaryWithoutTheRowOfItsSettingsTitlesOrPlanHoldsTheirDefaults)
{
    const QByteArray diaryBytes = DiaryFileFixtures::bytesOf(diary());
    const QByteArray backupBytes = DiaryFileFixtures::bytesOf(backup());
    const struct
    {
        const char* table;
        const char* column;
        QString defaults;
        std::function<void()> write; // a change through its window
        const char* written;
        const char* replaced; // the replaced diary's value, not the default
        QStringList asked;    // the write's own questions
    } cases[] = {
        {"MerSettings",
         "reportdefaultday",
         QString::number(MerSettings().reportdefaultday),
         [this] {
             dialogs.add(QVariant::fromValue(Window_preferences::Driver([](Window_preferences* w) {
                 w->EdfReportDays->setText("12");
                 QTest::mouseClick(w->PbnOK, Qt::LeftButton);
             })));
             menu(QStringLiteral("FileOption"));
         },
         "12",
         "9",
         {}},
        {"MerCoreDefine",
         "Long1",
         MerCoreDefine().Long1,
         [this] {
             dialogs.add(QVariant::fromValue(Window_core::Driver([](Window_core* w) {
                 w->TextField(1)->setText("walked");
                 QTest::mouseClick(w->OKCancelButton->rightButton(), Qt::LeftButton);
             })));
             dialogs.add(QStringLiteral("Don't Remove"));
             window->CustomizeCoreTitles();
         },
         "walked",
         "'replaced mood'",
         {"Do you want to delete the data contained in your changed fields?"}},
        {"MerPlanData",
         "StayWell",
         MerPlanData().StayWell,
         [this] {
             menu(QStringLiteral("ViewPlan"));
             window->PlanPage().EditField5->setPlainText("run");
             menu(QStringLiteral("ViewRecord"));
         },
         "run",
         "'replaced plan'",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        dialogs.shown.clear();
        ASSERT_TRUE(DiaryFileFixtures::writeBytes(diary(), diaryBytes));
        ASSERT_TRUE(DiaryFileFixtures::writeBytes(backup(), backupBytes));
        ASSERT_TRUE(OldDiaryFiles::run(
            diary(), {QStringLiteral("UPDATE %1 SET %2 = %3")
                          .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.replaced))}));
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        ASSERT_TRUE(GlobalFunctions::db->Opened());
        ASSERT_TRUE(OldDiaryFiles::run(backup(), {QStringLiteral("DELETE FROM %1").arg(QLatin1String(c.table))}));
        const QString sql = QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(c.column), QLatin1String(c.table));
        ASSERT_NE(c.defaults, value(diary(), sql));

        restoreFromTheMenu();
        for (const auto& box : dialogs.shown)
            ADD_FAILURE() << "shown: " << box.message.toStdString() << " | " << box.explanation.toStdString();
        EXPECT_EQ(stay(backup()), "diary");
        EXPECT_EQ(value(diary(), QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(c.table))), "1");
        EXPECT_EQ(value(diary(), sql), c.defaults);
        EXPECT_FALSE(GlobalFunctions::db->Setting->NotRead);
        EXPECT_FALSE(GlobalFunctions::db->CoreDefine->NotRead);
        EXPECT_FALSE(GlobalFunctions::db->Plan->NotRead);

        dialogs.shown.clear();
        c.write();
        QStringList told;
        for (const auto& box : dialogs.shown)
            if (box.kind == "message")
                told << box.message + " | " + box.explanation;
        EXPECT_EQ(told.size(), c.asked.size()) << told.join('\n').toStdString();
        for (int i = 0; i < told.size() && i < c.asked.size(); ++i)
            EXPECT_TRUE(told[i].startsWith(c.asked[i])) << told[i].toStdString();
        EXPECT_EQ(value(diary(), sql), c.written);
        dialogs.answers.clear();
    }
}

// Another program that takes the diary as the restore reads the new settings keeps the window
// drawing: the reads, and the reload of the page after them, wait behind the busy window, never on
// the window's thread (its timer goes on meanwhile). Once the busy window shows, the other program
// lets go: while the settings are read, and the restore reads and shows the new diary; or only once
// the reads of the settings, titles and plan have given up (or while their box is read), and the
// page then shows the new diary's items with one box for what could not be read. A hold that
// outlasts the restore is that one box, and the page's reads fail at once.
TEST_F(RestoreTest, TheRestoresReadsOfAHeldDiaryWaitBehindTheBusyWindow)
{
    ASSERT_TRUE(OldDiaryFiles::run(backup(), {"UPDATE RecordItemDefine SET Caption = 'Walking' WHERE ID = 1"}));
    const QByteArray diaryBytes = DiaryFileFixtures::bytesOf(diary());
    const QByteArray backupBytes = DiaryFileFixtures::bytesOf(backup());
    const auto before = [&] {
        dialogs.shown.clear();
        if (!DiaryFileFixtures::writeBytes(diary(), diaryBytes) ||
            !DiaryFileFixtures::writeBytes(backup(), backupBytes) ||
            !(GlobalFunctions::db = std::make_unique<MerDatabase>())->Opened())
            return false;
        window->StayTitle->setText(GlobalFunctions::db->Setting->StayTitle);
        window->LoadAllRecordItems();
        window->RefreshAllRecordItems();
        return window->ccOptionItem.first()->Caption() == "Adequate sleep";
    };
    // The restore's own read of the new settings is the last of its reads of them: counted.
    int reads = 0;
    for (bool more = true; more && reads < 20;) {
        ASSERT_TRUE(before());
        const ReadFault count(QStringLiteral("MerSettings"), QStringLiteral("StayTitle"), reads, [] {});
        restoreFromTheMenu();
        more = count.happened();
        reads += more ? 1 : 0;
    }
    ASSERT_GT(reads, 0);
    const QString unread = "Your diary was restored, but its settings, titles and plan could not be read because "
                           "another program is using your diary.";
    // How long the restore's reads of the settings, titles and plan wait for the diary in all, as
    // SQLite counts it: each as long as any read waits.
    const int readsWait = 3 * SqlDatabase::busyTimeoutMs;
    const struct
    {
        const char* name;
        int letGoAfterMs; // of waiting, once the busy window shows; -1: never
        QStringList told;
        const char* stayTitle;
        bool letGoAtTheBox = false; // while the box of what could not be read is open
    } cases[] = {
        {"let go as the settings are read", 0, {}, "backup"},
        {"let go once the reads have given up", readsWait, {unread}, "diary"},
        {"let go while the box is read", -1, {unread}, "diary", true},
        {"held beyond the restore", -1, {unread}, "diary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(before());
        bool stillHeld = false;
        {
            HeldUntilBusy other(diary(), "Merrowin is reading your diary.", c.letGoAfterMs);
            bool taken = false;
            if (c.letGoAtTheBox)
                dialogs.add(QVariant::fromValue(Dialogs::Answerer::WhileOpen([&] {
                    other.release();
                    return QVariant();
                })));
            {
                const ReadFault fault(QStringLiteral("MerSettings"), QStringLiteral("StayTitle"), reads - 1,
                                      [&] { taken = other.hold(); });
                restoreFromTheMenu();
                ASSERT_TRUE(fault.happened());
            }
            ASSERT_TRUE(taken);
            EXPECT_GT(other.waits(), 0);
            EXPECT_GT(other.ticks(), 0);
            EXPECT_FALSE(other.waitedOnTheWindowsThread());
            EXPECT_TRUE(other.busyShown());
            stillHeld = other.stillHeld();
        }
        EXPECT_EQ(stillHeld, c.letGoAfterMs < 0 && !c.letGoAtTheBox);
        QStringList told;
        for (const auto& box : dialogs.shown)
            told << box.message;
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(stay(diary()), "backup");
        EXPECT_EQ(window->StayTitle->text(), c.stayTitle);
        EXPECT_EQ(GlobalFunctions::db->Setting->NotRead, !c.told.isEmpty());
        EXPECT_EQ(window->ccOptionItem.first()->Caption(), stillHeld ? "Adequate sleep" : "Walking");
    }
}

// The first change after a restore that could not read the new diary's settings, Delete Demo Data
// of Remove Data: the time of the change is stored with the settings read again from the restored
// diary, never with those of the diary it replaced, and never left out.
TEST_F(RestoreTest, TheTimeOfTheFirstChangeAfterARestoreIsStoredWithTheRestoredSettings)
{
    ASSERT_TRUE(
        OldDiaryFiles::run(backup(), {"UPDATE MerSettings SET LastModification = 1000",
                                      "INSERT INTO Merdate (DatMerrowin, intFelt, demo) VALUES ('2024-05-02', 6, 0)"}));
    restoreWithUnread(QStringLiteral("MerSettings"), QStringLiteral("StayTitle"));
    ASSERT_TRUE(GlobalFunctions::db->Setting->NotRead);
    ASSERT_EQ(value(diary(), "SELECT LastModification FROM MerSettings").toDouble(), 1000.0);

    dialogs.add(QVariant::fromValue(Window_DateRange::Driver([](Window_DateRange* w) {
        w->show();
        ASSERT_TRUE(w->PtnRemoveDemo->isEnabled());
        QTest::mouseClick(w->PtnRemoveDemo, Qt::LeftButton);
    })));
    dialogs.add(QStringLiteral("Yes"));
    menu(QStringLiteral("FileClearaRangeofRecords"));
    dialogs.answers.clear();
    QStringList told;
    for (const auto& box : dialogs.shown)
        if (box.kind == "message")
            told << box.message;
    EXPECT_EQ(told, QStringList({"Your database may include a month of demo data. Would you like to delete it?",
                                 "Demo data is removed successfully."}));
    EXPECT_EQ(value(diary(), "SELECT count(*) FROM Merdate WHERE demo = 0"), "0");
    EXPECT_GT(value(diary(), "SELECT LastModification FROM MerSettings").toDouble(), 1000.0);
    EXPECT_EQ(stay(diary()), "backup");
    EXPECT_EQ(value(diary(), "SELECT reportdefaultday FROM MerSettings"), "30");
    EXPECT_FALSE(GlobalFunctions::db->Setting->NotRead);
}

// File > Export PDF and File > Print of the report page that a restore left up, when the restore
// could not read the new diary's core titles: the document carries the restored diary's titles,
// read again, never the replaced diary's; while another program holds the diary, one box says
// that it was not made, and no file is written.
TEST_F(RestoreTest, TheReportsPdfAndPrintAfterARestoreCarryTheRestoredTitles)
{
    const auto openUrl = App::OpenUrl;
    App::OpenUrl = [](const QUrl&) { return true; };
    const auto restoreOpenUrl = qScopeGuard([&] { App::OpenUrl = openUrl; });
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString day = QStringLiteral("INSERT INTO Merdate (DatMerrowin, intFelt, TxtNotes) VALUES ('%1', 6, '%2')");
    ASSERT_TRUE(OldDiaryFiles::run(diary(), {day.arg(today, "A day of the replaced diary")}));
    ASSERT_TRUE(OldDiaryFiles::run(
        backup(), {day.arg(today, "A day of the restored diary"), "UPDATE MerCoreDefine SET Short1 = 'Backup mood'"}));
    MenuBar_main::instance()->enableMenuItems();
    MenuBar_main::instance()->item(QStringLiteral("ViewReport"))->trigger();
    ASSERT_EQ(window->MerPanel->currentIndex(), 2);
    const QString pdf = home() + "/Report.pdf";
    const QString printed = home() + "/Printed.pdf";
    const struct
    {
        const char* name;
        const char* command;
        const QString& file;
        const char* notMade;
    } cases[] = {{"Export PDF", "FileExport", pdf, "The report was not exported"},
                 {"Print", "FilePrint", printed, "The report was not printed"}};
    for (const auto& c : cases) {
        for (const bool held : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (held ? ", held" : ""));
            QFile::remove(c.file);
            restoreWithUnread(QStringLiteral("MerCoreDefine"), QStringLiteral("Short1"), true);
            ASSERT_TRUE(GlobalFunctions::db->CoreDefine->NotRead);
            ASSERT_EQ(window->MerPanel->currentIndex(), 2);
            if (c.file == pdf) {
                dialogs.add(c.file);
            } else {
                dialogs.add(true); // the page set-up
                dialogs.add(QVariantMap{{"file", c.file}, {"copies", 1}});
            }
            {
                const LockWaits waits;
                std::optional<HeldDiary> other;
                if (held)
                    other.emplace(diary());
                ASSERT_TRUE(!held || other->held());
                menu(QLatin1String(c.command));
            }
            dialogs.answers.clear();
            QStringList told;
            for (const auto& box : dialogs.shown)
                if (box.kind == "message")
                    told << box.message;
            if (held) {
                EXPECT_EQ(told, QStringList(QLatin1String(c.notMade) +
                                            QStringLiteral(" because another program is using your diary.")));
                EXPECT_FALSE(QFileInfo::exists(c.file));
                continue;
            }
            EXPECT_EQ(told, QStringList());
            const QString text = PdfTools::text(c.file);
            EXPECT_TRUE(text.contains("Backup mood")) << text.toStdString();
            EXPECT_FALSE(text.contains("Your Mood")) << text.toStdString();
            EXPECT_TRUE(text.contains("A day of the restored diary")) << text.toStdString();
            EXPECT_FALSE(text.contains("A day of the replaced diary")) << text.toStdString();
        }
    }
}

// Restore from Backup whose copy of the current diary, which the restore keeps while it runs,
// cannot be made for a cause other than room (a folder in the copy's place): the one box says the
// backup was not restored and why, never that the disk is full, and the diary is as it was.
TEST_F(RestoreTest, ARestoreWhoseCopyFailsForAnotherCauseSaysSoAndNotAFullDisk)
{
    const QString copy = supportPath() + "/backTempFile";
    ASSERT_TRUE(QDir().mkpath(copy + "/held"));
    const QString before = OldDiaryFiles::dump(diary());
    restoreFromTheMenu();
    ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.last().message.toStdString();
    const Dialogs::Shown& box = dialogs.shown.first();
    EXPECT_EQ(box.message, "The backup could not be restored.") << box.explanation.toStdString();
    EXPECT_TRUE(box.explanation.startsWith("The copy of your current diary that a restore keeps while it runs "
                                           "could not be made in Merrowin's support folder: "))
        << box.explanation.toStdString();
    EXPECT_FALSE(box.explanation.contains("full")) << box.explanation.toStdString();
    EXPECT_FALSE(box.explanation.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << box.explanation.toStdString();
    EXPECT_EQ(OldDiaryFiles::dump(diary()), before);
    EXPECT_EQ(stay(backup()), "backup");
}
