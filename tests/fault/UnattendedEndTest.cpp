// The built program asked to end with nobody there to answer (SIGTERM, SIGHUP, SIGINT, the end of
// the desktop session, the X server or the session manager gone) just when something would wait for an answer: a macro's fetch from a
// server that never answers, a plan or a day that cannot be stored, the offer to upload, a drag
// held with the mouse, a loop that nothing ends, the update's close. It shows nothing, ends within
// a bound, stores what can be stored and installs nothing by halves.
#include "FaultFixture.h"
#include "LockWaits.h"
#include "ProgramRun.h"
#include "ScopedTmpfs.h"
#include "StandInService.h"
#include "UnopenedDiary.h"
#include "UpdateServerStandIn.h"
#include "WaitFor.h"
#include "WritePaths.h"
#include "database/DiaryFileFixtures.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "modules/ModData.h"
#include "modules/ModDaySave.h"
#include "modules/ModField.h"
#include "modules/ModProperty.h"
#include "platform/ShellTools.h"
#include "platform/SqlDatabase.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <memory>
#include <unistd.h>

// A namespace of its own: the test program is compiled in units of several files.
namespace unattended_end {

// How long the program may take to end after it was asked to: no measure of speed, only an end
// for a run that waits for ever (or for half a minute).
constexpr int kEndsWithinMs = 20000;

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool exec(const QString& diary, const QString& sql, const QVariantList& values = {})
{
    SqlDatabase conn(diary);
    return conn.Connect() && conn.SQLExecute(sql, values) && conn.Commit();
}

class UnattendedEndTest;

// An X server of the test's own (Xvfb) on a display it finds free, ended by the test as a crash ends
// one; empty when Xvfb is not installed.
class OwnXServer
{
public:
    OwnXServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        m_process.setProgram(xvfb);
        // The server writes the number of the display it took to its output once it accepts clients.
        m_process.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                QStringLiteral("1280x1024x24")});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(WaitFor::LimitMs))
            return;
        QByteArray out;
        WaitFor::state([&] {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
            return out.contains('\n') || m_process.state() == QProcess::NotRunning;
        });
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (ok)
            m_display = QStringLiteral(":%1").arg(number);
    }
    ~OwnXServer() { crash(); }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    QString display() const { return m_display; }
    // Ends the server at once, as a crash does: its clients find their connection closed.
    void crash()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(WaitFor::LimitMs);
    }

private:
    QProcess m_process;
    QString m_display;
};

// The session manager's "die" alone, as its "Shutdown Immediately" sends it.
constexpr int kDieAlone = -1;

struct Case
{
    const char* name;
    int signal; // 0: the desktop session ends (a logout); kDieAlone: it ends at once
    void (UnattendedEndTest::*arrange)();
    void (UnattendedEndTest::*check)();
    bool pastTheBound = false; // ends only as the end's bound runs out
    bool lastResort = false;   // ends only at the last resort, its event loop held
};

