#include "preferences/Window_preferences.h"
#include "PreferencesFixture.h"
#include "UnopenedDiary.h"
#include "UnreadableFile.h"
#include "app/MenuBar_main.h"
#include "controls/TextFieldWithMenu.h"
#include "database/DBShared.h"
#include "database/MerSettings.h"
#include "platform/SqlDatabase.h"
#include "record/MerDate.h"
#include "record/UpDownArrows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>

namespace {

class Window_preferencesTest : public PreferencesFixture
{
protected:
    MerSettings* settings() const { return GlobalFunctions::db->Setting.get(); }
    std::unique_ptr<Window_preferences> openWindow()
    {
        auto w = std::make_unique<Window_preferences>();
        w->show();
        return w;
    }
    static void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The recorded days of the report page, oldest first.
    QStringList recordedDays() const
    {
        QStringList out;
        for (const MerDate& m : window->merD)
            if (m.IsRec)
                out << m.DateT.SQLDate();
        out.sort();
        return out;
    }
    // The report days stored in a diary file.
    qint64 storedReportDays(const QString& file) const
    {
        SqlDatabase conn(file);
        if (!conn.Connect())
            return -1;
        const QString table = DBShared::GetTableNameFromObj(settings());
        auto rs = conn.SQLSelect(QStringLiteral("SELECT reportdefaultday FROM ") + table);
        return rs && !rs->IsEOF() ? rs->Field(QStringLiteral("reportdefaultday")).Value().toLongLong() : -1;
    }
};

TEST_F(Window_preferencesTest, OpensWithTheStoredValues)
{
    settings()->reportdefaultday = 12;
    settings()->DefaultChartsView = 4;
    settings()->OnlineSync = true;
    QDir(home()).mkpath("Downloads");
    write(support("CheckPeriod"), "1");
    auto w = openWindow();
    EXPECT_EQ(w->windowTitle(), "Preferences");
    EXPECT_EQ(w->size(), QSize(480, 450));
    EXPECT_EQ(w->EdfReportDays->text(), "12");
    EXPECT_EQ(w->EdfReportDays->width(), 115);
    EXPECT_EQ(w->PpmChartsMode->count(), 7);
    EXPECT_EQ(w->PpmChartsMode->currentText(), "6 Calendar Months (Overview)");
    EXPECT_TRUE(w->ChkSync->isChecked());
    EXPECT_EQ(w->PpmUpdate->currentText(), "Every Week");
    EXPECT_EQ(w->StaticText6->text(), "Download Updates to: Downloads");
    EXPECT_EQ(w->EFFilePath->text(), GlobalFunctions::FPath);
    EXPECT_EQ(w->EFBakFilePath->text(), GlobalFunctions::DBBackFilePath);
    // Cancel stands left of OK, the default button.
    EXPECT_LT(w->PbnCancel->x(), w->PbnOK->x());
    EXPECT_TRUE(w->PbnOK->isDefault());
    EXPECT_EQ(w->PrefSeparator.at(0)->geometry(), QRect(79, 22, 383, 3));
}

TEST_F(Window_preferencesTest, TheReminderIsReadByPosition)
{
    // A line other than the window writes is told in a box and shown greyed with no time and the
    // switch neither on nor off: OK then leaves it as it is.
    const struct
    {
        const char* file; // nullptr: none
        Qt::CheckState on;
        int hour; // -1: no row
        int minute;
    } cases[] = {
        {nullptr, Qt::Unchecked, 0, 0},
        {"", Qt::Unchecked, 0, 0},
        {"launch=true;hour=08;minute=05", Qt::Checked, 8, 5},
        {"launch=false;hour=23;minute=59", Qt::Unchecked, 23, 59},
        {"launch=true;hour=08;minute=05;", Qt::PartiallyChecked, -1, -1},  // four parts
        {"launch=true;hour=7;minute=30", Qt::PartiallyChecked, -1, -1},    // "=7" has no leading digits
        {"launch=true;hour=99;minute=60", Qt::PartiallyChecked, -1, -1},   // out of range
        {"minute=05;hour=08;launch=true", Qt::PartiallyChecked, -1, -1},   // by position, not by name
        {"launch=true;hour=08;minute=30\n", Qt::PartiallyChecked, -1, -1}, // a line end: the agent's 08:30
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "none");
        QFile::remove(support("AgentSettings"));
        if (c.file)
            write(support("AgentSettings"), c.file);
        dialogs.shown.clear();
        auto w = openWindow();
        const bool whole = c.on != Qt::PartiallyChecked;
        EXPECT_EQ(w->ChkLaunch->checkState(), c.on);
        EXPECT_EQ(w->PpmHour->currentIndex(), c.hour);
        EXPECT_EQ(w->PpmMinute->currentIndex(), c.minute);
        EXPECT_EQ(w->PpmHour->currentText().isEmpty(), !whole);
        for (QWidget* control : std::initializer_list<QWidget*>{w->ChkLaunch, w->PpmHour, w->PpmMinute})
            EXPECT_EQ(control->isEnabled(), whole);
        EXPECT_EQ(dialogs.shown.size(), whole ? 0 : 1);
    }
}

