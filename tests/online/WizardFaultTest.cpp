// What the wizard does when the service refuses, fails, drops, cuts off or garbles a call, or
// the user stops the sync: at each step of a download the diary stays byte for byte as it was.
#include "LockWaits.h"
#include "OnlineFixture.h"
#include "ProcessMemory.h"
#include "ScopedTmpfs.h"

#include "ReadFault.h"
#include "RealBoxes.h"
#include "WaitFor.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "online/HttpAPICaller.h"
#include "online/SyncBackupFolder.h"
#include "online/SyncExecution.h"
#include "online/UploadReplyReader.h"
#include "online/Window_sync.h"
#include "platform/CurlLibrary.h"
#include "platform/HttpLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <iostream>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace {

const QStringList kDownloadSteps = {"download_plan",   "download_setting", "download_goals", "download_template",
                                    "download_define", "download_item",    "download_data"};

class WizardFaultTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        // The account holds the diary; the diary then changes a little, so that a download would
        // change it back.
        uploadDiary(40);
        if (HasFatalFailure())
            return;
        MerDatabase* db = GlobalFunctions::db.get();
        ASSERT_TRUE(db->Connect());
        ASSERT_TRUE(db->SQLExecute("DELETE FROM Merdate WHERE DatMerrowin > '2024-03-20'"));
        ASSERT_TRUE(db->Commit());
        db->Close();
        service->ClearCalls();
        dialogs.shown.clear();
    }

    struct Outcome
    {
        bool finished = false; // the finished page
        QStringList calls;
        QStringList messages;
        bool unchanged = false; // the diary byte for byte as before the download
    };

    // A download from the options page; `during` runs once the run has started.
    Outcome download(const std::function<void(Window_sync*)>& during = {})
    {
        Outcome o;
        Window_sync* wizard = openWizard();
        if (!login(wizard, kUser, kPassword) || wizard->WizStep != 2) {
            delete wizard;
            return o;
        }
        service->ClearCalls();
        dialogs.shown.clear();
        const QByteArray before = bytes(diary());
        const int kept = QDir(SyncBackupFolder::Path()).entryList(QDir::Files).size();
        choose(wizard, 1);
        if (during)
            during(wizard);
        waitForEnd(wizard);
        o.finished = wizard->isVisible() && wizard->WizStep == 9;
        o.calls = service->CallFunctions();
        for (const Dialogs::Shown& s : dialogs.shown)
            o.messages << s.message;
        o.unchanged = bytes(diary()) == before;
        if (!o.finished) {
            EXPECT_FALSE(wizard->isVisible());
            EXPECT_EQ(QDir(SyncBackupFolder::Path()).entryList(QDir::Files).size(), kept)
                << "a failed download was kept";
        }
        delete wizard;
        EXPECT_FALSE(QFileInfo::exists(GlobalFunctions::db->GetSyncDBFile())) << "the working copy is left";
        return o;
    }

    // The calls of a download up to and including `step`.
    static QStringList callsUpTo(const QString& step, int times = 1)
    {
        QStringList calls = kDownloadSteps.mid(0, kDownloadSteps.indexOf(step));
        for (int i = 0; i < times; ++i)
            calls << step;
        return calls;
    }
};

TEST_F(WizardFaultTest, ARefusedGarbledOrIncompleteReplyEndsTheDownloadWithTheDiaryUnchanged)
{
    using Fault = StandInService::Fault;
    for (const Fault fault : {Fault::Refuse, Fault::Garble, Fault::WrongFunction, Fault::NoType}) {
        for (const QString& step : kDownloadSteps) {
            SCOPED_TRACE(QStringLiteral("fault %1 at %2").arg(int(fault)).arg(step).toStdString());
            service->SetFault(step, {fault});
            const Outcome o = download();
            EXPECT_FALSE(o.finished);
            EXPECT_TRUE(o.unchanged);
            EXPECT_EQ(o.calls, callsUpTo(step));
            EXPECT_EQ(o.messages.size(), 1) << o.messages.join(" / ").toStdString();
            service->ClearFaults();
        }
    }
}