// The case's name in the test's name and messages.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class UnattendedEndTest : public FaultTest, public ::testing::WithParamInterface<Case>
{
public:
    void SetUp() override
    {
        FaultTest::SetUp();
        diary = WritePaths::diary();
    }

    // A module "Log" of one text field (referred to as "note") whose macro is `macro` (with
    // @ADDRESS@ for the never-answering server), and a row of today's holding "first", in a diary of
    // `days` days.
    void moduleDiary(const QString& macro, int days = 3)
    {
        WritePaths::makeCurrentDiary(days);
        ASSERT_TRUE(WritePaths::inChild([macro] {
            WritePaths::openProgram(false);
            GlobalFunctions::TurnOnModule = true;
            ModData module;
            module.Name = QStringLiteral("Log");
            module.Order = ModData::GetNewOrder().value();
            module.Hide.Value = QStringLiteral("1");
            module.ShowLastRecords.Value = QStringLiteral("1");
            module.Collapsed.Value = QStringLiteral("1");
            module.PreBuilt.Value = QStringLiteral("0");
            if (!module.Save())
                return false;
            ModField field;
            field.ModuleID = module.ID;
            field.Title = QStringLiteral("Note");
            field.ReferID.Value = QStringLiteral("note");
            if (!field.Save())
                return false;
            ModProperty code;
            code.Type = 0;
            code.BelongsTo = module.ID;
            code.Name = QStringLiteral("Macro");
            code.Value = macro;
            if (!code.Update(true))
                return false;
            ModGridDay day;
            day.ModuleID = module.ID;
            day.Day = Date(QDate::currentDate().year(), QDate::currentDate().month(), QDate::currentDate().day(), 10);
            day.NeedSave = true;
            day.Rows << ModGridRow{-1, -1, false, {{field.ID, QStringLiteral("first")}}};
            return ModDaySave::Write({&day});
        }));
        // The server is started once no more children are forked.
        ASSERT_TRUE(web.listen());
        web.setRoute(QStringLiteral("/never"), {200, QByteArray(), false, false, true});
        ASSERT_TRUE(exec(diary,
                         QStringLiteral("UPDATE modprop SET mprop_value = replace(mprop_value, '@ADDRESS@', ?) WHERE "
                                        "mprop_name = 'Macro'"),
                         {web.baseAddress() + QStringLiteral("/never")}));
        trust = UpdateServerStandIn::certificateFile();
    }
    QString moduleValue() const
    {
        return firstValue(
            diary,
            QStringLiteral("SELECT v.mvalue_value FROM modrecordvalue v JOIN modrecord r ON r.mrecord_id = "
                           "v.mvalue_record_id WHERE r.mrecord_date = ?"),
            {today()});
    }
    QString note() const { return noteOf(diary, today()); }

    // A macro that fetches from the server that never answers, without a time limit, when a cell
    // changes: the signal's save ends the edit of the open cell, which runs it.
    void cellMacroFetch()
    {
        moduleDiary(QStringLiteral("EventHandle CellValueChange(\"note\")\n"
                                   "  Dim page As String = HttpGet(\"@ADDRESS@\", 0)\n"
                                   "  SetCell(CurrentRow, \"note\", GetCell(CurrentRow, \"note\") + \" fetched\")\n"
                                   "End EventHandle\n"));
        steps = {"main", "press:SubBar:Modules", "cell:ContentList:0:1", "type:CellEditor: typed"};
    }
    void cellStored()
    {
        // The driver's click put the cursor inside the text; the macro went on after its fetch.
        EXPECT_TRUE(moduleValue().contains(" typed")) << moduleValue().toStdString();
        EXPECT_TRUE(moduleValue().endsWith(" fetched")) << moduleValue().toStdString();
    }

    // The Modules page, opened by a click, runs the grid's macro as it shows the row: it fetches
    // from the server that never answers when the signal comes.
    void showMacroFetch()
    {
        moduleDiary(QStringLiteral("EventHandle RecordShow()\n"
                                   "  SetCell(CurrentRow, \"note\", GetCell(CurrentRow, \"note\") + \" shown\")\n"
                                   "  Dim page As String = HttpGet(\"@ADDRESS@\", 0)\n"
                                   "  SetCell(CurrentRow, \"note\", GetCell(CurrentRow, \"note\") + \" fetched\")\n"
                                   "End EventHandle\n"));
        // The click is still being handled while the macro waits.
        steps = {"main", "press:SubBar:Modules"};
        waitFor = "main";
        beforeEnd = [this] { ASSERT_TRUE(WaitFor::state([this] { return web.requests.contains("/never"); })); };
    }
    void shownStored() { EXPECT_EQ(moduleValue(), "first shown fetched"); }

    // The plan cannot be stored (its table refuses every write); the day's note was stored by the
    // switch to the Plan page.
    void planNotStored()
    {
        WritePaths::makeCurrentDiary(3);
        for (const char* when : {"INSERT", "UPDATE", "DELETE"})
            ASSERT_TRUE(exec(diary, QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON MerPlanData BEGIN SELECT "
                                                   "RAISE(ABORT, 'disk failure'); END")
                                        .arg(QLatin1String(when))));
        steps = {"main", "press:SubBar:Notes", "type:EdfNote: typed", "action:ViewPlan", "type:EditField5:Walk"};
    }
    void noteStoredPlanNot()
    {
        EXPECT_TRUE(note().contains(" typed")) << note().toStdString();
        EXPECT_EQ(firstValue(diary, QStringLiteral("SELECT StayWell FROM MerPlanData")), "");
        endedWithout(QStringLiteral("Your plan could not be saved; the program ends without it."));
    }

    // A goal added on the notes page (its cell still open) while the goals table refuses every
    // write: the close would ask whether to quit without it.
    void goalsNotStored()
    {
        WritePaths::makeCurrentDiary(3);
        for (const char* when : {"INSERT", "DELETE"})
            ASSERT_TRUE(exec(diary, QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON goals BEGIN SELECT "
                                                   "RAISE(ABORT, 'disk failure'); END")
                                        .arg(QLatin1String(when))));
        steps = {"main", "press:SubBar:Notes", "click:TBAdd:10:10", "type:EdfNote: typed"};
    }
    void noteStoredGoalsNot()
    {
        noteStored();
        EXPECT_EQ(firstValue(diary, QStringLiteral("SELECT count(*) FROM goals")), "0");
        endedWithout(QStringLiteral("Your goals could not be saved; the program ends without them."));
    }
    // The system log says what the end left, and no question asked whether to quit without it.
    void endedWithout(const QString& left)
    {
        EXPECT_EQ(run->driverLog().filter(left).size(), 1) << run->report().toStdString();
        EXPECT_EQ(run->driverLog().filter(QStringLiteral("buttons \"Quit\", \"Don't Quit\"")).size(), 0)
            << run->report().toStdString();
    }

    // The Plan page shown first while the diary is out of its place (a folder in its place), so
    // that the plan could not be read; the diary is back before the end: the stored plan stays.
    void planNotRead()
    {
        WritePaths::makeCurrentDiary(3);
        ASSERT_TRUE(exec(diary, QStringLiteral("UPDATE MerPlanData SET StayWell = 'Walk', Triggers = 'Noise', "
                                               "Symptoms = 'Aches', Signs = 'Silence', GettingHelp = 'Call Sam'")));
        ASSERT_TRUE(UnopenedDiary::Keep(diary));
        const QString spoilt = home() + QStringLiteral("/diary spoilt");
        const QString back = home() + QStringLiteral("/diary back");
        steps = {"main",      "exists:" + spoilt,    "later:action:ViewPlan",
                 "button:OK", "type:EditField7:Ann", "exists:" + back};
        waitFor = "main";
        beforeEnd = [this, spoilt, back] {
            ASSERT_TRUE(UnopenedDiary::Spoil(diary));
            ASSERT_TRUE(KestrinShared::WriteAllText(spoilt, QStringLiteral("spoilt")));
            ASSERT_TRUE(run->waitForStep(QStringLiteral("type:EditField7:Ann"))) << run->report().toStdString();
            ASSERT_TRUE(UnopenedDiary::Restore(diary));
            ASSERT_TRUE(KestrinShared::WriteAllText(back, QStringLiteral("back")));
            ASSERT_TRUE(run->waitForStep("exists:" + back)) << run->report().toStdString();
        };
    }
    // Another program holds the diary as the user goes to the previous day: the day's save (its
    // backup copy first) waits for the diary behind the busy window, and the end comes meanwhile.
    // `letGo`: the other program lets go as the end comes.
    void daySaveWaiting(bool letGo)
    {
        WritePaths::makeCurrentDiary(3);
        const QString held = home() + QStringLiteral("/held");
        steps = {"main", "press:SubBar:Notes", "type:EdfNote: typed", "exists:" + held,
                 "later:press:SubBar:Previous Day", "window:QProgressDialog"};
        waitFor = QStringLiteral("type:EdfNote: typed");
        beforeEnd = [this, held] {
            other = std::make_unique<HeldDiary>(diary);
            ASSERT_TRUE(other->held());
            ASSERT_TRUE(KestrinShared::WriteAllText(held, QStringLiteral("held")));
            ASSERT_TRUE(run->waitForStep(QStringLiteral("window:QProgressDialog"))) << run->report().toStdString();
        };
        if (letGo)
            end = [this] {
                run->sendSignal(SIGTERM);
                other->release();
            };
    }
    void daySaveHeld() { daySaveWaiting(false); }
    void daySaveLetGo() { daySaveWaiting(true); }
    void diaryWholeAfterTheHold()
    {
        other.reset();
        diaryWhole();
    }
    void noteStoredAfterTheHold()
    {
        other.reset();
        noteStoredDiaryWhole();
    }

    void planAsStored()
    {
        EXPECT_EQ(firstValue(diary, QStringLiteral("SELECT StayWell || '|' || Triggers || '|' || Symptoms || '|' || "
                                                   "Signs || '|' || GettingHelp FROM MerPlanData")),
                  "Walk|Noise|Aches|Silence|Call Sam");
    }

    // The diary and its backup on a disk of their own, filled to the last byte during the run: the
    // note stored by the switch to the main entries stays, the one typed after cannot be stored.
    void fullDisk()
    {
        WritePaths::makeCurrentDiary(3);
        const QString folder = onDiskOfItsOwn();
        if (folder.isEmpty())
            return;
        steps = {"main",
                 "press:SubBar:Notes",
                 "type:EdfNote: stored",
                 "press:SubBar:Main Entries",
                 "press:SubBar:Notes",
                 "type:EdfNote: lost"};
        beforeEnd = [folder] { ASSERT_TRUE(fillDisk(folder)); };
    }
    // The diary made moved to a small disk of its own, which the test can fill, and its backup too
    // unless `backupThere` is false; the disk's folder, or empty when it cannot be made (the test
    // then skips or has failed).
    QString onDiskOfItsOwn(bool backupThere = true)
    {
        const qint64 size = QFileInfo(WritePaths::diary()).size();
        const QString folder = home() + QStringLiteral("/Diary disk");
        disk = std::make_unique<ScopedTmpfs>(folder, (size * 4 + 4095) / 4096 * 4096);
        if (!disk->mounted()) {
            [] { GTEST_SKIP() << "mounting a small disk needs the superuser"; }();
            return {};
        }
        diary = folder + QStringLiteral("/Merrowin.rsd");
        const bool moved = QFile::copy(WritePaths::diary(), diary) && QFile::remove(WritePaths::diary()) &&
                           KestrinShared::WriteAllText(WritePaths::supportFolder() + "/DBFileLocal", folder + '\n') &&
                           (!backupThere ||
                            (QFile::copy(WritePaths::backup(), folder + QStringLiteral("/Merrowin.backup")) &&
                             KestrinShared::WriteAllText(WritePaths::supportFolder() + "/BakFilePath", folder + '\n')));
        EXPECT_TRUE(moved);
        return moved ? folder : QString();
    }

    // Modules Setting with an edit, whose OK the disk that holds the diary refused (it filled
    // while the window was open; the backup is made elsewhere, so that the save itself is
    // refused): the box has been answered and the window keeps the edit when the end comes.
    void modulesSaveRefused()
    {
        moduleDiary(QString());
        if (HasFatalFailure())
            return;
        const QString folder = onDiskOfItsOwn(false);
        if (folder.isEmpty())
            return;
        const QString filled = home() + QStringLiteral("/disk filled");
        // The first module is chosen with the keyboard, and hidden.
        steps = {"main",
                 "later:action:ViewCustom",
                 "window:Window_modules",
                 "key:Down",
                 "click:ChkHide:5:5",
                 "shown:OK",
                 "exists:" + filled,
                 "later:button:OK",
                 "window:QMessageBox",
                 "answered:Window_modules"};
        modules = moduleTables();
        waitFor = "shown:OK";
        beforeEnd = [this, folder, filled] {
            ASSERT_TRUE(fillDisk(folder));
            ASSERT_TRUE(KestrinShared::WriteAllText(filled, QStringLiteral("filled")));
            ASSERT_TRUE(run->waitForStep(QStringLiteral("answered:Window_modules"))) << run->report().toStdString();
        };
    }
    QString moduleTables() const
    {
        return firstValue(diary,
                          QStringLiteral("SELECT (SELECT group_concat(module_name, ',') FROM modtable) || '|' || "
                                         "(SELECT group_concat(mprop_name || '=' || mprop_value, ',') FROM "
                                         "modprop)"));
    }
    void modulesAsStored()
    {
        EXPECT_EQ(moduleTables(), modules);
        EXPECT_EQ(integrity(diary), "ok");
    }

    void storedBeforeTheDiskFilled()
    {
        EXPECT_TRUE(note().contains(" stored")) << note().toStdString();
        EXPECT_FALSE(note().contains(" lost")) << note().toStdString();
        EXPECT_EQ(integrity(diary), "ok");
    }

    // The diary is damaged while the program runs: no copy of it may take the sound backup's
    // place, and nothing can be stored.
    void damagedDiary()
    {
        WritePaths::makeCurrentDiary(3);
        backup = bytesOf(WritePaths::backup());
        steps = {"main", "press:SubBar:Notes", "type:EdfNote: typed"};
        beforeEnd = [this] { ASSERT_TRUE(DiaryFileFixtures::damage(diary)); };
    }
    void backupKept() { EXPECT_EQ(bytesOf(WritePaths::backup()), backup); }

    // Online sync is on and this diary holds the newer data: the close would offer the upload, but
    // the end's close cuts the question to the service short.
    void uploadOffered()
    {
        WritePaths::makeCurrentDiary(3);
        ASSERT_TRUE(WritePaths::inChild([] {
            WritePaths::openProgram(false);
            GlobalFunctions::db->Setting->OnlineSync = true;
            GlobalFunctions::db->Setting->WebUserName = QStringLiteral("robin");
            return GlobalFunctions::db->SaveSettingsOnOwnConnection();
        }));
        service = std::make_unique<StandInService>();
        QString error;
        ASSERT_TRUE(
            service->Listen(QStringLiteral(MERROWIN_STANDIN_CERT), QStringLiteral(MERROWIN_STANDIN_KEY), 0, &error))
            << error.toStdString();
        service->AddAccount(QStringLiteral("robin"), QStringLiteral("s3cret"));
        ASSERT_TRUE(KestrinShared::WriteAllText(WritePaths::supportFolder() + "/OnlineServiceAddress",
                                                service->BaseAddress().toString()));
        trust = QStringLiteral(MERROWIN_STANDIN_CERT);
        steps = {"main", "press:SubBar:Notes", "type:EdfNote: typed"};
        // The start's check has asked the service all it asks.
        beforeEnd = [this] {
            ASSERT_TRUE(WaitFor::state([this] { return service->CallFunctions().contains("count_unviewed_ads"); }));
        };
    }
    void noteStored() { EXPECT_TRUE(note().contains(" typed")) << note().toStdString(); }

    // The user's own Quit offers the upload, and the offer is on screen when the end comes.
    void uploadOfferOnScreen()
    {
        uploadOffered();
        steps = {"main", "press:SubBar:Notes", "type:EdfNote: typed", "later:action:FileQuit", "shown:Don't Upload"};
        beforeEnd = nullptr;
    }
    void offerClosedWithoutUpload()
    {
        noteStored();
        const QStringList closed = run->driverLog().filter(
            QStringLiteral("syslog *** Merrowin: closed, as the program ends with nobody to answer: message box"));
        ASSERT_EQ(closed.size(), 1) << run->report().toStdString();
        EXPECT_TRUE(closed.first().contains(QStringLiteral("buttons \"Upload\", \"Don't Upload\"); the answer "
                                                           "taken: \"Don't Upload\" ***")))
            << closed.first().toStdString();
        EXPECT_FALSE(closed.first().contains(QStringLiteral("Your latest data"))) << closed.first().toStdString();
        EXPECT_FALSE(service->CallFunctions().contains("upload_start"))
            << service->CallFunctions().join(' ').toStdString();
    }

    // A goal of the notes page held in a drag with the mouse (on the minimal platform, whose drag
    // is Qt's own loop that the pointer's events feed) when the end comes; a note typed before.
    void dragHeld()
    {
        WritePaths::makeCurrentDiary(3);
        ASSERT_TRUE(exec(diary, QStringLiteral("INSERT INTO goals (goals_content, goals_status, goals_order, "
                                               "goals_type) VALUES ('Walk', '', 0, 1), ('Read', '', 0, 0)")));
        platform = QStringLiteral("minimal:enable_fonts");
        steps = {"main", "press:SubBar:Notes", "type:EdfNote: typed", "later:drag:GoalsList:0", "dragging"};
    }

    // The program on a display of an X server of the test's own, a note typed.
    void onOwnDisplay()
    {
        WritePaths::makeCurrentDiary(3);
        useOwnDisplay();
        steps = {"main", "press:SubBar:Notes", "type:EdfNote: typed"};
    }
    void useOwnDisplay()
    {
        xServer = std::make_unique<OwnXServer>();
        if (xServer->display().isEmpty())
            GTEST_SKIP() << "no X server (Xvfb) to start";
        platform = QStringLiteral("xcb");
        variables[QStringLiteral("DISPLAY")] = xServer->display();
        variables[QStringLiteral("SESSION_MANAGER")] = QString();
    }
    // The X server dies while the note is typed in.
    void displayGone()
    {
        onOwnDisplay();
        end = [this] { xServer->crash(); };
    }
    // The X server dies while the user's Quit offers the upload: the close had stored the day.
    void displayGoneAtTheUploadOffer()
    {
        uploadOfferOnScreen();
        if (HasFatalFailure())
            return;
        useOwnDisplay();
        end = [this] { xServer->crash(); };
    }
    void noteStoredNothingUploaded()
    {
        noteStored();
        EXPECT_FALSE(service->CallFunctions().contains("upload_start"))
            << service->CallFunctions().join(' ').toStdString();
    }

    // The session manager crashes while the program, one of its clients, runs with a note typed.
    void sessionManagerGone()
    {
        onOwnDisplay();
        if (IsSkipped())
            return;
        sessionManager = std::make_unique<QProcess>();
        sessionManager->setProgram(QStringLiteral(MERROWIN_SESSION_STANDIN));
        sessionManager->start();
        ASSERT_TRUE(sessionManager->waitForStarted(WaitFor::LimitMs));
        // Its first line names its socket.
        ASSERT_TRUE(sessionManagerSaid("\n")) << sessionManager->readAllStandardError().toStdString();
        variables[QStringLiteral("SESSION_MANAGER")] = QString::fromLocal8Bit(sessionOutput.trimmed());
        beforeEnd = [this] { ASSERT_TRUE(sessionManagerSaid("registered")); };
        end = [this] {
            ::kill(pid_t(sessionManager->processId()), SIGKILL);
            sessionManager->waitForFinished(WaitFor::LimitMs);
        };
    }
    bool sessionManagerSaid(const QByteArray& text)
    {
        return WaitFor::state([&] {
            sessionManager->waitForReadyRead(100);
            sessionOutput += sessionManager->readAllStandardOutput();
            return sessionOutput.contains(text) || sessionManager->state() == QProcess::NotRunning;
        }) && sessionOutput.contains(text);
    }

    // A library ends the process through exit() while the program runs (libICE's and Xlib's own
    // handlers of a lost connection do): whatever the program left to exit() ends without an abort.
    void exitCalled()
    {
        WritePaths::makeCurrentDiary(3);
        steps = {"main", "press:SubBar:Notes", "type:EdfNote: typed", "exit"};
        waitFor = QStringLiteral("exit");
        end = [] {};
    }
    void exitCalledOnAThread()
    {
        exitCalled();
        steps = {"main", "press:SubBar:Notes", "type:EdfNote: typed", "exit:thread"};
        waitFor = QStringLiteral("exit:thread");
    }
    void noteStoredDiaryWhole()
    {
        noteStored();
        diaryWhole();
    }

    // A wait of the program's that nothing ends when the end comes: an event loop that does not
    // end with the unattended end (the driver's own).
    void loopNotEnding()
    {
        WritePaths::makeCurrentDiary(3);
        steps = {"main", "press:SubBar:Notes", "type:EdfNote: typed", "later:loop", "looping"};
    }

    // The event loop's thread held where no loop turns at all (a wait of the program's that is no
    // event loop): only the last resort ends the run, and the diary stays whole.
    void eventLoopHeld()
    {
        WritePaths::makeCurrentDiary(3);
        steps = {"main", "press:SubBar:Notes", "type:EdfNote: typed", "block"};
    }
    void diaryWhole()
    {
        EXPECT_EQ(firstValue(diary, QStringLiteral("PRAGMA quick_check")), "ok");
        EXPECT_EQ(firstValue(diary, QStringLiteral("SELECT count(*) FROM Merdate")), "3");
    }

    // The program runs from an install of its own, offers a new version at start and downloads it;
    // "Install and Relaunch" closes the main window, whose plan cannot be stored: the end comes
    // while the close tells so.
    void installAfterPlanNotStored()
    {
        planNotStored();
        if (HasFatalFailure())
            return;
        offerUpdate();
        steps = {"main",
                 "press:SubBar:Notes",
                 "type:EdfNote: typed",
                 "action:ViewPlan",
                 "type:EditField5:Walk",
                 "button:Download Now",
                 "shown:Install and Relaunch",
                 "later:button:Install and Relaunch",
                 "shown:Don't Quit"}; // the close's question whether to quit without the plan
    }
    // The program runs from an install of its own and offers a new version at start, whose
    // package the update server holds.
    void offerUpdate()
    {
        install = home() + QStringLiteral("/opt/merrowin");
        ASSERT_TRUE(installBuiltCopy(install));
        const QString newCopy = home() + QStringLiteral("/new copy");
        ASSERT_TRUE(scriptCopy(newCopy));
        const ShellTools::Result tar = ShellTools::run(
            QStringLiteral("tar"), {QStringLiteral("-czf"), QStringLiteral("-"), QStringLiteral("-C"), newCopy, "."});
        ASSERT_TRUE(tar.ok()) << tar.errors.toStdString();
        ASSERT_TRUE(QDir(home()).mkpath(QStringLiteral("Downloads")));
        ASSERT_TRUE(web.listen());
        package = tar.output;
        web.publish(QStringLiteral("99.0.0"), package, {QStringLiteral("Faster reports.")});
        ASSERT_TRUE(KestrinShared::WriteAllText(WritePaths::supportFolder() + "/UpdateServer", web.baseAddress()));
        trust = UpdateServerStandIn::certificateFile();
        programFile = install + QStringLiteral("/bin/Merrowin");
    }
    void notInstalled()
    {
        noteStored();
        EXPECT_EQ(bytesOf(install + QStringLiteral("/share/merrowin/resources/copy.txt")), "old");
        EXPECT_EQ(besideInstall(), QStringList{"merrowin"});
        EXPECT_FALSE(QFile::exists(started())) << "the new copy was started";
        // What the next start installs from.
        EXPECT_EQ(bytesOf(home() + QStringLiteral("/Downloads/Merrowin_99.0.0.tar.gz")), package);
    }
    QStringList besideInstall() const
    {
        return QDir(home() + QStringLiteral("/opt")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // "Install and Relaunch" with a day typed: the update's unpack, by a stand-in for tar that
    // never ends by itself (it ignores every signal but SIGKILL), runs when the end comes; the
    // driver, on the event loop, has seen it begin.
    void unpackRunning()
    {
        WritePaths::makeCurrentDiary(3);
        offerUpdate();
        if (HasFatalFailure())
            return;
        const QString pid = tarNote();
        standIn(QStringLiteral("tar"), QStringLiteral("trap '' TERM HUP INT\n"
                                                      ": > \"$4/unpacking\"\n"
                                                      "echo $$ > '%1.new' && mv '%1.new' '%1'\n"
                                                      "exec sleep 3600\n")
                                           .arg(pid));
        steps = {"main",
                 "press:SubBar:Notes",
                 "type:EdfNote: typed",
                 "button:Download Now",
                 "shown:Install and Relaunch",
                 "later:button:Install and Relaunch",
                 "exists:" + pid};
        // An installation that held the event loop would let the driver see the unpack only once
        // it had ended (by tar's own time limit).
        beforeEnd = [this] { ASSERT_TRUE(alive(tarProcess())) << "the event loop waited for the unpack"; };
    }
    QString tarNote() const { return home() + QStringLiteral("/tar process"); }
    pid_t tarProcess() const { return pid_t(bytesOf(tarNote()).trimmed().toInt()); }
    // Running, and no zombie waiting to be collected.
    static bool alive(pid_t pid)
    {
        if (pid <= 0 || ::kill(pid, 0) != 0)
            return false;
        const QByteArray stat = bytesOf(QStringLiteral("/proc/%1/stat").arg(pid));
        return !stat.mid(stat.lastIndexOf(')') + 2, 1).startsWith('Z');
    }
    // The unpack ended with the program, which installed nothing and left nothing beside the install.
    void unpackEnded()
    {
        ASSERT_GT(tarProcess(), 0);
        EXPECT_FALSE(alive(tarProcess())) << "the unpack outlived the program";
        notInstalled();
    }
    // Killed, the program could not clear up: the unpack ends with it all the same, and the next
    // start takes away the folder it was unpacking into.
    void unpackLeftForTheNextStart()
    {
        ASSERT_GT(tarProcess(), 0);
        EXPECT_TRUE(WaitFor::state([this] { return !alive(tarProcess()); })) << "the unpack outlived the program";
        const QStringList left = besideInstall();
        ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();
        ASSERT_TRUE(left.first().startsWith(QLatin1String(".merrowin-update-"))) << left.join(' ').toStdString();
        ProgramRun next({QStringLiteral("main"), QStringLiteral("stay")}, home() + QStringLiteral("/next.log"));
        next.setProgram(programFile);
        next.setVariable(QStringLiteral("MERROWIN_DRIVER_TRUST"), trust);
        ASSERT_TRUE(next.start());
        ASSERT_TRUE(next.waitForStep(QStringLiteral("main"))) << next.report().toStdString();
        EXPECT_EQ(besideInstall(), QStringList{"merrowin"});
        EXPECT_EQ(bytesOf(install + QStringLiteral("/share/merrowin/resources/copy.txt")), "old");
        next.sendSignal(SIGTERM);
        EXPECT_TRUE(next.waitForEnd(kEndsWithinMs)) << next.report().toStdString();
    }

    // The plan's PDF export, still drawing its pages (the five texts fill many) when the end comes;
    // a PDF viewer and the desktop's query of file types that note being run stand in on the PATH.
    void planExportRunning()
    {
        WritePaths::makeCurrentDiary(3);
        const QString line =
            QStringLiteral("Walk in the park every morning and call a friend when the day feels heavy. ");
        const QString text = (line.repeated(8) + QLatin1Char('\n')).repeated(50);
        ASSERT_TRUE(
            exec(diary,
                 QStringLiteral("UPDATE MerPlanData SET GettingHelp = ?, Signs = ?, StayWell = ?, Symptoms = ?, "
                                "Triggers = ?"),
                 {text, text, text, text, text}));
        viewerStandIns();
        steps = {"main", "action:ViewPlan", "later:action:FileExport", "shown:&Save", "button:&Save"};
    }
    // The drawn report's PDF export (with modules, as every row runs) of years of days, drawn on a
    // thread of its own and written page by page as it goes, when the end comes.
    void reportExportRunning()
    {
        moduleDiary(QString(), 400);
        ASSERT_TRUE(exec(diary, QStringLiteral("UPDATE MerSettings SET reportdefaultday = 400")));
        viewerStandIns();
        steps = {"main",        "action:ViewReport", "later:action:FileExport", "shown:Export", "button:Export",
                 "shown:&Save", "button:&Save"};
    }
    void viewerStandIns()
    {
        for (const QString& program : {QStringLiteral("xdg-open"), QStringLiteral("xdg-mime")})
            standIn(program, QStringLiteral("echo \"$0 $*\" >> '%1'\necho viewer.desktop\n").arg(programsRun()));
    }
    QString programsRun() const { return home() + QStringLiteral("/programs run"); }
    // Given up: the drawing itself stopped at its next page (not only the writing of the file),
    // no file written, none begun left behind, nothing started.
    void exportGivenUp()
    {
        EXPECT_EQ(
            run->driverLog()
                .filter(QStringLiteral("syslog *** Merrowin: the drawing of a PDF document was given up at page "))
                .size(),
            1)
            << run->report().toStdString();
        EXPECT_FALSE(QFileInfo::exists(programsRun())) << bytesOf(programsRun()).toStdString();
        EXPECT_EQ(QDir(home()).entryList({QStringLiteral("Merrowin*.pdf")}, QDir::Files), QStringList());
        QStringList left;
        for (QDirIterator it(home(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
             it.hasNext();)
            if (const QString file = it.next(); file.contains(QLatin1String(".merrowin-tmp")))
                left << file;
        EXPECT_EQ(left, QStringList());
    }

    // A program of the test's own in the place of one the program runs: a shell script, first on
    // the program's PATH.
    void standIn(const QString& name, const QString& script)
    {
        const QString folder = home() + QStringLiteral("/stand-ins");
        const QString file = folder + QLatin1Char('/') + name;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(KestrinShared::WriteAllText(file, QStringLiteral("#!/bin/sh\n") + script));
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        variables[QStringLiteral("PATH")] = folder + QLatin1Char(':') + qEnvironmentVariable("PATH");
    }

    // The built program installed by hand in the layout of an install of its own, its resources
    // those of the build (linked), marked "old".
    static bool installBuiltCopy(const QString& folder)
    {
        const QDir root(folder);
        const QString build = QStringLiteral(MERROWIN_BIN_DIR);
        if (!root.mkpath(QStringLiteral("bin")) || !root.mkpath(QStringLiteral("lib/merrowin")) ||
            !root.mkpath(QStringLiteral("share/merrowin/resources")))
            return false;
        for (const QString& program : {QStringLiteral("Merrowin"), QStringLiteral("MerrowinAgent")})
            if (!QFile::copy(build + QLatin1Char('/') + program, root.filePath(QStringLiteral("bin/") + program)))
                return false;
        if (!QFile::copy(build + QStringLiteral("/../lib/merrowin/webview.so"),
                         root.filePath(QStringLiteral("lib/merrowin/webview.so"))))
            return false;
        const QDir resources(build + QStringLiteral("/resources"));
        for (const QString& entry : resources.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (!QFile::link(resources.filePath(entry),
                             root.filePath(QStringLiteral("share/merrowin/resources/") + entry)))
                return false;
        return KestrinShared::WriteAllText(root.filePath(QStringLiteral("share/merrowin/resources/copy.txt")),
                                           QStringLiteral("old")) &&
               KestrinShared::WriteAllText(root.filePath(QStringLiteral("share/merrowin/layout")),
                                           QStringLiteral("Merrowin install layout 1\n"));
    }
    // A copy in that layout whose Merrowin, when started, writes "new" into started(); marked "new".
    bool scriptCopy(const QString& folder) const
    {
        const QDir root(folder);
        for (const char* sub :
             {"bin", "lib/merrowin", "share/merrowin/resources/Charts", "share/merrowin/resources/merrowin_help"})
            if (!root.mkpath(QLatin1String(sub)))
                return false;
        const bool written =
            KestrinShared::WriteAllText(root.filePath(QStringLiteral("bin/Merrowin")),
                                        QStringLiteral("#!/bin/sh\necho new > '%1'\n").arg(started())) &&
            KestrinShared::WriteAllText(root.filePath(QStringLiteral("bin/MerrowinAgent")),
                                        QStringLiteral("#!/bin/sh\n")) &&
            KestrinShared::WriteAllText(root.filePath(QStringLiteral("lib/merrowin/webview.so")),
                                        QStringLiteral("viewer")) &&
            KestrinShared::WriteAllText(root.filePath(QStringLiteral("share/merrowin/resources/copy.txt")),
                                        QStringLiteral("new")) &&
            KestrinShared::WriteAllText(root.filePath(QStringLiteral("share/merrowin/layout")),
                                        QStringLiteral("Merrowin install layout 1\n"));
        const auto runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        return written && QFile::setPermissions(root.filePath(QStringLiteral("bin/Merrowin")), runnable) &&
               QFile::setPermissions(root.filePath(QStringLiteral("bin/MerrowinAgent")), runnable);
    }
    QString started() const { return home() + QStringLiteral("/started"); }

    void TearDown() override
    {
        // A stand-in for tar that outlived the program is the test's to end.
        if (alive(tarProcess()))
            ::kill(tarProcess(), SIGKILL);
        if (sessionManager && sessionManager->state() != QProcess::NotRunning) {
            sessionManager->kill();
            sessionManager->waitForFinished(WaitFor::LimitMs);
        }
        FaultTest::TearDown();
    }

protected:
    QMap<QString, QString> variables; // more for the program's environment
    QString diary;
    QStringList steps;
    QString waitFor; // the step after which the end comes: the last when empty
    std::function<void()> beforeEnd;
    std::unique_ptr<HeldDiary> other; // another program's hold on the diary
    std::function<void()> end; // what ends the run, when neither a signal nor the session's end does
    QString trust;
    QByteArray backup;
    QString modules;     // the modules as stored before the run
    QString platform;    // the program's platform, when not the offscreen one
    QString programFile; // the program to run, when not the build's
    QString install;
    QByteArray package;
    UpdateServerStandIn web;
    std::unique_ptr<StandInService> service;
    std::unique_ptr<ScopedTmpfs> disk;
    std::unique_ptr<OwnXServer> xServer;
    std::unique_ptr<QProcess> sessionManager;
    QByteArray sessionOutput;
    ProgramRun* run = nullptr; // the run, for the checks
};

TEST_P(UnattendedEndTest, TheProgramEndsWithWhatCouldBeStored)
{
    const Case& c = GetParam();
    (this->*c.arrange)();
    if (HasFatalFailure() || IsSkipped())
        return;
    // The end of the session: a logout's "save yourself", then "die"; or "die" alone.
    const QString sessionEnd = c.signal == kDieAlone ? QStringLiteral("die") : QStringLiteral("quit");
    ProgramRun program(steps + QStringList{c.signal > 0 || end ? QStringLiteral("stay") : sessionEnd},
                       home() + QStringLiteral("/driver.log"));
    program.setVariable(QStringLiteral("MERROWIN_MODULES"), QStringLiteral("1"));
    if (!trust.isEmpty())
        program.setVariable(QStringLiteral("MERROWIN_DRIVER_TRUST"), trust);
    if (!platform.isEmpty())
        program.setVariable(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!programFile.isEmpty())
        program.setProgram(programFile);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        program.setVariable(it.key(), it.value());
    run = &program;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.waitForStep(waitFor.isEmpty() ? steps.last() : waitFor)) << program.report().toStdString();
    if (beforeEnd)
        beforeEnd();
    if (HasFatalFailure())
        return;
    if (end)
        end();
    else if (c.signal > 0)
        program.sendSignal(c.signal);
    ASSERT_TRUE(program.waitForEnd(kEndsWithinMs)) << program.report().toStdString();
    const bool killed = c.signal == SIGKILL;
    EXPECT_EQ(program.endedNormally(), !c.lastResort && !killed) << program.report().toStdString();
    EXPECT_EQ(program.driverLog().filter(QStringLiteral("syslog *** Merrowin: the program was still running")).size(),
              c.lastResort ? 1 : 0)
        << program.report().toStdString();
    EXPECT_EQ(program.driverLog().filter(QStringLiteral("syslog *** Merrowin: something still waited")).size(),
              c.pastTheBound ? 1 : 0)
        << program.report().toStdString();
    (this->*c.check)();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, UnattendedEndTest,
    ::testing::Values(
        Case{"FetchOfACellMacro_SIGTERM", SIGTERM, &UnattendedEndTest::cellMacroFetch, &UnattendedEndTest::cellStored},
        Case{"FetchOfACellMacro_SIGHUP", SIGHUP, &UnattendedEndTest::cellMacroFetch, &UnattendedEndTest::cellStored},
        Case{"FetchOfACellMacro_SIGINT", SIGINT, &UnattendedEndTest::cellMacroFetch, &UnattendedEndTest::cellStored},
        Case{"FetchOfACellMacro_SessionEnd", 0, &UnattendedEndTest::cellMacroFetch, &UnattendedEndTest::cellStored},
        Case{"FetchAsTheModulesPageOpens_SIGTERM", SIGTERM, &UnattendedEndTest::showMacroFetch,
             &UnattendedEndTest::shownStored},
        Case{"PlanNotStored_SIGTERM", SIGTERM, &UnattendedEndTest::planNotStored,
             &UnattendedEndTest::noteStoredPlanNot},
        Case{"GoalsNotStored_SIGTERM", SIGTERM, &UnattendedEndTest::goalsNotStored,
             &UnattendedEndTest::noteStoredGoalsNot},
        Case{"GoalsNotStored_SessionEnd", 0, &UnattendedEndTest::goalsNotStored,
             &UnattendedEndTest::noteStoredGoalsNot},
        Case{"PlanNotRead_SIGTERM", SIGTERM, &UnattendedEndTest::planNotRead, &UnattendedEndTest::planAsStored},
        Case{"DiskFilledDuringTheRun_SIGTERM", SIGTERM, &UnattendedEndTest::fullDisk,
             &UnattendedEndTest::storedBeforeTheDiskFilled},
        Case{"ModulesSaveRefused_SIGTERM", SIGTERM, &UnattendedEndTest::modulesSaveRefused,
             &UnattendedEndTest::modulesAsStored},
        Case{"ModulesSaveRefused_SessionEnd", 0, &UnattendedEndTest::modulesSaveRefused,
             &UnattendedEndTest::modulesAsStored},
        Case{"ModulesSaveRefused_ShutdownImmediately", kDieAlone, &UnattendedEndTest::modulesSaveRefused,
             &UnattendedEndTest::modulesAsStored},
        Case{"DiaryDamagedDuringTheRun_SIGTERM", SIGTERM, &UnattendedEndTest::damagedDiary,
             &UnattendedEndTest::backupKept},
        Case{"UploadCheckCutShort_SIGTERM", SIGTERM, &UnattendedEndTest::uploadOffered, &UnattendedEndTest::noteStored},
        Case{"UploadOffered_SIGTERM", SIGTERM, &UnattendedEndTest::uploadOfferOnScreen,
             &UnattendedEndTest::offerClosedWithoutUpload},
        Case{"UploadOffered_SessionEnd", 0, &UnattendedEndTest::uploadOfferOnScreen,
             &UnattendedEndTest::offerClosedWithoutUpload},
        Case{"UploadOffered_ShutdownImmediately", kDieAlone, &UnattendedEndTest::uploadOfferOnScreen,
             &UnattendedEndTest::offerClosedWithoutUpload},
        Case{"DisplayGone", 0, &UnattendedEndTest::displayGone, &UnattendedEndTest::noteStored},
        Case{"DisplayGoneAtTheUploadOffer", 0, &UnattendedEndTest::displayGoneAtTheUploadOffer,
             &UnattendedEndTest::noteStoredNothingUploaded},
        Case{"SessionManagerGone", 0, &UnattendedEndTest::sessionManagerGone, &UnattendedEndTest::noteStored},
        Case{"ExitCalledByALibrary", 0, &UnattendedEndTest::exitCalled, &UnattendedEndTest::noteStoredDiaryWhole},
        Case{"ExitCalledByALibraryOnAThread", 0, &UnattendedEndTest::exitCalledOnAThread,
             &UnattendedEndTest::noteStoredDiaryWhole},
        Case{"DaySaveWaitingForAHeldDiary_SIGTERM", SIGTERM, &UnattendedEndTest::daySaveHeld,
             &UnattendedEndTest::diaryWholeAfterTheHold},
        Case{"DaySaveWaitingForADiaryLetGo_SIGTERM", 0, &UnattendedEndTest::daySaveLetGo,
             &UnattendedEndTest::noteStoredAfterTheHold},
        Case{"DragHeld_SIGTERM", SIGTERM, &UnattendedEndTest::dragHeld, &UnattendedEndTest::noteStored},
        Case{"DragHeld_SessionEnd", 0, &UnattendedEndTest::dragHeld, &UnattendedEndTest::noteStored},
        Case{"LoopThatNothingEnds_SIGTERM", SIGTERM, &UnattendedEndTest::loopNotEnding, &UnattendedEndTest::noteStored,
             true},
        Case{"EventLoopHeld_SIGTERM", SIGTERM, &UnattendedEndTest::eventLoopHeld, &UnattendedEndTest::diaryWhole, false,
             true},
        Case{"InstallAfterPlanNotStored_SIGTERM", SIGTERM, &UnattendedEndTest::installAfterPlanNotStored,
             &UnattendedEndTest::notInstalled},
        Case{"UnpackThatNeverEnds_SIGTERM", SIGTERM, &UnattendedEndTest::unpackRunning,
             &UnattendedEndTest::unpackEnded},
        Case{"UnpackThatNeverEnds_SessionEnd", 0, &UnattendedEndTest::unpackRunning, &UnattendedEndTest::unpackEnded},
        Case{"UnpackThatNeverEnds_SIGKILL", SIGKILL, &UnattendedEndTest::unpackRunning,
             &UnattendedEndTest::unpackLeftForTheNextStart},
        Case{"PlanPdfExportDrawing_SIGTERM", SIGTERM, &UnattendedEndTest::planExportRunning,
             &UnattendedEndTest::exportGivenUp},
        Case{"ReportPdfExportDrawing_SIGTERM", SIGTERM, &UnattendedEndTest::reportExportRunning,
             &UnattendedEndTest::exportGivenUp}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace unattended_end