// A setting whose file could not be read is told once as the window opens and greyed; an edit and
// OK leave that file as it is, and store the rest. Once the file can be read, it is read again.
TEST_F(Window_preferencesTest, ASettingThatCouldNotBeReadIsToldAndLeftAsItIs)
{
    const QByteArray reminder = "launch=true;hour=08;minute=30";
    const QString agent = support("AgentSettings");
    const QString period = support("CheckPeriod");
    const QString reminderTold = "Your reminder time could not be read, so Preferences leaves it as it is.";
    const QString periodTold = "How often to check for updates could not be read, so Preferences leaves it as it is.";
    const QString periodOther = "does not hold how often to check as Merrowin writes it (0, 1 or 2)";
    const auto unreadable = [](const QString& f) { ASSERT_TRUE(UnreadableFile::Make(f)); };
    const auto holding = [](const char* text) { return [text](const QString& f) { write(f, text); }; };
    const struct Case
    {
        const char* name;
        QString file; // the file that cannot be read
        std::function<void(const QString&)> spoil;
        QString told;
        QString why;
    } cases[] = {
        {"reminder unreadable", agent, unreadable, reminderTold, "cannot be read"},
        {"reminder a folder", agent,
         [](const QString& f) { ASSERT_TRUE(QFile::remove(f) && QDir().mkpath(f + "/inside")); }, reminderTold,
         "is a folder, not a file"},
        {"reminder a damaged line", agent, holding("launch=true;hour=08;minute=30;hour=09"), reminderTold,
         "does not hold a reminder time as Merrowin writes it"},
        {"period unreadable", period, unreadable, periodTold, "cannot be read"},
        {"period a folder", period, [](const QString& f) { ASSERT_TRUE(QFile::remove(f) && QDir().mkpath(f)); },
         periodTold, "is a folder, not a file"},
        // Periods the menu does not hold: "3" and "-1" never check, "abc" checks daily.
        {"period 3", period, holding("3"), periodTold, periodOther},
        {"period -1", period, holding("-1"), periodTold, periodOther},
        {"period abc", period, holding("abc"), periodTold, periodOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : {agent, period}) {
            QDir(f).removeRecursively();
            QFile::remove(f);
        }
        write(agent, reminder);
        write(period, "2");
        const QByteArray before = c.file == agent ? reminder : QByteArray("2");
        c.spoil(c.file);
        const QByteArray spoilt = read(c.file);
        dialogs.shown.clear();
        auto w = openWindow();
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.last().message, c.told);
        EXPECT_EQ(dialogs.last().explanation,
                  "The file " + c.file + " " + c.why +
                      ". Its controls are greyed, and OK leaves the file as it is. Put the file right, or remove it "
                      "to start afresh, then open Preferences again.");
        EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Caution);
        if (c.file == period) {
            EXPECT_EQ(w->PpmUpdate->currentIndex(), -1); // no period made up
        }
        const QList<QWidget*> greyed =
            c.file == agent ? QList<QWidget*>{w->ChkLaunch, w->PpmHour, w->PpmMinute} : QList<QWidget*>{w->PpmUpdate};
        // Clicks and keys on the greyed controls change nothing; the other settings are the user's
        // to change.
        for (QWidget* control : greyed) {
            EXPECT_FALSE(control->isEnabled());
            click(control);
            QTest::keyClick(control, Qt::Key_Down);
        }
        click(w->ChkSync);
        click(w->PbnOK);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(settings()->OnlineSync);
        settings()->OnlineSync = false;
        if (c.why == "is a folder, not a file") {
            EXPECT_TRUE(QFileInfo(c.file).isDir());
        } else if (c.why == "cannot be read") {
            EXPECT_TRUE(UnreadableFile::Untouched(c.file));
        } else {
            EXPECT_EQ(read(c.file), spoilt);
        }
        EXPECT_EQ(read(c.file == agent ? period : agent), c.file == agent ? QByteArray("2") : reminder);
        // The agent is opened for a reminder that OK stored, never for one left as it was.
        EXPECT_EQ(opened.isEmpty(), c.file == agent);
        opened.clear();

        // Put right, the file is read again.
        QDir(c.file).removeRecursively();
        QFile::remove(c.file);
        write(c.file, before);
        dialogs.shown.clear();
        w = openWindow();
        EXPECT_TRUE(dialogs.shown.isEmpty());
        EXPECT_TRUE(w->ChkLaunch->isEnabled() && w->PpmUpdate->isEnabled());
        EXPECT_TRUE(w->ChkLaunch->isChecked());
        EXPECT_EQ(w->PpmMinute->currentText(), "30");
        EXPECT_EQ(w->PpmUpdate->currentIndex(), 2);
    }

    // Both at once: one box names both.
    for (const QString& f : {agent, period}) {
        QFile::remove(f);
        QDir().mkpath(f);
    }
    dialogs.shown.clear();
    auto w = openWindow();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "How often to check for updates and your reminder time could not be read, so "
                                      "Preferences leaves them as they are.");
    EXPECT_EQ(dialogs.last().explanation,
              "The file " + period + " is a folder, not a file. The file " + agent +
                  " is a folder, not a file. Their controls are greyed, and OK leaves the files as they are. Put the "
                  "files right, or remove them to start afresh, then open Preferences again.");
    click(w->PbnOK);
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(QFileInfo(agent).isDir() && QFileInfo(period).isDir());
}