namespace {

// Another program writing to a diary file (the sqlite3 tool's BEGIN IMMEDIATE): others may read
// it, but no other connection writes to it until the object ends.
class WritingDiary
{
public:
    explicit WritingDiary(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK ||
            sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~WritingDiary()
    {
        if (!m_db)
            return;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    WritingDiary(const WritingDiary&) = delete;
    WritingDiary& operator=(const WritingDiary&) = delete;
    bool writing() const { return m_db != nullptr; }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

// The download's working copy refuses the storing of a downloaded goal, template or day: on a
// full disk, while another program writes to it, or while another program holds it whole. The user
// reads what was not done and why, in plain words with what helps (the database's words only as
// the detail), the download ends and the diary is as it was.
TEST_F(WizardFaultTest, AWriteOfTheWorkingCopyRefusedForAKnownCauseIsToldInPlainWords)
{
    const QString folder = QFileInfo(GlobalFunctions::db->GetSyncDBFile()).absolutePath();
    const qint64 size = QFileInfo(diary()).size();
    enum class Refusal { Full, Writing, Held };
    const struct
    {
        const char* step;
        const char* notSaved;
        bool withoutCriteria = false; // the account's template has none: the template's own row is the first write
    } steps[] = {{"download_goals", "Your change was not saved"},
                 {"download_template", "The template was not saved"},
                 {"download_data", "Your change was not saved"},
                 {"download_template", "The template was not saved", true}};
    int fullRows = 0;
    for (const auto& step : steps) {
        if (step.withoutCriteria) {
            MerDatabase* db = GlobalFunctions::db.get();
            ASSERT_TRUE(db->Connect());
            ASSERT_TRUE(db->SQLExecute("DELETE FROM templateitem"));
            ASSERT_TRUE(db->Commit());
            db->Close();
            Window_sync* wizard = openWizard();
            ASSERT_TRUE(login(wizard, kUser, kPassword));
            choose(wizard, 2);
            ASSERT_TRUE(waitForEnd(wizard));
            ASSERT_EQ(wizard->WizStep, 9);
            delete wizard;
            dialogs.shown.clear();
        }
        for (const Refusal refusal : {Refusal::Full, Refusal::Writing, Refusal::Held}) {
            SCOPED_TRACE(std::string(step.step) + (step.withoutCriteria ? " without criteria" : "") +
                         (refusal == Refusal::Full      ? ", full disk"
                          : refusal == Refusal::Writing ? ", another program writing"
                                                        : ", held"));
            std::optional<ScopedTmpfs> disk;
            if (refusal == Refusal::Full) {
                QDir(folder).removeRecursively();
                disk.emplace(folder, (4 * size + (1 << 20)) / 4096 * 4096);
                if (!disk->mounted())
                    continue; // a small disk needs the superuser
                ++fullRows;
            }
            const LockWaits waits;
            std::unique_ptr<HeldDiary> held;
            std::unique_ptr<WritingDiary> writing;
            bool refused = false;
            const QMetaObject::Connection at = QObject::connect(
                service.get(), &StandInService::CallReceived, service.get(), [&](const QString& function) {
                    if (function != QLatin1String(step.step) || refused)
                        return;
                    refused = true;
                    const QString file = GlobalFunctions::db->GetSyncDBFile();
                    if (refusal == Refusal::Held) {
                        held = std::make_unique<HeldDiary>(file, 0);
                        EXPECT_TRUE(held->held());
                    } else if (refusal == Refusal::Writing) {
                        writing = std::make_unique<WritingDiary>(file);
                        EXPECT_TRUE(writing->writing());
                    } else {
                        QFile filler(folder + "/filler");
                        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
                        const QByteArray block(4096, '\0');
                        while (filler.write(block) == block.size() && filler.flush()) {
                        }
                    }
                });
            const Outcome o = download();
            QObject::disconnect(at);
            held.reset();
            writing.reset();
            ASSERT_TRUE(refused);
            EXPECT_FALSE(o.finished);
            EXPECT_TRUE(o.unchanged);
            // The file is the download's working copy, not the diary.
            const QString told = refusal == Refusal::Held ? QStringLiteral("The downloaded diary could not be opened")
                                                          : QLatin1String(step.notSaved);
            const QString why = refusal == Refusal::Full
                                    ? QStringLiteral(" because the disk that holds the downloaded diary is full.")
                                    : QStringLiteral(" because another program is using the downloaded diary.");
            EXPECT_EQ(o.messages, QStringList(told + why)) << o.messages.join(" / ").toStdString();
            for (const QString& message : o.messages)
                for (const char* raw : {"database or disk is full", "database is locked", "INSERT"})
                    EXPECT_FALSE(message.contains(QLatin1String(raw))) << message.toStdString();
        }
    }
    // Without the superuser only the rows of another program's write and hold ran.
    if (fullRows == 0)
        std::cout << "[ NOTE     ] the full-disk rows need the superuser\n";
}

TEST_F(WizardFaultTest, TheThirdFailureInARowEndsTheDownloadWithTheConnectionMessage)
{
    // Failing for good: each of the three tries arrives once, also when the service hung up
    // before answering.
    using Fault = StandInService::Fault;
    const struct
    {
        StandInService::FaultSpec spec;
        const char* error;
    } faults[] = {{{Fault::Status, -1, 500}, "(Error 500)"},
                  {{Fault::Drop, -1}, "(Error 2)"},
                  {{Fault::CutOff, -1}, "(Error 2)"}};
    for (const auto& f : faults) {
        for (const QString& step : kDownloadSteps) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(f.error).arg(step).toStdString());
            service->SetFault(step, f.spec);
            const Outcome o = download();
            EXPECT_FALSE(o.finished);
            EXPECT_TRUE(o.unchanged);
            EXPECT_EQ(o.calls.mid(0, kDownloadSteps.indexOf(step) + 1), callsUpTo(step));
            EXPECT_EQ(o.calls.count(step), 3);
            EXPECT_EQ(o.calls.size(), kDownloadSteps.indexOf(step) + o.calls.count(step));
            EXPECT_EQ(o.messages, QStringList("The connection to the server is not currently active. Please wait a "
                                              "short while and try again. " +
                                              QString::fromLatin1(f.error)));
            service->ClearFaults();
        }
    }
}

TEST_F(WizardFaultTest, TwoFailuresAreRetriedAndTheDownloadGoesOn)
{
    service->SetFault("download_goals", {StandInService::Fault::Status, 2, 503});
    service->SetFault("download_data", {StandInService::Fault::CutOff, 1});
    const Outcome o = download();
    EXPECT_TRUE(o.finished) << o.messages.join(" / ").toStdString();
    EXPECT_TRUE(o.messages.isEmpty());
    EXPECT_EQ(o.calls.count("download_goals"), 3);
    EXPECT_EQ(o.calls.count("download_data"), 2);
    EXPECT_FALSE(o.unchanged);
}

// Without the network library nothing is sent and no second try would help: the first failure
// ends the download, with the box that says what to install, and the diary stays as it was.
TEST_F(WizardFaultTest, WithoutTheNetworkLibraryTheDownloadEndsAtTheFirstTry)
{
    Window_sync* wizard = openWizard();
    const auto gone = qScopeGuard([wizard] { delete wizard; });
    ASSERT_TRUE(login(wizard, kUser, kPassword));
    ASSERT_EQ(wizard->WizStep, 2);
    const QByteArray before = bytes(diary());
    const auto restore = qScopeGuard([] { CurlLibrary::setLibraryFileForTest(QString()); });
    CurlLibrary::setLibraryFileForTest("libcurl-missing.so.4");
    const QString why = CurlLibrary::NotStartedText();
    service->ClearCalls();
    dialogs.shown.clear();
    choose(wizard, 1);
    EXPECT_TRUE(waitForEnd(wizard));
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->RetryTimes, 1);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "Merrowin could not connect to the server.");
    EXPECT_EQ(dialogs.last().explanation, why);
    EXPECT_TRUE(service->CallFunctions().isEmpty());
    EXPECT_EQ(bytes(diary()), before);
}

