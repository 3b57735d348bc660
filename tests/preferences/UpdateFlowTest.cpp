#include "ProcessMemory.h"
#include "UpdateFixture.h"
#include "UpdateServerStandIn.h"
#include "app/MenuBar_main.h"
#include "platform/CurlLibrary.h"
#include "platform/HttpLimits.h"
#include "preferences/Window_download.h"
#include "preferences/Window_install.h"
#include "preferences/Window_update.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// The update server stand-in on a thread of its own: what it sends is made and encrypted there,
// as on a real server, and comes as fast as the connection takes it.
class StandInOnThread
{
public:
    // The context object is what calls are queued to. It has to live on the new thread before
    // run() is used, since a blocking queued call to an object of the calling thread would
    // deadlock. The server is created inside run() so that it and its sockets belong to that
    // thread.
    StandInOnThread() : m_context(new QObject)
    {
        m_thread.start();
        m_context->moveToThread(&m_thread);
        run([this] {
            m_server = new UpdateServerStandIn;
            m_listening = m_server->listen();
        });
    }
    // The server is deleted on the thread it lives on. The thread must have ended before m_thread
    // is destroyed, because Qt aborts the program when a running QThread goes away.
    ~StandInOnThread()
    {
        run([this] { delete m_server; });
        m_context->deleteLater();
        m_thread.quit();
        m_thread.wait();
    }
    bool listening() const { return m_listening; }
    // Runs `work` with the stand-in on its thread, and waits for it.
    void run(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
    }
    void with(const std::function<void(UpdateServerStandIn&)>& work)
    {
        run([this, &work] { work(*m_server); });
    }
    // Copies a member while on the server's thread, so the test never reads it while the server is
    // changing it.
    template <typename T> T read(T UpdateServerStandIn::*member)
    {
        T value{};
        run([&] { value = m_server->*member; });
        return value;
    }

private:
    QThread m_thread;
    QObject* m_context;
    UpdateServerStandIn* m_server = nullptr;
    bool m_listening = false;
};

using ProcessMemory::PeakResident;
using ProcessMemory::ResetPeak;
using ProcessMemory::Resident;

// The whole update against a stand-in update server over HTTPS on this machine, whose test
// certificate only this test program trusts.
class UpdateFlowTest : public UpdateFixture
{
protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        UpdateServerStandIn::TrustCertificate();
        server = std::make_unique<UpdateServerStandIn>();
        ASSERT_TRUE(server->listen());
        write(support("UpdateServer"), server->baseAddress().toUtf8()); // the update server setting
        QDir(home()).mkpath("Downloads");
        install = home() + "/opt/merrowin";
        makeInstall(install, "old");
        makeInstall(home() + "/build/new", "new");
        newPackage = package(home() + "/build/new");
        server->publish("99.0.0", newPackage, {"Faster reports.", "Fixes for the charts."});
        // Makes the installer take the copy under home() for the running program, so that the
        // tests replace that one and not the build tree. It captures the fixture, which is why
        // TearDown sets it back.
        Window_install::RunningProgram = [this] { return install + "/bin/Merrowin"; };
    }
    void TearDown() override
    {
        // The windows go before the server and the base fixture, so that none of them outlives the
        // state it was opened with. Windows that were never opened are null, which delete accepts.
        for (QWidget* w :
             {static_cast<QWidget*>(Window_update::existing()), static_cast<QWidget*>(Window_download::existing()),
              static_cast<QWidget*>(Window_install::existing())})
            delete w;
        Window_install::RunningProgram = [] { return QCoreApplication::applicationFilePath(); };
        server.reset();
        UpdateFixture::TearDown();
    }
    static void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }
    QString downloaded() const { return home() + "/Downloads/Merrowin_99.0.0.tar.gz"; }
    QStringList inDownloads() const { return QDir(home() + "/Downloads").entryList(QDir::Files | QDir::Hidden); }
    // The Help menu's check, then "Download Now"; true when the download window has closed.
    bool checkAndDownload()
    {
        // A true result means only that the download window has closed, which happens after a
        // failure too; callers look at the messages or the installer to learn which it was.
        // Without a visible offer it returns false at once.
        EXPECT_TRUE(App::_HelpCheckForUpdate_Action());
        Window_update* offer = Window_update::existing();
        if (!offer || !offer->isVisible())
            return false;
        click(offer->PushButton2);
        return QTest::qWaitFor([] { return !Window_download::existing(); }, 20000);
    }

    std::unique_ptr<UpdateServerStandIn> server;
    QString install;
    QByteArray newPackage;
};