TEST_F(Window_preferencesTest, TheArrowsStepTheReportDays)
{
    auto w = openWindow();
    const QPoint up(6, 4);
    const QPoint down(6, 18);
    const struct
    {
        const char* text;
        QPoint arrow;
        const char* after;
    } cases[] = {{"7", up, "8"},     {"abc", up, "1"},   {"7.5", up, "8.5"}, {"1", down, "1"},
                 {"abc", down, "1"}, {"7.5", down, "6"}, {"30", down, "29"}};
    for (const auto& c : cases) {
        w->EdfReportDays->setText(c.text);
        QTest::mouseClick(w->UpDown, Qt::LeftButton, {}, c.arrow);
        EXPECT_EQ(w->EdfReportDays->text(), c.after) << c.text;
    }
}

TEST_F(Window_preferencesTest, OkStoresWholeReportDaysOfAtLeastOne)
{
    const struct
    {
        const char* text;
        int stored;
        bool renewed; // LastModification renewed
    } cases[] = {{"12", 12, true},  {"07", 7, true},   {"7", 7, false},   {"0", 7, false}, {"-3", 7, false},
                 {"7.0", 7, false}, {"1.5", 7, false}, {"abc", 7, false}, {"", 7, false},  {"1e3", 7, false}};
    for (const auto& c : cases) {
        settings()->reportdefaultday = 7;
        settings()->LastModification = -1;
        auto w = openWindow();
        w->EdfReportDays->setText(c.text);
        click(w->PbnOK);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(settings()->reportdefaultday, c.stored) << c.text;
        EXPECT_EQ(settings()->LastModification != -1, c.renewed) << c.text;
        EXPECT_EQ(storedReportDays(GlobalFunctions::DatabaseFilePath()), c.stored) << c.text;
    }
    EXPECT_EQ(dialogs.shown.size(), 0); // no text is ever refused aloud
}