TEST_F(WizardFaultTest, AReplyWithoutEndTooDeepOrWithADayOrRatingOutOfRangeEndsTheDownloadAtOnce)
{
    using Fault = StandInService::Fault;
    // Reaching the bound matters here, not its size.
    qint64& limit = HttpLimits::Table[int(HttpLimits::Call::ServiceDownload)].maxBody;
    const auto restore = qScopeGuard([&limit, bound = limit] { limit = bound; });
    limit = 1024 * 1024;

    StandInService::FaultSpec deep{Fault::Raw, -1};
    deep.body = "<response><function>download_item</function><type>S</type><data><item>" +
                QByteArray("<a>").repeated(400000) + QByteArray("</a>").repeated(400000) + "</item></data></response>";
    StandInService::FaultSpec impossible{Fault::Raw, -1};
    impossible.body = "<response><function>download_data</function><type>S</type><data><item><key>0</key><value>"
                      "<item><key>data_date</key><value>2024-03-01</value></item>"
                      "<item><key>data_mood</key><value>2147483647</value></item></value></item></data></response>";
    StandInService::FaultSpec rating{Fault::Raw, -1};
    rating.body = "<response><function>download_item</function><type>S</type><data><item><key>0</key><value>"
                  "<item><key>item_date</key><value>2024-03-01</value></item>"
                  "<item><key>item_id</key><value>1</value></item>"
                  "<item><key>item_value</key><value>99</value></item>"
                  "<item><key>item_checked</key><value>t</value></item></value></item></data></response>";
    const struct
    {
        const char* step;
        StandInService::FaultSpec spec;
        const char* message;
    } cases[] = {
        {"download_data", {Fault::Endless, -1}, "Failed to parse data returned by the server."},
        {"download_item", deep, "Failed to parse data returned by the server."},
        {"download_data", impossible,
         "The server sent a day that the diary cannot hold (mood 2147483647 on 2024-03-01). The download was "
         "stopped and your diary was left as it was."},
        {"download_item", rating,
         "The server sent an item that the diary cannot hold (rating 99 on 2024-03-01). The download was stopped "
         "and your diary was left as it was."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        service->SetFault(c.step, c.spec);
        const Outcome o = download();
        EXPECT_FALSE(o.finished);
        EXPECT_TRUE(o.unchanged);
        EXPECT_EQ(o.calls, callsUpTo(c.step)); // refused, not asked for again
        EXPECT_EQ(o.messages, QStringList(c.message));
        service->ClearFaults();
    }
}

TEST_F(WizardFaultTest, AReplyPastItsLimitIsCutOffBeforeItsMessageShows)
{
    // The days come without end. The message is held open until the stand-in sees the connection
    // closed, or until it has sent far more than the limit.
    qint64& limit = HttpLimits::Table[int(HttpLimits::Call::ServiceDownload)].maxBody;
    const auto restore = qScopeGuard([&limit, bound = limit] { limit = bound; });
    limit = 1024 * 1024;
    constexpr qint64 kFarPast = 128 * 1024 * 1024;
    service->SetFault("download_data", {StandInService::Fault::Endless, -1});
    bool closed = false;
    qint64 sent = 0;
    dialogs.add(QVariant::fromValue(Dialogs::Answerer::WhileOpen([&] {
        WaitFor::stateInOwnLoop([&] { return service->OpenStreams() == 0 || service->StreamedBytes() > kFarPast; });
        closed = service->OpenStreams() == 0;
        sent = service->StreamedBytes();
        return QVariant();
    })));
    const Outcome o = download();
    EXPECT_EQ(o.messages, QStringList("Failed to parse data returned by the server."));
    EXPECT_TRUE(closed);
    // No more than the socket buffers on both sides hold may pass the limit.
    EXPECT_LT(sent, limit + 16 * 1024 * 1024);
    EXPECT_TRUE(o.unchanged);
}

TEST_F(WizardFaultTest, BytesThatComeOneByOneCannotHoldACallPastItsTime)
{
    // Each reply comes one byte a second: the time of a call is up all the same, for the login
    // by its time and for the largest download, which is asked for three times, by the speed rule.
    int& small = HttpLimits::Table[int(HttpLimits::Call::ServicePost)].timeMs;
    const int window = HttpLimits::SpeedWindowMs;
    const auto restore = qScopeGuard([&small, time = small, window] {
        small = time;
        HttpLimits::SpeedWindowMs = window;
    });
    small = 2000;
    HttpLimits::SpeedWindowMs = 3000;
    const QString timedOut = "The connection to the server is not currently active. Please wait a short while and "
                             "try again. (Error 4)";

    service->SetFault("login", {StandInService::Fault::Trickle});
    Window_sync* wizard = openWizard();
    ASSERT_TRUE(login(wizard, kUser, kPassword)) << "the login still waits";
    EXPECT_EQ(wizard->WizStep, 1);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, timedOut);
    EXPECT_EQ(service->CallFunctions(), QStringList("login"));
    delete wizard;

    service->SetFault("download_data", {StandInService::Fault::Trickle, -1});
    const Outcome o = download();
    EXPECT_FALSE(o.finished);
    EXPECT_TRUE(o.unchanged);
    EXPECT_EQ(o.calls.count("download_data"), 3);
    EXPECT_EQ(o.messages, QStringList(timedOut));
}

