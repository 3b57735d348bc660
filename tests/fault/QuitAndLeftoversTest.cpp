// The built program ended by a signal, and what runs that ended before their time leave behind:
// a signal ends the run as Quit does (the edited day saved, the private folder removed), and a
// start removes the program's own stale temporary files, and nothing else.
#include "FaultFixture.h"
#include "ProgramRun.h"
#include "ScopedTmpfs.h"
#include "UpdateServerStandIn.h"
#include "WaitFor.h"
#include "WritePaths.h"

#include "app/App.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "platform/PrivateFiles.h"
#include "platform/SqlDatabase.h"
#include "preferences/Window_preferences.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <csignal>

namespace {

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The program's private folders in the temporary folder.
QStringList privateFolders()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("merrowin_help-*")}, QDir::Dirs | QDir::Hidden);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class QuitAndLeftoversTest : public FaultTest
{
protected:
    QString log() const { return home() + QStringLiteral("/driver.log"); }

    // Starts the program, which closes its main window as soon as it is shown; true when the
    // run ended normally.
    bool startAndQuit(QString* report)
    {
        ProgramRun program({}, log());
        program.setVariable(QStringLiteral("MERROWIN_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
        const bool ended = program.start() && program.waitForEnd() && program.endedNormally();
        *report = program.report();
        return ended;
    }
};

class SignalTest : public QuitAndLeftoversTest, public ::testing::WithParamInterface<int>
{
};

} // namespace

TEST_P(SignalTest, EndsTheRunAsQuitDoes)
{
    WritePaths::makeCurrentDiary(3);
    const QString typed = QStringLiteral(" typed before the signal");
    ProgramRun program({"main", "action:ViewReport", "web", "action:ViewRecord", "press:SubBar:Notes",
                        "type:EdfNote:" + typed, "stay"},
                       log());
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.waitForStep("type:EdfNote:" + typed)) << program.report().toStdString();
    ASSERT_EQ(privateFolders().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(QDir::tempPath()).filePath(privateFolders().first() + "/MerrowinReport.html")));

    program.sendSignal(GetParam());
    ASSERT_TRUE(program.waitForEnd()) << program.report().toStdString();
    EXPECT_TRUE(program.endedNormally()) << program.report().toStdString();
    EXPECT_TRUE(noteOf(WritePaths::diary(), today()).contains(typed))
        << noteOf(WritePaths::diary(), today()).toStdString();
    EXPECT_EQ(privateFolders(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP), [](const ::testing::TestParamInfo<int>& info) {
        return std::string(info.param == SIGTERM ? "SIGTERM" : info.param == SIGINT ? "SIGINT" : "SIGHUP");
    });

namespace {

// The processes `pid` started, and theirs, as /proc shows them now.
QList<qint64> descendantsOf(qint64 pid)
{
    QList<qint64> found;
    for (const QString& task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : children.readAll().split(' '))
            if (const qint64 id = child.trimmed().toLongLong(); id > 0)
                found << id << descendantsOf(id);
    }
    return found;
}

// True while the process runs the web engine's helper program (a zombie runs nothing).
bool webEngineHelper(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    if (afterName < 0 || line.mid(afterName + 2, 1) == "Z")
        return false;
    QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return command.open(QIODevice::ReadOnly) && command.readAll().contains("QtWebEngineProcess");
}

class WebEngineHelpersTest : public QuitAndLeftoversTest, public ::testing::WithParamInterface<const char*>
{
};

} // namespace