TEST_F(Window_preferencesTest, OkStoresTheChartViewSyncPeriodAndReminder)
{
    settings()->LastModification = -1;
    auto w = openWindow();
    click(w->ChkSync); // only the sync prompts: saved, but no change of the diary's data
    click(w->PbnOK);
    EXPECT_TRUE(settings()->OnlineSync);
    EXPECT_EQ(settings()->LastModification, -1);
    EXPECT_EQ(read(support("CheckPeriod")), "0");
    EXPECT_EQ(read(support("AgentSettings")), "launch=false;hour=00;minute=00");
    EXPECT_TRUE(opened.isEmpty());

    w = openWindow();
    w->PpmChartsMode->setCurrentIndex(6);
    w->PpmUpdate->setCurrentIndex(2);
    click(w->ChkLaunch);
    w->PpmHour->setCurrentIndex(8);
    w->PpmMinute->setCurrentIndex(5);
    click(w->PbnOK);
    EXPECT_EQ(settings()->DefaultChartsView, 6);
    EXPECT_NE(settings()->LastModification, -1);
    EXPECT_EQ(read(support("CheckPeriod")), "2");
    EXPECT_EQ(read(support("AgentSettings")), "launch=true;hour=08;minute=05");
    // The reminder switched on: the agent is installed and opened.
    EXPECT_EQ(opened, QStringList{supportPath() + "/Agent/MerrowinAgent"});
    EXPECT_EQ(read(supportPath() + "/Agent/version"), "20100120");
}