TEST_F(WizardFaultTest, OnlyTheDownloadOfTheDaysMayBeLarge)
{
    // Each reply grown to 6 MB by an element that no reader reads: more than any reply but those
    // of the days and their items holds.
    constexpr qint64 kPadding = 6 * 1024 * 1024;
    for (const QString& step : kDownloadSteps) {
        SCOPED_TRACE(step.toStdString());
        service->SetFault(step, {StandInService::Fault::Padded, -1, 500, 0, {}, kPadding});
        const Outcome o = download();
        if (step == "download_data" || step == "download_item") {
            EXPECT_TRUE(o.finished) << o.messages.join(" / ").toStdString();
            EXPECT_EQ(o.calls, kDownloadSteps);
        } else {
            EXPECT_FALSE(o.finished);
            EXPECT_TRUE(o.unchanged);
            EXPECT_EQ(o.calls, callsUpTo(step)); // refused, not asked for again
            EXPECT_EQ(o.messages, QStringList("Failed to parse data returned by the server."));
        }
        service->ClearFaults();
    }

    // A login so large is refused, and the page lets the user try again.
    service->SetFault("login", {StandInService::Fault::Padded, 1, 500, 0, {}, kPadding});
    Window_sync* wizard = openWizard();
    ASSERT_TRUE(login(wizard, kUser, kPassword));
    EXPECT_EQ(wizard->WizStep, 1);
    EXPECT_EQ(dialogs.last().message, "Failed to parse data returned by the server.");
    ASSERT_TRUE(login(wizard, kUser, kPassword));
    EXPECT_EQ(wizard->WizStep, 2);
    delete wizard;
}