TEST_F(UpdateFlowTest, TheNewVersionIsOfferedDownloadedCheckedInstalledAndStarted)
{
    ProgramLauncher::setStarter(nullptr); // the new copy really starts
    ASSERT_TRUE(App::_HelpCheckForUpdate_Action());
    Window_update* offer = Window_update::existing();
    ASSERT_TRUE(offer && offer->isVisible());
    EXPECT_EQ(offer->windowTitle(), "Software Update");
    EXPECT_EQ(offer->SttNewInfo->text(),
              "Merrowin 99.0.0 is a free update (you currently have " + App::ShortVersion() + ").");
    EXPECT_EQ(offer->EdfDesc->toPlainText(), "Faster reports.\nFixes for the charts.\n");
    // A check that got its answer notes the day, which keeps the automatic check from asking again
    // today.
    EXPECT_EQ(read(support("LastCheckTime")), Clock::Now().SQLDate().toUtf8());

    click(offer->PushButton2); // "Download Now"
    EXPECT_TRUE(UpdateShared::IsDownloadNew);
    ASSERT_TRUE(Window_download::existing());
    EXPECT_TRUE(
        QTest::qWaitFor([] { return Window_install::existing() && Window_install::existing()->isVisible(); }, 20000));
    EXPECT_FALSE(UpdateShared::IsDownloadNew);
    EXPECT_EQ(read(downloaded()), newPackage);
    // Hidden files are listed too, so a temporary file left over from the download would show
    // here.
    EXPECT_EQ(inDownloads(), QStringList{"Merrowin_99.0.0.tar.gz"});
    EXPECT_FALSE(QFile::exists(supportPath() + "/WritingInto")); // the download folder's note is given up
    // The exact list also shows that neither the update list nor the package was asked for twice.
    EXPECT_EQ(server->requests, QStringList({"/software/update_mac.txt", "/software/Merrowin_99.0.0.tar.gz"}));

    Window_install* installer = Window_install::existing();
    EXPECT_EQ(installer->windowTitle(), "Updating Merrowin");
    EXPECT_EQ(installer->StaticText1->text(), "Ready to install!");
    click(installer->PbnInstall);
    EXPECT_FALSE(installer->isVisible()); // its close ends the old program
    EXPECT_EQ(copyIn(install), "new");
    // The package's bin/Merrowin is a script that echoes its copy's name into this file; the line
    // end comes from echo.
    EXPECT_TRUE(QTest::qWaitFor([this] { return read(started()) == "new\n"; }, 20000)); // the new copy runs
    EXPECT_TRUE(read(support("UpdateLog.txt")).contains("Installed"));
    // Nothing used during the exchange, such as a backup of the old copy, may remain beside the
    // install folder.
    EXPECT_EQ(beside(install), QStringList{"merrowin"});
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.last().message.toStdString();
}