// The report page shown, the web engine's helper processes run, and programs the user opened from
// the program run on (the special-characters palette, and the web browser that Visit Website
// opened; here stand-ins that sleep): however the program ends (its Quit, a signal, a kill that
// leaves it no last word), none of the helpers outlives it.
TEST_P(WebEngineHelpersTest, NoneOutlivesTheProgram)
{
    WritePaths::makeCurrentDiary(2);
    const QString standIns = home() + QStringLiteral("/stand-ins");
    const auto pidFile = [this](const QString& program) { return home() + QLatin1Char('/') + program + ".pid"; };
    for (const QString& program : {QStringLiteral("gucharmap"), QStringLiteral("xdg-open")}) {
        const QString file = standIns + QLatin1Char('/') + program;
        ASSERT_TRUE(writeFile(file, QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec sleep 600\n").arg(pidFile(program)).toUtf8()));
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QString end = QString::fromLatin1(GetParam());
    QStringList steps = {"main",
                         "action:ViewReport",
                         "web",
                         "action:EditSpecialCharacters",
                         "exists:" + pidFile("gucharmap"),
                         "action:HelpVisitWebsite",
                         "exists:" + pidFile("xdg-open")};
    steps << (end == QLatin1String("FileQuit") ? QStringLiteral("action:FileQuit") : QStringLiteral("stay"));
    ProgramRun program(steps, log());
    program.setVariable(QStringLiteral("PATH"), standIns + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    ASSERT_TRUE(program.start());
    const auto endStandIns = qScopeGuard([&] {
        for (const QString& program : {QStringLiteral("gucharmap"), QStringLiteral("xdg-open")})
            if (const qint64 pid = bytesOf(pidFile(program)).trimmed().toLongLong(); pid > 0)
                ::kill(pid_t(pid), SIGKILL);
    });
    ASSERT_TRUE(program.waitForStep(steps.at(steps.size() - 2))) << program.report().toStdString();
    QList<qint64> helpers;
    for (const qint64 pid : descendantsOf(program.processId()))
        if (webEngineHelper(pid))
            helpers << pid;
    ASSERT_FALSE(helpers.isEmpty()) << "the report page runs in no helper process";
    if (end == QLatin1String("SIGTERM"))
        program.sendSignal(SIGTERM);
    else if (end == QLatin1String("SIGKILL"))
        program.sendSignal(SIGKILL);
    ASSERT_TRUE(program.waitForEnd()) << program.report().toStdString();
    const auto remaining = [&] {
        QStringList alive;
        for (const qint64 pid : helpers)
            if (webEngineHelper(pid))
                alive << QString::number(pid);
        return alive;
    };
    EXPECT_TRUE(WaitFor::state([&] { return remaining().isEmpty(); })) << remaining().join(' ').toStdString();
    for (const QString& pid : remaining())
        ::kill(pid_t(pid.toLongLong()), SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Ends, WebEngineHelpersTest, ::testing::Values("FileQuit", "SIGTERM", "SIGKILL"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The user quits while the Help menu's Check For Update waits for an update server that does not
// answer: the program ends, and says nothing of the check it cut short.
TEST_F(QuitAndLeftoversTest, AQuitWhileCheckForUpdateWaitsEndsWithoutAWordOfIt)
{
    WritePaths::makeCurrentDiary(2);
    UpdateServerStandIn web;
    ASSERT_TRUE(web.listen());
    UpdateServerStandIn::Route silent;
    silent.silent = true;
    web.setRoute(QStringLiteral("/software/update_mac.txt"), silent);
    ASSERT_TRUE(writeFile(WritePaths::supportFolder() + "/UpdateServer", web.baseAddress().toUtf8()));
    ASSERT_TRUE(writeFile(WritePaths::supportFolder() + "/CheckPeriod", "3")); // no check of the start's own
    const QString asked = home() + QStringLiteral("/asked");
    ProgramRun program({"main", "later:action:HelpCheckForUpdate", "exists:" + asked, "action:FileQuit"}, log());
    program.setVariable(QStringLiteral("MERROWIN_DRIVER_TRUST"), UpdateServerStandIn::certificateFile());
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(WaitFor::state([&] { return !web.requests.isEmpty() || !program.running(); }))
        << program.report().toStdString();
    ASSERT_EQ(web.requests, QStringList{"/software/update_mac.txt"}) << program.report().toStdString();
    ASSERT_TRUE(writeFile(asked, "asked"));
    ASSERT_TRUE(program.waitForEnd()) << program.report().toStdString();
    EXPECT_TRUE(program.endedNormally()) << program.report().toStdString();
    EXPECT_EQ(program.driverLog().filter(QRegularExpression(QStringLiteral("^box "))), QStringList());
}

// The diary on a disk of its own with room for the day's entry but not for a backup copy beside
// it: the quit and the signal save the typed entry all the same, and the program ends.
class FullBackupDiskTest : public QuitAndLeftoversTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(FullBackupDiskTest, TheTypedEntryIsStoredAndTheProgramEnds)
{
    WritePaths::makeCurrentDiary(400);
    QFile::remove(WritePaths::backup());
    const qint64 size = QFileInfo(WritePaths::diary()).size();
    // The diary and half its size again: enough for the day's journal, not for a copy.
    const QString disk = home() + QStringLiteral("/Diary disk");
    const ScopedTmpfs tmpfs(disk, (size + size / 2 + 4095) / 4096 * 4096);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "mounting a small disk needs the superuser";
    const QString diary = disk + QStringLiteral("/Merrowin.rsd");
    ASSERT_TRUE(writeFile(diary, bytesOf(WritePaths::diary())));
    ASSERT_TRUE(QFile::remove(WritePaths::diary()));
    ASSERT_TRUE(writeFile(WritePaths::supportFolder() + "/DBFileLocal", disk.toUtf8() + '\n'));
    ASSERT_TRUE(writeFile(WritePaths::supportFolder() + "/BakFilePath", disk.toUtf8() + '\n'));

    const QString typed = QStringLiteral(" typed on a nearly full disk");
    const bool bySignal = QString::fromLatin1(GetParam()) == QLatin1String("SIGTERM");
    QStringList steps = {"main", "press:SubBar:Notes", "type:EdfNote:" + typed};
    steps << (bySignal ? QStringLiteral("stay") : QStringLiteral("action:FileQuit"));
    ProgramRun program(steps, log());
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.waitForStep("type:EdfNote:" + typed)) << program.report().toStdString();
    if (bySignal)
        program.sendSignal(SIGTERM);
    ASSERT_TRUE(program.waitForEnd()) << program.report().toStdString();
    EXPECT_TRUE(program.endedNormally()) << program.report().toStdString();
    EXPECT_TRUE(noteOf(diary, today()).contains(typed)) << noteOf(diary, today()).toStdString();
    EXPECT_EQ(integrity(diary), "ok");
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{"Merrowin.rsd"});
}

INSTANTIATE_TEST_SUITE_P(Ends, FullBackupDiskTest, ::testing::Values("FileQuit", "SIGTERM"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A kill during the backup copy leaves the copy's temporary file, and a killed run its private
// folder; the next start removes both, but not the private folder of a copy of the program that
// runs on another diary.
TEST_F(QuitAndLeftoversTest, AStartRemovesWhatKilledRunsLeftButNotWhatARunningCopyUses)
{
    WritePaths::makeCurrentDiary(2);
    const QString support = WritePaths::supportFolder();
    const QByteArray backup = bytesOf(WritePaths::backup());
    const ChildRun::Outcome killed = ChildRun::run(
        support, [] { WritePaths::openProgram(false); }, [] { return GlobalFunctions::BackupBeforeWrite(); },
        ChildRun::Fault{3});
    ASSERT_TRUE(killed.killed) << killed.killedBefore.toStdString() << killed.failure.toStdString();
    const QStringList leftOver = QDir(support).entryList({"Merrowin.backup.*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(leftOver.size(), 1) << killed.killedBefore.toStdString();

    // A run killed while its report was shown.
    {
        ProgramRun program({"main", "action:ViewReport", "web", "stay"}, log());
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.waitForStep("web")) << program.report().toStdString();
        program.sendSignal(SIGKILL);
        ASSERT_TRUE(program.waitForEnd());
    }
    const QStringList ofTheKilledRun = privateFolders();
    ASSERT_EQ(ofTheKilledRun.size(), 1);

    // Another copy of the program, on the diary of another home, shares the temporary folder.
    const QString otherHome = home() + QStringLiteral("/other");
    ProgramRun other({"main", "type:EditField1:7", "action:ViewReport", "web", "stay"}, otherHome + "/driver.log");
    for (const auto& [name, relative] :
         {std::pair{"HOME", ""}, std::pair{"XDG_DATA_HOME", "/.local/share"}, std::pair{"XDG_CONFIG_HOME", "/.config"},
          std::pair{"XDG_CACHE_HOME", "/.cache"}, std::pair{"XDG_STATE_HOME", "/.local/state"}}) {
        QDir().mkpath(otherHome + relative);
        other.setVariable(name, otherHome + relative);
    }
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(other.waitForStep("web")) << other.report().toStdString();
    QStringList ofTheOtherCopy = privateFolders();
    for (const QString& folder : ofTheKilledRun)
        ofTheOtherCopy.removeAll(folder);
    ASSERT_EQ(ofTheOtherCopy.size(), 1);

    QString report;
    ASSERT_TRUE(startAndQuit(&report)) << report.toStdString();
    EXPECT_EQ(QDir(support).entryList({"Merrowin.backup*"}, QDir::Files | QDir::Hidden),
              QStringList{"Merrowin.backup"});
    EXPECT_EQ(bytesOf(WritePaths::backup()), backup);
    EXPECT_EQ(privateFolders(), ofTheOtherCopy);
    EXPECT_TRUE(other.running());

    other.sendSignal(SIGTERM);
    ASSERT_TRUE(other.waitForEnd()) << other.report().toStdString();
    EXPECT_TRUE(other.endedNormally()) << other.report().toStdString();
    EXPECT_EQ(privateFolders(), QStringList());
}

// Only files named as the program names its temporary files, in its own folders, are removed:
// a name that merely looks alike, a folder, a link, or a file in a folder of the user's stays.
TEST_F(QuitAndLeftoversTest, AStartRemovesOnlyItsOwnTemporaryFilesInItsOwnFolders)
{
    WritePaths::makeCurrentDiary(2);
    const QString support = WritePaths::supportFolder();
    const QString diaryFolder = home() + QStringLiteral("/Diary");
    const QString backups = home() + QStringLiteral("/Backups");
    const QString documents = home() + QStringLiteral("/Documents");
    QDir().mkpath(diaryFolder);
    QDir().mkpath(backups);
    ASSERT_TRUE(QFile::rename(WritePaths::diary(), diaryFolder + "/Merrowin.rsd"));
    ASSERT_TRUE(QFile::rename(WritePaths::backup(), backups + "/Merrowin.backup"));
    ASSERT_TRUE(writeFile(support + "/DBFileLocal", diaryFolder.toUtf8() + '\n'));
    ASSERT_TRUE(writeFile(support + "/BakFilePath", backups.toUtf8() + '\n'));
    const QByteArray diary = bytesOf(diaryFolder + "/Merrowin.rsd");

    const QStringList stale = {
        backups + "/Merrowin.backup.Ab12Cd.merrowin-tmp",
        backups + "/Merrowin.before-restore.x9Y8z7.merrowin-tmp",
        diaryFolder + "/Merrowin.rsd.q1W2e3.merrowin-tmp",
        diaryFolder + "/Merrowin.rsd.v1x.AAAAAA.merrowin-tmp",
        diaryFolder + "/Merrowin.rsd.restoring.b0B0b0.merrowin-tmp-journal",
        support + "/Merrowin.rsd.v2x.abcdef.merrowin-tmp",
        support + "/Merrowin.backup.abcdef.merrowin-tmp.ghijkl.merrowin-tmp",
        support + "/backTempFile.Zz9Zz9.merrowin-tmp",
        support + "/LastLaunch.QwErTy.merrowin-tmp",
        support + "/DBFileLocal.QwErTy.merrowin-tmp",
        support + "/AgentSettings.000000.merrowin-tmp",
        support + "/Charts/version.ZZZZZZ.merrowin-tmp",
        support + "/Research/12.ZZZZZZ.merrowin-tmp",
    };
    const QStringList kept = {
        documents + "/Merrowin.backup.Ab12Cd.merrowin-tmp", // not a folder of the program's
        documents + "/LastLaunch.QwErTy.merrowin-tmp",      //
        backups + "/Merrowin.backup.Ab12Cd",                // not the program's form
        backups + "/Merrowin.backup.notes.merrowin-tmp",    // not six letters and digits
        backups + "/Merrowin.backup.Ab12Cd.merrowin-tmp.txt", //
        backups + "/Merrowin.backup.ab-12c.merrowin-tmp",   //
        diaryFolder + "/notes.abcdef",                      //
        support + "/notes.abcdef",                          //
        support + "/Charts/js/jquery.js.abcdef.merrowin-tmp", // not in the folders looked at
        home() + "/mertmpempty.db",                         // the upgrade's name, no upgrade ran
        home() + "/mertmpempty.db-journal",                 //
    };
    for (const QString& file : stale + kept)
        ASSERT_TRUE(writeFile(file, "left over")) << file.toStdString();
    ASSERT_TRUE(QDir().mkpath(backups + "/Merrowin.backup.Folder1.merrowin-tmp"));
    ASSERT_TRUE(writeFile(documents + "/victim", "the victim's own content"));
    ASSERT_TRUE(QFile::link(documents + "/victim", backups + "/Merrowin.backup.LnK123.merrowin-tmp"));

    QString report;
    ASSERT_TRUE(startAndQuit(&report)) << report.toStdString();
    for (const QString& file : stale)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString& file : kept)
        EXPECT_EQ(bytesOf(file), "left over") << file.toStdString();
    EXPECT_TRUE(QFileInfo(backups + "/Merrowin.backup.Folder1.merrowin-tmp").isDir());
    EXPECT_TRUE(QFileInfo(backups + "/Merrowin.backup.LnK123.merrowin-tmp").isSymLink());
    EXPECT_EQ(bytesOf(documents + "/victim"), "the victim's own content");
    EXPECT_EQ(bytesOf(diaryFolder + "/Merrowin.rsd"), diary);
    EXPECT_TRUE(QFileInfo(backups + "/Merrowin.backup").isFile());
}

// Each writer, killed while its temporary file lies beside its target, leaves a leftover of its
// kind; the next start removes every one of them, wherever it lies, and nothing of the user's
// with a like name.
TEST_F(QuitAndLeftoversTest, AStartRemovesWhatAKilledWriterLeftWhereverItWrote)
{
    WritePaths::makeCurrentDiary(2);
    const QString support = WritePaths::supportFolder();
    const QString newFolder = home() + QStringLiteral("/New diary folder");
    const QString documents = home() + QStringLiteral("/Documents");
    QDir().mkpath(newFolder);
    const struct
    {
        const char* name;
        QString folder; // where its leftover lies
        std::function<bool()> work;
    } writers[] = {
        {"a one-line file of the support folder", support,
         [support] { return KestrinShared::WriteAllText(support + "/DBFileLocal", "/somewhere\n"); }},
        {"the sync working copy", support + "/Sync", [] { return GlobalFunctions::db->MakeTempDBForSync(); }},
        {"the diary's copy in a newly chosen folder", newFolder,
         [newFolder] {
             Window_preferences w;
             w.show();
             w.EFFilePath->setText(newFolder);
             QTest::mouseClick(w.PbnOK, Qt::LeftButton);
             return true;
         }},
    };
    const auto leftovers = [](const QString& folder) {
        QStringList out;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (PrivateFiles::isOwnTemporary(name))
                out << name;
        return out;
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        // A whole run shows when the writer makes its temporary file; the next run is killed
        // just after that, with the files the whole run changed put back as they were.
        ChildRun::Server server(home(), [] { WritePaths::openProgram(false); }, writer.work);
        const ChildRun::Outcome whole = server.run(ChildRun::Fault{});
        ASSERT_TRUE(whole.finished) << whole.failure.toStdString();
        int made = -1;
        for (int i = 0; i < whole.log.size() && made < 0; ++i)
            if (whole.log.at(i).what == "open" && QFileInfo(whole.log.at(i).path).absolutePath() == writer.folder &&
                PrivateFiles::isOwnTemporary(QFileInfo(whole.log.at(i).path).fileName()))
                made = i;
        ASSERT_GE(made, 0);
        QFile::remove(newFolder + "/Merrowin.rsd");
        QFile::remove(support + "/DBFileLocal");
        QFile::remove(support + "/Sync/tmpsync.db");
        const ChildRun::Outcome killed = server.run(ChildRun::Fault{made + 2});
        ASSERT_TRUE(killed.killed) << killed.failure.toStdString();
        ASSERT_FALSE(leftovers(writer.folder).isEmpty());
    }
    // What a download's working copy is once the download ran to its end or was killed after it.
    ASSERT_TRUE(WritePaths::inChild([] {
        WritePaths::openProgram(false);
        return GlobalFunctions::db->MakeTempDBForSync();
    }));
    ASSERT_TRUE(QFileInfo::exists(support + "/Sync/tmpsync.db"));

    const QStringList users = {
        newFolder + "/Merrowin.rsd.Ab12Cd",                   // not the program's form
        documents + "/Merrowin.rsd.Ab12Cd.merrowin-tmp",      // a folder the program was not writing into
        support + "/Sync/tmpsync.db.old",                     //
        support + "/notes.merrowin-tmp",                      //
        documents + "/tmpsync.db",                            //
    };
    for (const QString& file : users)
        ASSERT_TRUE(writeFile(file, "the user's")) << file.toStdString();

    QString report;
    ASSERT_TRUE(startAndQuit(&report)) << report.toStdString();
    for (const auto& writer : writers)
        EXPECT_EQ(leftovers(writer.folder), QStringList()) << writer.name;
    EXPECT_FALSE(QFileInfo::exists(support + "/Sync/tmpsync.db"));
    EXPECT_FALSE(QFileInfo::exists(support + "/WritingInto"));
    for (const QString& file : users)
        EXPECT_EQ(bytesOf(file), "the user's") << file.toStdString();
}

// The upgrade of an old diary with modules on writes its scratch database into the home folder;
// a run killed in the upgrade leaves it, and the next start removes it.
TEST_F(QuitAndLeftoversTest, AStartRemovesTheScratchFileAKilledUpgradeLeft)
{
    const QString scratch = home() + QStringLiteral("/mertmpempty.db");
    ChildRun::Server server(
        home(), [] {},
        [] {
            GlobalFunctions::TurnOnModule = true;
            const MerDatabase db;
            return db.Opened();
        });
    WritePaths::makeVersion2Diary(3);
    const ChildRun::Outcome whole = server.run(ChildRun::Fault{});
    ASSERT_TRUE(whole.finished && whole.returned) << whole.failure.toStdString();
    int placed = -1; // the change that puts the scratch file in its place
    for (int i = 0; i < whole.log.size() && placed < 0; ++i)
        if (whole.log.at(i).what == "rename" && whole.log.at(i).to == scratch)
            placed = i;
    ASSERT_GE(placed, 0);
    ASSERT_FALSE(QFileInfo::exists(scratch));

    for (const QString& file : QDir(WritePaths::supportFolder()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(WritePaths::supportFolder() + "/" + file);
    WritePaths::makeVersion2Diary(3);
    const ChildRun::Outcome killed = server.run(ChildRun::Fault{placed + 2});
    ASSERT_TRUE(killed.killed) << killed.failure.toStdString();
    ASSERT_TRUE(QFileInfo::exists(scratch));

    QString report;
    ASSERT_TRUE(startAndQuit(&report)) << report.toStdString();
    EXPECT_FALSE(QFileInfo::exists(scratch));
    EXPECT_FALSE(QFileInfo::exists(WritePaths::supportFolder() + "/WritingInto"));
}

// The home folder noted by a writer other than the upgrade (a backup folder chosen there, the
// copy killed on its way; a note of the home folder that an earlier version kept) is searched for
// the program's own temporary files only: a file of the user's named as the upgrade's scratch
// file stays.
TEST_F(QuitAndLeftoversTest, AUsersFileOfTheScratchFilesNameSurvivesANoteOfTheHomeFolder)
{
    WritePaths::makeCurrentDiary(2);
    const QString notes = WritePaths::supportFolder() + QStringLiteral("/WritingInto");
    const QStringList usersFiles = {home() + "/mertmpempty.db", home() + "/mertmpempty.db-journal"};
    const auto leftovers = [this] {
        QStringList out;
        for (const QString& name : QDir(home()).entryList(QDir::Files | QDir::Hidden))
            if (PrivateFiles::isOwnTemporary(name))
                out << name;
        return out;
    };

    // The backup folder changed to the home folder, killed once its copy lies there half made.
    ChildRun::Server server(
        home(), [] { WritePaths::openProgram(false); },
        [this] {
            Window_preferences w;
            w.show();
            w.EFBakFilePath->setText(home());
            QTest::mouseClick(w.PbnOK, Qt::LeftButton);
            return true;
        });
    const QString support = WritePaths::supportFolder();
    const QByteArray backupPath = bytesOf(support + "/BakFilePath");
    const ChildRun::Outcome whole = server.run(ChildRun::Fault{});
    ASSERT_TRUE(whole.finished) << whole.failure.toStdString();
    int made = -1;
    for (int i = 0; i < whole.log.size() && made < 0; ++i)
        if (whole.log.at(i).what == "open" && QFileInfo(whole.log.at(i).path).absolutePath() == home() &&
            PrivateFiles::isOwnTemporary(QFileInfo(whole.log.at(i).path).fileName()))
            made = i;
    ASSERT_GE(made, 0);
    QFile::remove(home() + "/Merrowin.backup");
    ASSERT_TRUE(writeFile(support + "/BakFilePath", backupPath));
    const ChildRun::Outcome killed = server.run(ChildRun::Fault{made + 2});
    ASSERT_TRUE(killed.killed) << killed.failure.toStdString();
    ASSERT_FALSE(leftovers().isEmpty());
    ASSERT_TRUE(bytesOf(notes).contains(QFile::encodeName(home())));
    for (const QString& file : usersFiles)
        ASSERT_TRUE(writeFile(file, "the user's")) << file.toStdString();
    QString report;
    ASSERT_TRUE(startAndQuit(&report)) << report.toStdString();
    EXPECT_EQ(leftovers(), QStringList());
    for (const QString& file : usersFiles)
        EXPECT_EQ(bytesOf(file), "the user's") << file.toStdString();

    // The note of the home folder as an earlier version kept it, whichever writer made it.
    ASSERT_TRUE(writeFile(notes, QFile::encodeName(home()) + '\n'));
    for (const QString& file : usersFiles)
        ASSERT_TRUE(writeFile(file, "the user's")) << file.toStdString();
    ASSERT_TRUE(startAndQuit(&report)) << report.toStdString();
    for (const QString& file : usersFiles)
        EXPECT_EQ(bytesOf(file), "the user's") << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(notes));
}

// A start that finds another copy running on the same diary removes nothing: the files may be
// that copy's, half written.
TEST_F(QuitAndLeftoversTest, AStartWhileAnotherCopyRunsRemovesNothing)
{
    const QString support = WritePaths::supportFolder();
    const QString temporary = support + "/Merrowin.backup.Ab12Cd.merrowin-tmp";
    ASSERT_TRUE(writeFile(temporary, "being written"));
    QLockFile running(App::LockFolder() + "/MerrowinLauncher");
    ASSERT_TRUE(running.tryLock(0));

    App::LockAhead();
    EXPECT_FALSE(App::Event_Open());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "Merrowin is already running.");
    EXPECT_EQ(bytesOf(temporary), "being written");
}