TEST_F(WizardFaultTest, TheMemoryOfARefusedReplyIsGivenBackBeforeItsMessageShows)
{
    // The days without end, refused at their own limit, the largest there is; the message is held
    // open until the stand-in sees the connection closed, or has sent as much again.
    const auto resident = ProcessMemory::Resident;
    const qint64 limit = HttpAPICaller::ReplyLimit("download_data");
    service->SetFault("download_data", {StandInService::Fault::Endless, -1});
    qint64 before = -1;
    qint64 shown = -1;
    dialogs.add(QVariant::fromValue(Dialogs::Answerer::WhileOpen([&] {
        shown = resident();
        WaitFor::stateInOwnLoop(
            [this, limit] { return service->OpenStreams() == 0 || service->StreamedBytes() > 2 * limit; });
        return QVariant();
    })));
    const Outcome o = download([&](Window_sync*) {
        before = resident();
        ProcessMemory::ResetPeak();
    });
    const qint64 peak = ProcessMemory::PeakResident();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 after = resident();
    EXPECT_EQ(o.messages, QStringList("Failed to parse data returned by the server."));
    ASSERT_GT(before, 0);
    // Far less than the limit stays: what the download's other steps and the message took. What
    // the network thread read must not stay at the top of that thread's heap, where no trim reaches.
    const qint64 margin = limit / 16;
    EXPECT_LT(shown - before, margin) << "bytes held while the message shows";
    EXPECT_LT(after - before, margin) << "bytes held after it";
    // While it came, the reply held little more than its limit.
    EXPECT_LT(peak - before, limit + 64 * 1024 * 1024);
}