TEST_F(UpdateFlowTest, TheStartUpCheckOffersItOnceAndSkipIsRemembered)
{
    open(); // the main window's check thread runs the automatic check
    ASSERT_TRUE(
        QTest::qWaitFor([] { return Window_update::existing() && Window_update::existing()->isVisible(); }, 20000));
    EXPECT_TRUE(UpdateShared::CheckedOnStartup);
    Window_update* offer = Window_update::existing();
    EXPECT_EQ(offer->SttNewInfo->text(), "Merrowin 99.0.0 is available (you have " + App::ShortVersion() +
                                             ").\nWould you like to download it now?");
    click(offer->PushButton3); // "Skip This Version"
    EXPECT_FALSE(UpdateShared::CheckedOnStartup);
    // A window closed with deleteLater() goes only when its deferred delete is handled. These
    // tests do not return to the main event loop, so the event is sent by hand before existing()
    // is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Window_update::existing());
    EXPECT_EQ(read(support("SkippedVersions")), "99.0.0;");

    // A later automatic check (the daily one is done: the file goes) says so and offers nothing;
    // the Help menu's check still offers it.
    QFile::remove(support("LastCheckTime"));
    log.clear();
    UpdateShared::AutoCheckUpdate();
    EXPECT_TRUE(log.contains("*** Merrowin: 99.0.0 has been skipped ***"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Window_update::existing());
    // The check above wrote LastCheckTime again even though the version was skipped, so the next
    // automatic check must leave the request count as it is.
    const qsizetype asked = server->requests.size();
    UpdateShared::AutoCheckUpdate(); // checked today: not again
    EXPECT_EQ(server->requests.size(), asked);
    App::_HelpCheckForUpdate_Action();
    ASSERT_TRUE(Window_update::existing());
    click(Window_update::existing()->PushButton1); // "Remind Me Later"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Window_update::existing());
}

TEST_F(UpdateFlowTest, EveryFaultEndsWithAMessageAndTheOldCopy)
{
    const QString list = "/software/update_mac.txt";
    const QString address = server->baseAddress() + UpdateServerStandIn::packagePath("99.0.0");
    // The right digest, for the cases whose fault lies elsewhere in the list; with a wrong one
    // they could fail for another reason than the one tested.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(newPackage, QCryptographicHash::Sha256).toHex());
    const struct
    {
        const char* fault;
        std::function<void()> serve;
        const char* message;     // the start of the message shown
        const char* explanation; // the start of its explanation
    } cases[] = {
        {"a package whose digest is not the listed one",
         [&] {
             // 64 zeros have the form of a SHA-256 digest, so the list itself is accepted and the
             // fault comes out only after the download.
             server->setRoute(list, {200, server->updateList("99.0.0", address, QString(64, '0'), {})});
         },
         "The downloaded file is not the new version that the update server lists", ""},
        {"a download cut short",
         [&] {
             server->setRoute(UpdateServerStandIn::packagePath("99.0.0"), {200, newPackage, true});
         },
         "An error (2) occurred while dowloading. Please try again or relaunch and try again.",
         "The download was cut off before it was complete."},
        {"no package",
         [&] {
             server->setRoute(UpdateServerStandIn::packagePath("99.0.0"), {404, "Not Found\n"});
         },
         "An error (404) occurred while dowloading. Please try again or relaunch and try again.", ""},
        {"a version that is no version",
         [&] {
             server->setRoute(list, {200, server->updateList("../../x", address, digest, {})});
         },
         "The update information from the server could not be used.",
         "The version in the update information is not three numbers of at most five digits."},
        {"a package over plain http",
         [&] {
             // Host, port and path stay the same and only the scheme differs, which is enough for
             // the package to count as not being on the update server.
             QString plain = address;
             plain.replace("https:", "http:");
             server->setRoute(list, {200, server->updateList("99.0.0", plain, digest, {})});
         },
         "The update information from the server could not be used.",
         "The package named in the update information is not on the update server."},
        {"an update list without end",
         [&] {
             UpdateServerStandIn::Route endless;
             endless.endless = true;
             server->setRoute(list, endless);
         },
         "The update information from the server could not be used.", "The server sent more than 64 KB"},
        {"no update list",
         [&] {
             server->setRoute(list, {404, "Not Found\n"});
         },
         "The server is not currently available or you aren't connected to the internet.",
         "The update server answered with status 404."},
    };
    for (const auto& c : cases) {
        // Publishing first puts back a good list and package, so each case has just the one fault
        // that serve() then lays over them.
        server->publish("99.0.0", newPackage, {});
        c.serve();
        dialogs.shown.clear();
        // The result is not used: faults in the list end before there is an offer and give false,
        // faults in the package give true.
        checkAndDownload();
        ASSERT_FALSE(dialogs.shown.isEmpty()) << c.fault;
        EXPECT_TRUE(dialogs.last().message.startsWith(c.message))
            << c.fault << ": " << dialogs.last().message.toStdString();
        // An empty explanation in the table means that it is not compared.
        if (*c.explanation) {
            EXPECT_TRUE(dialogs.last().explanation.startsWith(c.explanation))
                << c.fault << ": " << dialogs.last().explanation.toStdString();
        }
        EXPECT_TRUE(inDownloads().isEmpty()) << c.fault << ": " << inDownloads().join(' ').toStdString();
        EXPECT_FALSE(Window_install::existing()) << c.fault;
        EXPECT_FALSE(UpdateShared::IsDownloadNew) << c.fault;
        EXPECT_EQ(copyIn(install), "old") << c.fault;
        // The next case must not find this one's offer. Where the list was at fault there is none,
        // and deleting null does nothing.
        delete Window_update::existing();
    }
}

TEST_F(UpdateFlowTest, TheUsersOwnFileIsNeverReplaced)
{
    write(downloaded(), "my own file");
    ASSERT_TRUE(checkAndDownload());
    // Error 1 stands for a file already there that is not the offered package. Its content must be
    // unchanged, and no second file may lie beside it.
    EXPECT_EQ(dialogs.last().message, "An error (1) occurred while dowloading. Please remove the file \"" +
                                          downloaded() + "\" (if existed), and try again.");
    EXPECT_EQ(read(downloaded()), "my own file");
    EXPECT_EQ(inDownloads(), QStringList{"Merrowin_99.0.0.tar.gz"});

    // This very package, downloaded before, is replaced by the new download.
    write(downloaded(), newPackage);
    // The same name as before, but now the content is the offered package itself, and so replacing
    // it loses nothing of the user's.
    ASSERT_TRUE(checkAndDownload());
    EXPECT_TRUE(Window_install::existing());
    EXPECT_EQ(read(downloaded()), newPackage);
}

TEST_F(UpdateFlowTest, ClosingTheDownloadAsksAndRemovesNothingOfTheUsers)
{
    // 4 << 20 bytes are 4096 K, the total that the progress text is awaited with below. As the
    // second half never comes, the window cannot close by itself while the questions are asked.
    const QByteArray large(4 << 20, 'x'); // a download that lasts:
    server->setRoute(UpdateServerStandIn::packagePath("99.0.0"),
                     {200, large, false, true}); // half is sent, then no more
    App::_HelpCheckForUpdate_Action();
    click(Window_update::existing()->PushButton2);
    Window_download* download = Window_download::existing();
    ASSERT_TRUE(download);
    EXPECT_EQ(download->windowTitle(), "Downloading");
    ASSERT_TRUE(QTest::qWaitFor([download] { return download->SttKBDownload->text().endsWith(" K / 4096 K"); }, 20000));

    // The answer is queued before the click, because the question is asked and answered inside it.
    dialogs.add(QStringLiteral("No"));
    click(download->CancelButton);
    EXPECT_EQ(dialogs.last().title, "Download");
    EXPECT_EQ(dialogs.last().message, "Do you want to cancel this download?");
    EXPECT_TRUE(download->isVisible());
    EXPECT_TRUE(UpdateShared::IsDownloadNew);

    dialogs.add(QStringLiteral("Yes"));
    download->close(); // the close box asks the same
    // The cancel takes effect within close() itself; the window object goes only with the deferred
    // delete sent next.
    EXPECT_FALSE(UpdateShared::IsDownloadNew);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Window_download::existing());
    EXPECT_TRUE(inDownloads().isEmpty()) << inDownloads().join(' ').toStdString();
    EXPECT_FALSE(Window_install::existing());
}

