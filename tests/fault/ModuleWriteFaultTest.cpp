// The writes of module data broken in a child process: saving a day's module rows from the
// Modules page, and removing a module with everything of it. A kill -9 before a seeded sample of
// the write's file changes, or a full disk at a seeded sample of file sizes, must leave a diary
// that the next start opens holding the old or the new state (never half of a day's rows, never
// values or rows of a removed module), a sound backup, and a failed write reported as one.
#include "FaultFixture.h"
#include "WritePaths.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "modules/ModData.h"
#include "modules/ModDaySave.h"
#include "modules/ModField.h"
#include "modules/ModulesListBox.h"
#include "support/GlobalFunctions.h"

#include <QDate>

namespace {

// The program's objects in the child; the child ends without destroying them.
Window_main* window = nullptr;
ModData* module = nullptr;

// The fixture and the write both count back from the current date, so daysAgo(1) in the
// SaveModuleRows set-up names the last day that makeModuleDiary filled.
Date daysAgo(int days)
{
    const QDate day = QDate::currentDate().addDays(-days);
    return Date(day.year(), day.month(), day.day(), 12);
}

// TurnOnModule is set in the process that calls this, so each child that works with modules has to
// call it for itself.
void openWithModules()
{
    WritePaths::openProgram(false);
    GlobalFunctions::TurnOnModule = true;
}

// Returns the new module's ID, or -1 as soon as the module or one of its fields cannot be saved.
// The module is saved first because each field carries its ID.
qint32 addModule(const QString& name, const QStringList& fields, bool carryOver)
{
    ModData m;
    m.Name = name;
    m.Order = ModData::GetNewOrder().value();
    m.Hide.Value = QStringLiteral("1");
    // Carrying over is stored as "0", not "1": Pills gets "0" and Log gets "1".
    m.ShowLastRecords.Value = carryOver ? QStringLiteral("0") : QStringLiteral("1");
    if (!m.Save())
        return -1;
    for (int i = 0; i < fields.size(); ++i) {
        ModField f;
        f.ModuleID = m.ID;
        f.Title = fields.at(i);
        f.Order = i;
        if (!f.Save())
            return -1;
    }
    return m.ID;
}

// The current diary with two modules, Pills carried over, and their rows on the last 60 days
// (Pills every fifth day), written through the grids' save.
void makeModuleDiary()
{
    WritePaths::makeCurrentDiary(120);
    const bool made = WritePaths::inChild([] {
        openWithModules();
        const qint32 pills = addModule(QStringLiteral("Pills"), {QStringLiteral("Drug"), QStringLiteral("Dose")}, true);
        const qint32 log = addModule(QStringLiteral("Log"), {QStringLiteral("Time"), QStringLiteral("What")}, false);
        if (pills < 0 || log < 0)
            return false;
        ModData reader;
        QList<ModGridDay> days;
        for (int ago = 60; ago >= 1; --ago) {
            for (const qint32 id : {pills, log}) {
                // Pills has rows 60, 55 and so on down to 5 days ago, and none for yesterday. What
                // its grid shows for yesterday is therefore carried over from an earlier day,
                // which the SaveModuleRows case relies on.
                if (id == pills && ago % 5 != 0)
                    continue;
                reader.ID = id;
                const QList<qint32> fields = reader.GetAllFieldsID().value();
                ModGridDay day;
                day.ModuleID = id;
                day.Day = daysAgo(ago);
                day.NeedSave = true;
                // The number of rows varies from one to four with the day: 60 days ago gives 1 + 0
                // = 1, 3 days ago gives 1 + 3 = 4, and yesterday gives 1 + 1 = 2.
                for (int r = 0; r < 1 + ago % 4; ++r)
                    day.Rows << ModGridRow{-1,
                                           -1,
                                           false,
                                           {{fields.at(0), QStringLiteral("%1:%2").arg(ago).arg(r)},
                                            {fields.at(1), QStringLiteral("row \"%1\" of day %2").arg(r).arg(ago)}}};
                days << day;
            }
        }
        // The pointers are collected only once the list is complete, since appending to it can
        // move its elements.
        QList<ModGridDay*> all;
        for (ModGridDay& day : days)
            all << &day;
        return ModDaySave::Write(all);
    });
    // Every case builds on this diary, so a failure here ends the whole test program instead of
    // failing one test.
    if (!made)
        qFatal("The fixture diary with modules could not be made.");
}

struct ModuleWrite
{
    const char* name;
    std::function<void()> setUp;
    std::function<bool()> write;
};

const std::vector<ModuleWrite>& writes()
{
    // Static, because the fixture keeps a pointer to one of these entries for as long as its test
    // runs.
    static const std::vector<ModuleWrite> all = {
        // Yesterday on the Modules page: Pills' carried rows, one of them edited, a row added to the
        // log and one of its rows removed; the day is saved as the day switch saves it.
        {"SaveModuleRows",
         [] {
             openWithModules();
             App::MainWindowLoaded = false;
             window = new Window_main;
             window->show();
             // The day is set before the page is opened, so that the lists are those of yesterday.
             window->d = daysAgo(1);
             window->SubBar_GoToModules();
             ModulesListBox* pills = window->ModLists.at(0);
             ModulesListBox* log = window->ModLists.at(1);
             // Column 2 is the second field, Dose; the fields start at column 1, as the time set
             // in the log below shows.
             pills->ContentList->SetCell(0, 2, QStringLiteral("400 mg, from now on"));
             log->AppendRow(log->ContentList->ListCount() - 1);
             log->ContentList->SetCell(log->ContentList->ListCount() - 2, 1, QStringLiteral("23:00"));
             log->RemoveRow(0);
         },
         [] { return window->Save(false); }},
        {"RemoveModule",
         [] {
             openWithModules();
             module = new ModData;
             // The ID is fixed, not looked up, so it depends on the IDs that the modules of
             // makeModuleDiary get.
             module->ID = 1;
             EXPECT_TRUE(module->Load(true).value());
         },
         [] { return module->Delete(); }},
    };
    return all;
}

enum class ModuleFault { Kill, FullDisk };

struct ModuleCase
{
    const char* write;
    ModuleFault fault;
};

// Gives names such as "RemoveModule_FullDisk". They serve as test names, for which GoogleTest
// takes only letters, digits and underscores and which must differ within the suite, and as the
// name handed to sample().
std::string moduleCaseName(const ::testing::TestParamInfo<ModuleCase>& info)
{
    return std::string(info.param.write) + (info.param.fault == ModuleFault::Kill ? "_Kill" : "_FullDisk");
}

// GoogleTest finds this by the parameter's namespace, so it must stay beside ModuleCase; without
// it a case is printed as raw bytes.
void PrintTo(const ModuleCase& c, std::ostream* os)
{
    *os << moduleCaseName({c, 0});
}

class ModuleWriteFaultTest : public FaultTest, public ::testing::WithParamInterface<ModuleCase>
{
protected:
    void SetUp() override
    {
        FaultTest::SetUp();
        for (const ModuleWrite& w : writes())
            if (QLatin1String(w.name) == QLatin1String(GetParam().write))
                write = &w;
        ASSERT_TRUE(write);
        // A forked child has only the thread that forked, so a lock held by another thread would
        // stay locked in it.
        ASSERT_EQ(ChildRun::threadCount(), 1);
        makeModuleDiary();
        server = std::make_unique<ChildRun::Server>(WritePaths::supportFolder(), write->setUp, write->write);
        // Taken before the first start, so that whatever a start changes is no part of what each
        // run begins from.
        snapshot();
        QStringList shown;
        ASSERT_TRUE(startAgain(&shown)) << shown.join('\n').toStdString();
        // Read after a start, as the states compared with it in checkAfter are.
        oldState = state(WritePaths::diary());
        oldDays = days(WritePaths::diary());
        reset();
        // The run without a fault yields the new state, and its count of changes and largest file
        // bound the faults that the test samples.
        whole = server->run({});
        ASSERT_TRUE(whole.finished && whole.returned) << whole.failure.toStdString() << "\n"
                                                      << whole.dialogs.join('\n').toStdString();
        ASSERT_TRUE(startAgain(&shown)) << shown.join('\n').toStdString();
        newState = state(WritePaths::diary());
        // With equal states, checkAfter could not tell a write that was done from one that was
        // not.
        ASSERT_NE(oldState, newState) << "the write changed nothing";
    }
    void TearDown() override
    {
        server.reset();
        FaultTest::TearDown();
    }