TEST_F(WizardFaultTest, AHugeRefusalIsShownCutAndTheWindowStaysLive)
{
    // The items refused in 16 MB of the service's words, in lines; the real message box.
    const QByteArray words = "Items are being moved.\nTry tomorrow. " + QByteArray(16 * 1024 * 1024, 'z');
    service->SetFault("download_item", {StandInService::Fault::Refuse, -1, 500, 0, words});
    std::optional<RealBoxes> boxes;
    const Outcome o = download([&](Window_sync*) { boxes.emplace(); });
    const qint64 stall = boxes->longestStallMs();
    const QStringList shown = boxes->texts;
    boxes.reset();
    EXPECT_FALSE(o.finished);
    EXPECT_TRUE(o.unchanged);
    EXPECT_EQ(o.calls, callsUpTo("download_item"));
    // (A failure shows the start of what was shown, not megabytes of it.)
    const QString box = shown.join("\n--\n");
    EXPECT_TRUE(box == "An internal error has occurred. Failed to get data of items. Items are being moved. Try "
                       "tomorrow. " +
                           QString(263, u'z') + "...")
        << box.left(600).toStdString();
    // Far below the minute that a box holding the whole text takes to lay out.
    EXPECT_LT(stall, 3000);
    const QString logged = log.join('\n');
    EXPECT_TRUE(logged.contains(QString::number(words.size()) + " characters")) << logged.left(2000).toStdString();
    EXPECT_FALSE(logged.contains(QString(400, u'z')));
}

TEST_F(WizardFaultTest, StoppingAtAnyStepSendsNothingMoreAndLeavesTheDiary)
{
    for (const QString& step : kDownloadSteps) {
        SCOPED_TRACE(step.toStdString());
        service->SetFault(step, {StandInService::Fault::Hold});
        const Outcome o = download([this](Window_sync* wizard) {
            ASSERT_TRUE(QTest::qWaitFor([this] { return service->HeldCount() == 1; }, 20000));
            // The working copy is the user's own, in the support folder.
            EXPECT_EQ(mode(GlobalFunctions::db->GetSyncDBFile()), 0600);
            EXPECT_TRUE(GlobalFunctions::db->GetSyncDBFile().startsWith(supportPath() + "/"));
            dialogs.add(QStringLiteral("Cancel"));
            QTest::mouseClick(wizard->BtnCancel, Qt::LeftButton);
            EXPECT_FALSE(wizard->isVisible());
            // The reply that arrives now is never read.
            service->Release();
            QTest::qWait(0);
        });
        EXPECT_FALSE(o.finished);
        EXPECT_TRUE(o.unchanged);
        EXPECT_EQ(o.calls, callsUpTo(step));
        EXPECT_EQ(o.messages, QStringList("Do you want to stop synchronizing your data?"));
        service->ClearFaults();
    }
}

TEST_F(WizardFaultTest, ContinuingAtTheQuestionLetsTheSyncRunOn)
{
    service->SetFault("download_item", {StandInService::Fault::Hold});
    const Outcome o = download([this](Window_sync* wizard) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return service->HeldCount() == 1; }, 20000));
        dialogs.add(QStringLiteral("Continue"));
        QTest::mouseClick(wizard->BtnCancel, Qt::LeftButton);
        EXPECT_TRUE(wizard->isVisible());
        service->Release();
    });
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.calls, kDownloadSteps);
}