TEST_F(UpdateFlowTest, ACopyNotInstalledByItselfOnlySaysWhereThePackageIs)
{
    Window_install::RunningProgram = [] { return QCoreApplication::applicationFilePath(); }; // the build tree
    ASSERT_TRUE(checkAndDownload());
    ASSERT_TRUE(Window_install::existing());
    // The click may delete the window, and a QPointer then turns null where a plain pointer would
    // dangle.
    QPointer<Window_install> installer = Window_install::existing();
    click(installer->PbnInstall);
    EXPECT_FALSE(installer && installer->isVisible());
    EXPECT_EQ(dialogs.last().message, "The new version has been downloaded to " + downloaded());
    EXPECT_TRUE(dialogs.last().explanation.startsWith("This copy of Merrowin cannot replace itself"));
    EXPECT_EQ(read(downloaded()), newPackage);
    EXPECT_EQ(copyIn(install), "old");
    // The recorder of the fixture is in place here, so an empty list means that no program was
    // started.
    EXPECT_TRUE(opened.isEmpty());
}

// Check For Update chosen while the start's own check waits for a server that does not answer: the
// busy window tells that the choice waits; once the start's check is over, the choice asks the
// server itself and offers the new version.
TEST_F(UpdateFlowTest, ACheckChosenWhileTheStartsCheckWaitsShowsThatItWaits)
{
    UpdateServerStandIn::Route silent;
    silent.silent = true;
    server->setRoute("/software/update_mac.txt", silent);
    QThread* startsCheck = QThread::create([] { UpdateShared::AutoCheckUpdate(); });
    startsCheck->start();
    // Runs on every way out, a failed ASSERT included. The thread has to be interrupted and waited
    // for before the delete, as destroying a running QThread aborts the program.
    const auto ended = qScopeGuard([startsCheck] {
        startsCheck->requestInterruption();
        startsCheck->wait();
        delete startsCheck;
    });
    // Once the request has arrived, the start's check is surely under way; choosing the menu item
    // earlier could let the choice come first.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->requests.size() == 1; }, 20000));
    bool busyShown = false;
    // trigger() below does not return while the busy window is up, so the watching is queued
    // beforehand and runs in the event loop which that window keeps going.
    QTimer::singleShot(0, [&] {
        busyShown = QTest::qWaitFor(
            [] {
                const auto* busy = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
                return busy && busy->isVisible() && busy->labelText() == "Merrowin is checking for a new version.";
            },
            20000);
        // The start's check ends (the program closes its thread) and the server answers from now on.
        server->publish("99.0.0", newPackage, {"Faster reports."});
        // The server is made to answer before the start's check is ended; the other way round, the
        // waiting choice could ask while the route is still silent.
        startsCheck->requestInterruption();
    });
    MenuBar_main::instance()->item("HelpCheckForUpdate")->trigger();
    EXPECT_TRUE(busyShown);
    // One request from the start's check and one from the choice: the choice does not take over
    // the result of the check it waited for.
    EXPECT_EQ(server->requests, QStringList({"/software/update_mac.txt", "/software/update_mac.txt"}));
    ASSERT_TRUE(Window_update::existing());
    EXPECT_TRUE(Window_update::existing()->isVisible());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.last().message.toStdString();
}