    // Its ASSERT returns from this method only, so the loops in the test ask HasFailure()
    // afterwards.
    void checkAfter(const ChildRun::Outcome& outcome)
    {
        if (QFileInfo::exists(WritePaths::backup())) {
            EXPECT_EQ(integrity(WritePaths::backup()), "ok") << "the backup copy";
        }
        // Read before the next start, which may itself write a backup.
        const QString backedUp = state(WritePaths::backup());
        QStringList shown;
        ASSERT_TRUE(startAgain(&shown)) << "the next start: " << shown.join('\n').toStdString();
        EXPECT_EQ(integrity(WritePaths::diary()), "ok");
        const QString now = state(WritePaths::diary());
        EXPECT_TRUE(now == oldState || now == newState) << "neither the old nor the new state";
        // While the diary still holds the old state, the backup's content does not matter; once it
        // holds anything else, the backup must hold the old state.
        EXPECT_TRUE(now == oldState || backedUp == oldState) << "the diary as it was is lost";
        EXPECT_EQ(days(WritePaths::diary()), oldDays);
        if (outcome.finished && outcome.returned) {
            EXPECT_EQ(now, newState) << "a failed write was reported as done";
        }
        // A full disk that leaves the old state must have shown a dialog, even when the write
        // returned false.
        if (outcome.finished && now != newState) {
            EXPECT_FALSE(outcome.dialogs.isEmpty()) << "the user was not told";
        }
    }