TEST_F(WizardFaultTest, ARefusedUploadStepIsLoggedAndTheAccountKeepsItsData)
{
    const QByteArray days = service->Document(kUser, 0);
    service->SetFault("upload_synch_data", {StandInService::Fault::Refuse, -1});
    Window_sync* wizard = openWizard();
    ASSERT_TRUE(login(wizard, kUser, kPassword));
    service->ClearCalls();
    choose(wizard, 2);
    ASSERT_TRUE(waitForEnd(wizard));
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(service->CallFunctions(), QStringList("upload_synch_data"));
    EXPECT_EQ(dialogs.last().message,
              "Couldn't continue to sync your data (Failed to call upload_synch_data). The service refused this call.\n"
              "It's probably an occasional issue in the server. If you often have the problem, contact us to help.");
    const QString logged = QString::fromUtf8(bytes(UploadReplyReader::ErrorLogFile()));
    EXPECT_TRUE(logged.startsWith("Function: upload_synch_data\n")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("\nError: The service refused this call.\n"));
    EXPECT_FALSE(logged.contains(service->Calls().first().fields.value("data").left(40)));
    EXPECT_EQ(service->Document(kUser, 0), days);
    delete wizard;
}

// An upload whose days, saved templates, or the criteria of one, cannot be read: they are never
// sent as none. One box says in plain words what could not be read (the database's words only as
// its detail), the upload ends and the account keeps what it had.
TEST_F(WizardFaultTest, AnUploadWhoseTablesCannotBeReadSaysSoOnceAndEnds)
{
    const QByteArray days = service->Document(kUser, 0);
    const QByteArray templates = service->Document(kUser, 6);
    ASSERT_FALSE(templates.isEmpty());
    const struct
    {
        const char* table;
        const char* column;
        const char* notDone;
        const char* place;
    } reads[] = {
        {"template", "template_order", "Your templates could not be read.", "(MerDatabase.ExportTemplatesAsXML)"},
        {"templateitem", "item_query_target", "Your templates could not be read.",
         "(MerDatabase.ExportTemplatesAsXML)"},
        {"Merdate", "TxtNotes", "Your diary could not be read.", "(MerDatabase.ExportTableAsXML)"}};
    for (const auto& read : reads) {
        SCOPED_TRACE(read.table);
        Window_sync* wizard = openWizard();
        const auto gone = qScopeGuard([wizard] { delete wizard; });
        ASSERT_TRUE(login(wizard, kUser, kPassword));
        service->ClearCalls();
        dialogs.shown.clear();
        {
            const ReadFault fault(QLatin1String(read.table), QLatin1String(read.column));
            choose(wizard, 2);
            ASSERT_TRUE(waitForEnd(wizard, 20000));
            EXPECT_TRUE(fault.happened());
        }
        EXPECT_FALSE(wizard->isVisible());
        ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.last().message.toStdString();
        EXPECT_EQ(dialogs.shown.at(0).message, QLatin1String(read.notDone));
        EXPECT_TRUE(dialogs.shown.at(0).explanation.startsWith(
            "Merrowin could not tell why. Try again; if it happens again, restart Merrowin.\n\n"))
            << dialogs.shown.at(0).explanation.toStdString();
        EXPECT_TRUE(dialogs.shown.at(0).explanation.contains(QLatin1String(read.place)))
            << dialogs.shown.at(0).explanation.toStdString();
        EXPECT_FALSE(service->CallFunctions().contains("start_updating"));
        EXPECT_EQ(service->Document(kUser, 0), days);
        EXPECT_EQ(service->Document(kUser, 6), templates);
    }
}

TEST_F(WizardFaultTest, AnUploadStepIsSentAgainWithItsDocumentMadeAnew)
{
    service->SetFault("upload_synch_data", {StandInService::Fault::Status, 1, 500});
    Window_sync* wizard = openWizard();
    ASSERT_TRUE(login(wizard, kUser, kPassword));
    service->ClearCalls();
    choose(wizard, 2);
    ASSERT_TRUE(waitForEnd(wizard));
    EXPECT_EQ(wizard->WizStep, 9);
    const QList<StandInService::Call> calls = service->Calls();
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls.at(0).fields.value("type"), "4");
    EXPECT_EQ(calls.at(1).fields.value("type"), "4");
    EXPECT_EQ(calls.at(1).fields.value("data"), calls.at(0).fields.value("data"));
    EXPECT_EQ(calls.last().function, "start_updating");
    EXPECT_FALSE(calls.last().fields.contains("data"));
    EXPECT_TRUE(wizard->ReportData.isEmpty());
    delete wizard;
}

} // namespace