// A server that takes the connection and never completes the TLS handshake was not reached: the
// check tells it as Research does ("could not be reached"), not as a server that kept silent.
TEST_F(UpdateFlowTest, AServerThatNeverCompletesTheHandshakeCouldNotBeReached)
{
    // (The speed rule's minute made two seconds, for the handshake that never ends.)
    const int window = HttpLimits::SpeedWindowMs;
    // The guard holds a copy of the old value and is set up before the change, so later tests get
    // the normal window back even when an ASSERT leaves early.
    const auto restore = qScopeGuard([window] { HttpLimits::SpeedWindowMs = window; });
    HttpLimits::SpeedWindowMs = 2000;
    // A plain TCP server: the connection is made, but nothing ever answers the client's TLS
    // greeting.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    write(support("UpdateServer"), ("https://127.0.0.1:" + QString::number(mute.serverPort())).toUtf8());
    MenuBar_main::instance()->item("HelpCheckForUpdate")->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "The server is not currently available or you aren't connected to the internet.");
    EXPECT_EQ(dialogs.last().explanation, "The update server could not be reached.");
}

TEST_F(UpdateFlowTest, AServerThatHangsUpIsAskedOnce)
{
    UpdateServerStandIn::Route hangUp;
    hangUp.drop = true;
    server->setRoute("/software/update_mac.txt", hangUp);
    const struct
    {
        const char* way;
        std::function<void()> check;
        const char* message; // nullptr: only logged
    } ways[] = {
        {"the Help menu", [] { MenuBar_main::instance()->item("HelpCheckForUpdate")->trigger(); },
         "The server is not currently available or you aren't connected to the internet."},
        {"the start-up check", [] { UpdateShared::AutoCheckUpdate(); }, nullptr},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        // The requests, messages and log of the way before would otherwise be counted again.
        server->requests.clear();
        dialogs.shown.clear();
        log.clear();
        w.check();
        // Exactly one entry: a connection that was dropped is not tried a second time.
        EXPECT_EQ(server->requests, QStringList{"/software/update_mac.txt"});
        if (w.message) {
            ASSERT_EQ(dialogs.shown.size(), 1);
            EXPECT_EQ(dialogs.last().message, w.message);
            EXPECT_EQ(dialogs.last().explanation, "The server closed the connection before its answer was complete.");
        } else {
            EXPECT_TRUE(dialogs.shown.isEmpty());
            EXPECT_TRUE(
                log.contains("*** Merrowin: the Server is not available or you aren't connected to the internet ***"));
        }
        EXPECT_FALSE(Window_update::existing());
        // A failed check does not count as today's check, so the automatic one may ask again.
        EXPECT_FALSE(QFile::exists(support("LastCheckTime")));
    }

    // The package too.
    server->publish("99.0.0", newPackage, {});
    // Set after publish(), which would otherwise put the good package back over it.
    server->setRoute(UpdateServerStandIn::packagePath("99.0.0"), hangUp);
    server->requests.clear();
    dialogs.shown.clear();
    // True here tells only that the download window closed; that it failed is seen from the
    // message below.
    ASSERT_TRUE(checkAndDownload());
    EXPECT_EQ(server->requests, QStringList({"/software/update_mac.txt", UpdateServerStandIn::packagePath("99.0.0")}));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message,
              "An error (2) occurred while dowloading. Please try again or relaunch and try again.");
    EXPECT_TRUE(inDownloads().isEmpty()) << inDownloads().join(' ').toStdString();
}