// The reminder's file that cannot be written (here a folder stands in its place): OK says why and the
// window stays open with the choice, which a later OK stores once the file can be written.
TEST_F(Window_preferencesTest, AReminderThatCouldNotBeStoredKeepsTheWindowOpenWithTheChoice)
{
    auto w = openWindow();
    QFile::remove(support("AgentSettings"));
    ASSERT_TRUE(QDir().mkpath(support("AgentSettings"))); // after the window read it
    click(w->ChkLaunch);
    w->PpmHour->setCurrentIndex(8);
    click(w->PbnOK);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->ChkLaunch->isChecked());
    EXPECT_EQ(w->PpmHour->currentIndex(), 8);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "Failed to save the time to launch.");
    EXPECT_TRUE(dialogs.last().explanation.endsWith("The choice is still shown in Preferences."))
        << dialogs.last().explanation.toStdString();
    EXPECT_TRUE(opened.isEmpty()); // no agent runs on a time it was not given

    ASSERT_TRUE(QDir(support("AgentSettings")).removeRecursively());
    click(w->PbnOK);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(read(support("AgentSettings")), "launch=true;hour=08;minute=00");
    EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(Window_preferencesTest, CancelStoresNothingButTheDownloadFolder)
{
    const QString folder = home() + "/A folder with a rather long name for the new versions to go";
    QDir().mkpath(folder);
    auto w = openWindow();
    EXPECT_EQ(w->StaticText6->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    dialogs.add(home()); // database folder
    click(w->BevelButton1);
    EXPECT_EQ(dialogs.last().title, "Change Database Path");
    EXPECT_EQ(dialogs.last().message, "Select Path");
    dialogs.add(QString()); // backup folder: cancelled
    click(w->BevelButton3);
    EXPECT_EQ(w->EFBakFilePath->text(), GlobalFunctions::DBBackFilePath);
    dialogs.add(folder);
    click(w->BevelButton2);
    EXPECT_EQ(dialogs.last().title, "Select a folder");
    EXPECT_EQ(dialogs.last().message, "Please choose a location to save the new version downloaded.");
    EXPECT_EQ(w->StaticText6->text(), "Download Updates to: " + QFileInfo(folder).fileName());
    EXPECT_EQ(w->StaticText6->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    w->EdfReportDays->setText("30");
    click(w->PbnCancel);
    EXPECT_FALSE(w->isVisible());

    EXPECT_EQ(settings()->reportdefaultday, 7);
    EXPECT_FALSE(QFile::exists(support("DBFileLocal")));
    EXPECT_FALSE(QFile::exists(home() + "/Merrowin.rsd"));
    EXPECT_FALSE(QFile::exists(support("AgentSettings")));
    EXPECT_FALSE(QFile::exists(support("CheckPeriod")));
    EXPECT_EQ(read(support("InstallerPath")), QUrl::fromLocalFile(folder).toString().toUtf8());
}

TEST_F(Window_preferencesTest, OkMovesTheDiaryBeforeItMakesTheNewBackup)
{
    const QString oldFile = GlobalFunctions::DatabaseFilePath();
    const QString diaryFolder = home() + "/Documents/My diary";
    const QString backupFolder = home() + "/Backups";
    QDir().mkpath(diaryFolder);
    QDir().mkpath(backupFolder);
    auto w = openWindow();
    dialogs.add(diaryFolder);
    click(w->BevelButton1);
    dialogs.add(backupFolder);
    click(w->BevelButton3);
    EXPECT_EQ(w->EFFilePath->text(), diaryFolder);
    w->EdfReportDays->setText("9");
    click(w->PbnOK);

    const QString newFile = diaryFolder + "/Merrowin.rsd";
    EXPECT_EQ(GlobalFunctions::DatabaseFilePath(), newFile);
    EXPECT_EQ(read(support("DBFileLocal")), (diaryFolder + "\n").toUtf8());
    EXPECT_EQ(GlobalFunctions::FPath, diaryFolder);
    EXPECT_EQ(GlobalFunctions::UserDefinedFilePath, diaryFolder);
    EXPECT_TRUE(QFile::exists(oldFile)); // a move is a copy
    // The settings went to the diary in its new place, and the new backup is a copy of it.
    EXPECT_EQ(storedReportDays(newFile), 9);
    EXPECT_EQ(storedReportDays(oldFile), 7);
    EXPECT_EQ(storedReportDays(backupFolder + "/Merrowin.backup"), 7); // made before the settings save
    EXPECT_EQ(GlobalFunctions::DBBackFilePath, backupFolder);
    EXPECT_EQ(read(support("BakFilePath")), backupFolder.toUtf8());
}

// Another diary in the chosen folder is replaced only when the user says so, and never lost: it
// goes to the Trash, or where there is none for it, beside its place under a dated name that the
// question names.
TEST_F(Window_preferencesTest, AnotherDiaryInTheChosenFolderIsSetAsideOnlyWhenTheUserSaysSo)
{
    Clock::setSource([] { return QDateTime(QDate(2026, 5, 4), QTime(9, 30, 0)); });
    const QString current = GlobalFunctions::DatabaseFilePath();
    const QString folder = home() + "/Elsewhere";
    const QString dated = folder + "/Merrowin (replaced 2026-05-04 09.30.00).rsd";
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    const struct
    {
        const char* answer;
        bool trashWorks;
        const char* keptAt; // where the other diary is afterwards
    } cases[] = {
        {"Don't Replace", true, "folder"},
        {"Replace", true, "trash"},
        {"Replace", false, "dated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.trashWorks ? " with a Trash" : " without a Trash"));
        QDir(trash).removeRecursively();
        QFile::remove(trash);
        if (!c.trashWorks)
            write(trash, "a file where the Trash would be");
        QDir(folder).removeRecursively();
        write(folder + "/Merrowin.rsd", "someone else's diary");
        GlobalFunctions::ForgetUserDatabaseFolder();
        GlobalFunctions::db->setDatabaseFile(current);
        GlobalFunctions::FPath = QFileInfo(current).absolutePath();

        auto w = openWindow();
        dialogs.add(folder);
        click(w->BevelButton1);
        dialogs.add(QString::fromLatin1(c.answer));
        click(w->PbnOK);
        const auto& question = dialogs.shown.at(dialogs.shown.size() - 1);
        EXPECT_EQ(question.buttons, QStringList({"Replace", "Don't Replace"}));
        EXPECT_TRUE(question.message.contains("Merrowin.rsd"));
        EXPECT_TRUE(question.explanation.contains("Trash"));
        EXPECT_TRUE(question.explanation.contains(dated)) << question.explanation.toStdString();

        const QString keptAt = QLatin1String(c.keptAt) == QLatin1String("folder") ? folder + "/Merrowin.rsd"
                               : QLatin1String(c.keptAt) == QLatin1String("trash") ? trash + "/files/Merrowin.rsd"
                                                                                   : dated;
        EXPECT_EQ(read(keptAt), "someone else's diary");
        if (QLatin1String(c.answer) == QLatin1String("Don't Replace")) {
            EXPECT_EQ(GlobalFunctions::DatabaseFilePath(), current);
            EXPECT_FALSE(QFile::exists(support("DBFileLocal")));
        } else {
            EXPECT_EQ(GlobalFunctions::DatabaseFilePath(), folder + "/Merrowin.rsd");
            EXPECT_EQ(storedReportDays(folder + "/Merrowin.rsd"), 7); // the diary took the other's place
        }
    }
}

TEST_F(Window_preferencesTest, TheDiaryUnderAnotherPathIsNoMove)
{
    const QString current = GlobalFunctions::DatabaseFilePath();
    const QByteArray before = read(current);
    const QString link = home() + "/link to the support folder";
    ASSERT_TRUE(QFile::link(QFileInfo(current).absolutePath(), link));
    auto w = openWindow();
    dialogs.add(link);
    click(w->BevelButton1);
    click(w->PbnOK);
    EXPECT_EQ(dialogs.shown.size(), 1); // the folder dialog only: no question, no message
    EXPECT_EQ(GlobalFunctions::DatabaseFilePath(), current);
    EXPECT_FALSE(QFile::exists(support("DBFileLocal")));
    EXPECT_TRUE(QFile::exists(current));
}

TEST_F(Window_preferencesTest, AFailedMoveLeavesTheDiaryWhereItWas)
{
    const QString current = GlobalFunctions::DatabaseFilePath();
    const QString folder = home() + "/Removable";
    QDir().mkpath(folder);
    auto w = openWindow();
    dialogs.add(folder);
    click(w->BevelButton1);
    QDir(folder).removeRecursively(); // the disk went away before OK
    click(w->PbnOK);
    EXPECT_EQ(dialogs.last().message, "Failed to change database file path.");
    EXPECT_EQ(GlobalFunctions::DatabaseFilePath(), current);
    EXPECT_FALSE(QFile::exists(support("DBFileLocal")));
    EXPECT_NE(GlobalFunctions::FPath, folder);
    EXPECT_EQ(read(support("CheckPeriod")), "0"); // the rest of OK was applied
}

// OK on a diary that cannot be opened (a folder where its file was), with a new number of report
// days and with no change: one box says in plain words that what OK stores in the diary was not
// saved and why, with what helps; the rest of OK is applied.
TEST_F(Window_preferencesTest, OkOnADiaryThatCannotBeOpenedTellsOnceThatItsSettingsWereNotSaved)
{
    const QString file = GlobalFunctions::DatabaseFilePath();
    ASSERT_TRUE(UnopenedDiary::Keep(file));
    for (const char* days : {"9", "7"}) {
        SCOPED_TRACE(days);
        ASSERT_TRUE(UnopenedDiary::Spoil(file));
        QFile::remove(support("CheckPeriod"));
        dialogs.shown.clear();
        auto w = openWindow();
        w->EdfReportDays->setText(QLatin1String(days));
        click(w->PbnOK);
        EXPECT_FALSE(w->isVisible());
        ASSERT_EQ(dialogs.shown.size(), 1) << UnopenedDiary::Told(dialogs.shown).join(" / ").toStdString();
        EXPECT_EQ(dialogs.last().message, "Your preferences for reports, charts and online sync were not saved "
                                          "because your diary is no longer where Merrowin keeps it: it was moved or "
                                          "removed.");
        EXPECT_TRUE(dialogs.last().explanation.startsWith("Put it back at " + file +
                                                          ", then try again.\n\nunable "
                                                          "to open database file (DBShared."))
            << dialogs.last().explanation.toStdString();
        EXPECT_EQ(read(support("CheckPeriod")), "0");
        ASSERT_TRUE(UnopenedDiary::Restore(file));
    }
}

TEST_F(Window_preferencesTest, NewReportDaysRebuildTheShownReportPage)
{
    open();
    {
        SqlDatabase file(GlobalFunctions::DatabaseFilePath());
        ASSERT_TRUE(file.Connect());
        for (const char* day : {"2020-04-01", "2020-04-02", "2020-04-03", "2020-04-04"})
            ASSERT_TRUE(file.SQLExecute("INSERT INTO Merdate (DatMerrowin, Demo) VALUES (?, 1)", {QString(day)}));
        ASSERT_TRUE(file.Commit());
    }
    window->VReport(false);
    ASSERT_EQ(window->MerPanel->currentIndex(), 2);
    EXPECT_EQ(recordedDays().size(), 4);
    // Through the File menu's command, as the user opens it.
    dialogs.add(QVariant::fromValue(Window_preferences::Driver([](Window_preferences* w) {
        w->show();
        w->EdfReportDays->setText("2");
        QTest::mouseClick(w->PbnOK, Qt::LeftButton);
    })));
    MenuBar_main::instance()->item("FileOption")->trigger();
    EXPECT_EQ(dialogs.last().kind, "Window_preferences");
    EXPECT_FALSE(App::ActiveChangeException);
    EXPECT_EQ(recordedDays(), QStringList({"2020-04-03", "2020-04-04"}));
}

} // namespace