    const ModuleWrite* write = nullptr;
    std::unique_ptr<ChildRun::Server> server;
    ChildRun::Outcome whole;
    QString oldState;
    QString newState;
    int oldDays = 0;
};

TEST_P(ModuleWriteFaultTest, NextStartFindsTheOldOrTheNewState)
{
    const QString name = QString::fromLatin1(moduleCaseName({GetParam(), 0}).c_str());
    if (GetParam().fault == ModuleFault::Kill) {
        ASSERT_GT(whole.changes, 0);
        for (const qint64 point : sample(name, 1, whole.changes, 16)) {
            reset();
            // The first value is the change to be killed before, counted from 1, and the second
            // the file size limit; -1 sets no limit, as 0 below sets no kill.
            const ChildRun::Outcome outcome = server->run({int(point), -1});
            SCOPED_TRACE(QStringLiteral("killed before %1 of %2: %3")
                             .arg(point)
                             .arg(whole.changes)
                             .arg(outcome.killedBefore)
                             .toStdString());
            // A child that was not killed never reached the chosen change, so the point would
            // prove nothing.
            ASSERT_TRUE(outcome.killed) << outcome.failure.toStdString();
            checkAfter(outcome);
            if (HasFailure())
                break;
        }
    } else {
        // The sample's range starts at 0, a limit under which no file can grow at all.
        for (const qint64 limit : sample(name, 0, whole.largestFile, 8)) {
            reset();
            const ChildRun::Outcome outcome = server->run({0, limit});
            SCOPED_TRACE(QStringLiteral("files limited to %1 bytes; shown: %2")
                             .arg(limit)
                             .arg(outcome.dialogs.join(QStringLiteral(" / ")))
                             .toStdString());
            // Running out of space must not end the child early: the write has to return, whatever
            // its result.
            ASSERT_TRUE(outcome.finished) << outcome.failure.toStdString();
            checkAfter(outcome);
            if (HasFailure())
                break;
        }
    }
}

// The names must match those in writes(), or SetUp stops at its check of the pointer.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleWriteFaultTest,
                         ::testing::Values(ModuleCase{"SaveModuleRows", ModuleFault::Kill}, ModuleCase{"SaveModuleRows", ModuleFault::FullDisk},
                                           ModuleCase{"RemoveModule", ModuleFault::Kill}, ModuleCase{"RemoveModule", ModuleFault::FullDisk}),
                         moduleCaseName);

} // namespace