TEST_F(UpdateFlowTest, APackageLargerThanAnyOrAnErrorPageWithoutEndIsStoppedAndNothingOfItKept)
{
    // Reaching the bound matters here, not its size: the server is not made to send 512 MB.
    qint64& limit = HttpLimits::Table[int(HttpLimits::Call::Installer)].maxBody;
    // The capture copies the old bound, while limit refers to the table entry itself. Capturing
    // both by reference would put back the lowered value.
    const auto restore = qScopeGuard([&limit, bound = limit] { limit = bound; });
    limit = 1024 * 1024;
    const qint64 slack = 16 * 1024 * 1024; // what the connection's buffers hold on the way

    // The "1 MB" in the text follows from the bound set above.
    const QString tooLarge = "The file offered as the new version is larger than any Merrowin package (more than 1 "
                             "MB), so the download was stopped and nothing of it has been kept.";
    const struct
    {
        const char* served;
        int status;
        // The length the server claims, or -1 for none. 50 GB needs the qint64 before the shift,
        // as 50 << 30 does not fit an int.
        qint64 announced;
        QString message;
    } cases[] = {
        {"50 GB announced, and sent without end", 200, qint64(50) << 30, tooLarge},
        {"no length announced, and sent without end", 200, -1, tooLarge},
        {"an error page without end", 404, -1,
         "An error (404) occurred while dowloading. Please try again or relaunch and try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.served);
        UpdateServerStandIn::Route endless;
        endless.status = c.status;
        endless.endless = true;
        endless.announced = c.announced;
        server->setRoute(UpdateServerStandIn::packagePath("99.0.0"), endless);
        dialogs.shown.clear();
        // Counted afresh for each case, since the amount sent is compared with the bound below.
        server->sent = 0;
        ASSERT_TRUE(App::_HelpCheckForUpdate_Action());
        ASSERT_TRUE(Window_update::existing());
        click(Window_update::existing()->PushButton2); // "Download Now"
        // Refused, or still taking what comes long past the bound.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !Window_download::existing() || server->sent > 64 * 1024 * 1024; }, 60000));
        // The wait above also ends once more than 64 MB have been sent, so that a download which
        // ignores the bound fails here quickly and does not run for the whole minute.
        EXPECT_FALSE(Window_download::existing()) << "still downloading after " << server->sent << " bytes";
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.last().message, c.message);
        EXPECT_TRUE(inDownloads().isEmpty()) << inDownloads().join(' ').toStdString();
        // The window may close before the connection does; a transfer left running would keep this
        // from reaching 0.
        EXPECT_TRUE(QTest::qWaitFor([this] { return server->connections == 0; }, 20000)) << "the transfer goes on";
        // The server may have sent more than the program accepted, as the buffers on the way fill
        // up first; the slack allows for that.
        EXPECT_LT(server->sent, Window_download::MaxPackageBytes() + slack);
        EXPECT_FALSE(UpdateShared::IsDownloadNew);
        EXPECT_FALSE(Window_install::existing());
        delete Window_update::existing();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(UpdateFlowTest, APackageWithoutALengthIsTakenInNoFasterThanItIsWritten)
{
    // The server sends without a length and without end, far past the largest package, from a
    // thread of its own as fast as the connection takes it. The program holds little more than
    // one piece of it at a time from the start until the message shows.
    qint64& limit = HttpLimits::Table[int(HttpLimits::Call::Installer)].maxBody;
    const auto restore = qScopeGuard([&limit, largest = limit] { limit = largest; });
    // Far above the 48 MB that may be held, so a program that gathered the package in memory would
    // be well over the limit before it reached the largest size.
    limit = 256 * 1024 * 1024;
    StandInOnThread far;
    ASSERT_TRUE(far.listening());
    // The server's routes are set on its own thread, and the setting written below sends the check
    // to this server and not to the fixture's.
    far.with([this](UpdateServerStandIn& s) {
        s.publish("99.0.0", newPackage, {});
        UpdateServerStandIn::Route endless;
        endless.endless = true;
        s.setRoute(UpdateServerStandIn::packagePath("99.0.0"), endless);
    });
    QString address;
    far.with([&address](UpdateServerStandIn& s) { address = s.baseAddress(); });
    write(support("UpdateServer"), address.toUtf8());

    const qint64 bound = 48 * 1024 * 1024; // one piece, with the program's own working memory
    qint64 shownAbove = -1;
    qint64 sentWhenShown = 0;
    // Runs while the message is open, so the peak covers the download up to that moment and
    // nothing that comes after it.
    dialogs.add(QVariant::fromValue(Dialogs::Answerer::WhileOpen([&] {
        shownAbove = PeakResident();
        sentWhenShown = far.read(&UpdateServerStandIn::sent);
        return QVariant();
    })));
    ASSERT_TRUE(App::_HelpCheckForUpdate_Action());
    ASSERT_TRUE(Window_update::existing());
    // Taken with the offer already on the screen, so the memory for the check and its window is
    // not counted as the download's. The peak is then reset, or an earlier and higher one would
    // hide what the download holds.
    const qint64 before = Resident();
    ASSERT_TRUE(ResetPeak());
    click(Window_update::existing()->PushButton2); // "Download Now"
    // Refused at the largest package, or taking in far more than the program may hold.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !Window_download::existing() || PeakResident() - before > 4 * bound; }, 120000));
    EXPECT_FALSE(Window_download::existing())
        << "still downloading, holding " << (PeakResident() - before) << " bytes more";
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.last().message.startsWith("The file offered as the new version is larger than any"));
    // Shows that the server really sent past the largest package; with less, the low memory use
    // would prove nothing.
    EXPECT_GT(sentWhenShown, Window_download::MaxPackageBytes());
    EXPECT_LT(shownAbove - before, bound) << "at most this much more was held until the message showed";
    EXPECT_TRUE(inDownloads().isEmpty()) << inDownloads().join(' ').toStdString();
}

TEST_F(UpdateFlowTest, APackageThatComesOneByteASecondIsStoppedAtItsTime)
{
    const int window = HttpLimits::SpeedWindowMs;
    const auto restore = qScopeGuard([window] { HttpLimits::SpeedWindowMs = window; });
    // Three seconds in place of the normal window, so that the rule against slow transfers takes
    // effect within the test.
    HttpLimits::SpeedWindowMs = 3000;
    UpdateServerStandIn::Route trickle;
    trickle.endless = true;
    trickle.trickle = true;
    server->setRoute(UpdateServerStandIn::packagePath("99.0.0"), trickle);
    ASSERT_TRUE(App::_HelpCheckForUpdate_Action());
    ASSERT_TRUE(Window_update::existing());
    click(Window_update::existing()->PushButton2); // "Download Now"
    ASSERT_TRUE(Window_download::existing());
    // Twenty windows are 60 seconds here. The bytes keep coming, so a rule that waited only for
    // complete silence would never end this download.
    EXPECT_TRUE(QTest::qWaitFor([] { return !Window_download::existing(); }, 20 * HttpLimits::SpeedWindowMs))
        << "still downloading after " << server->sent << " bytes";
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message,
              "An error (4) occurred while dowloading. Please try again or relaunch and try again.");
    EXPECT_EQ(dialogs.last().explanation,
              "The update server sent too little of the package for too long, so the download was stopped.");
    EXPECT_TRUE(inDownloads().isEmpty()) << inDownloads().join(' ').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([this] { return server->connections == 0; }, 20000)) << "the transfer goes on";
    EXPECT_FALSE(UpdateShared::IsDownloadNew);
}

// The network library is loaded at the first transfer. Without it the check says which package
// brings it and asks the server nothing; once the library is found, the same check offers the
// new version.
TEST_F(UpdateFlowTest, WithoutTheNetworkLibraryTheCheckSaysWhatToInstall)
{
    // Set up before the library's name is changed, so the tests that follow find the real one even
    // if this one stops half way.
    const auto restore = qScopeGuard([] { CurlLibrary::setLibraryFileForTest(QString()); });
    CurlLibrary::setLibraryFileForTest("libcurl-missing.so.4");
    server->requests.clear();
    MenuBar_main::instance()->item("HelpCheckForUpdate")->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "The server is not currently available or you aren't connected to the internet.");
    // Only the beginning and the end are compared: the text between them is the loader's own
    // reason, which differs between systems.
    EXPECT_TRUE(dialogs.last().explanation.startsWith(
        "The network layer could not be started. The library libcurl-missing.so.4 could not be loaded ("))
        << dialogs.last().explanation.toStdString();
    EXPECT_TRUE(dialogs.last().explanation.endsWith(
        "Install the package libcurl4 (\"sudo apt install libcurl4\") and try again."))
        << dialogs.last().explanation.toStdString();
    EXPECT_TRUE(server->requests.isEmpty()) << server->requests.join(' ').toStdString();
    EXPECT_FALSE(Window_update::existing());

    // The same process tries again, so an earlier failure to load must not be remembered as final.
    CurlLibrary::setLibraryFileForTest(QString());
    dialogs.shown.clear();
    MenuBar_main::instance()->item("HelpCheckForUpdate")->trigger();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.last().explanation.toStdString();
    EXPECT_EQ(server->requests, QStringList{"/software/update_mac.txt"});
    ASSERT_TRUE(Window_update::existing());
    EXPECT_TRUE(Window_update::existing()->isVisible());
}

TEST_F(UpdateFlowTest, ProgressShowsKilobytes)
{
    Window_download w;
    // Bytes are divided by 1024 and cut, not rounded: 1536000 gives 1500, 1000 gives 0, and 5000,
    // which is 4.88 K, gives 4.
    w.HTSDownload_ReceiveProgress(1536000, 10485760);
    EXPECT_EQ(w.SttKBDownload->text(), "1500 K / 10240 K");
    w.HTSDownload_ReceiveProgress(1000, 5000);
    EXPECT_EQ(w.SttKBDownload->text(), "0 K / 4 K");
}

} // namespace
