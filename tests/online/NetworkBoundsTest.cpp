// Every way the program reaches a server, against servers that send without measure: a header
// that never ends, a line that barely moves, a line that is slow but real, and a proxy between.
#include "OnlineFixture.h"
#include "ProcessMemory.h"
#include "UpdateServerStandIn.h"
#include "WaitFor.h"

#include "app/App.h"
#include "app/ToolbarDelegate.h"
#include "app/Window_main.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "modules/ModRuntimeOutput.h"
#include "online/AdsShared.h"
#include "online/SyncShared.h"
#include "online/Window_Ads.h"
#include "online/Window_sync.h"
#include "platform/CurlLibrary.h"
#include "platform/HttpLimits.h"
#include "platform/UnattendedEnd.h"
#include "preferences/UpdateShared.h"
#include "preferences/Window_download.h"
#include "preferences/Window_install.h"
#include "support/KestrinShared.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <sys/socket.h>

namespace {

using Fault = StandInService::Fault;

// The most the process may grow while a path meets a header without end.
constexpr qint64 kMostMoreMemory = 64 * 1024 * 1024;

// Ends every wait for a server, as the end of a run with nobody there does, and closes the open
// windows, once the process has grown far past what any path may take or a path has taken longer
// than any may: a path without a bound then fails its test instead of filling the machine.
class Watchdog
{
public:
    explicit Watchdog(qint64 base)
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this, base] {
            if (m_fired || (ProcessMemory::PeakResident() - base < 4 * kMostMoreMemory && m_clock.elapsed() < 60000))
                return;
            m_fired = true;
            UnattendedEnd::begin();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    w->close();
        });
        m_timer.start(20);
    }
    ~Watchdog() { UnattendedEnd::reset(); }
    bool fired() const { return m_fired; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_fired = false;
};

// The speed rule's minute made `windowMs`, and every time of the calls that may be large (HttpLimits'
// table) in the same measure: a line that outlasts their times here outlasts them in the program.
// (The small calls keep theirs: a slow line may take its time over them.)
class ScaledTimes
{
public:
    explicit ScaledTimes(int windowMs) : m_window(HttpLimits::SpeedWindowMs)
    {
        using HttpLimits::Call;
        std::copy(std::begin(HttpLimits::Table), std::end(HttpLimits::Table), m_table);
        const auto scale = [windowMs](int& ms) {
            if (ms > 0)
                ms = std::max(1, int(qint64(ms) * windowMs / HttpLimits::SpeedWindowMs));
        };
        for (const Call call : {Call::ServiceDownload, Call::ServiceUpload, Call::Installer}) {
            scale(HttpLimits::Table[int(call)].firstByteMs);
            scale(HttpLimits::Table[int(call)].timeMs);
        }
        HttpLimits::SpeedWindowMs = windowMs;
    }
    ~ScaledTimes()
    {
        std::copy(std::begin(m_table), std::end(m_table), HttpLimits::Table);
        HttpLimits::SpeedWindowMs = m_window;
    }

private:
    int m_window;
    HttpLimits::Bounds m_table[int(HttpLimits::Call::Count)];
};

// Sets an environment variable for as long as it lives.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// A web proxy on 127.0.0.1 for HTTPS: it opens the tunnel asked for (CONNECT), or asks for a
// login that nobody gives, or answers with header lines that never end, or one line without end.
class TunnelProxy : public QObject
{
public:
    enum class Mode { Tunnel, Login, EndlessHeader, EndlessLine };

    TunnelProxy()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection())
                serve(client);
        });
    }
    quint16 port() const { return m_server.serverPort(); }

    Mode mode = Mode::Tunnel;
    QString realm;
    QStringList asked; // the places the tunnels were asked for

private:
    void serve(QTcpSocket* client)
    {
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        auto head = std::make_shared<QByteArray>();
        connect(client, &QTcpSocket::readyRead, this, [this, client, head] {
            if (client->property("tunnel").toBool())
                return;
            *head += client->readAll();
            if (!head->contains("\r\n\r\n"))
                return;
            client->setProperty("tunnel", true);
            const QByteArray target = head->left(head->indexOf("\r\n")).split(' ').value(1);
            asked << QString::fromLatin1(target);
            if (mode == Mode::Login) {
                client->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"" +
                              realm.toUtf8() + "\"\r\nContent-Length: 0\r\n\r\n");
                return;
            }
            if (mode == Mode::EndlessHeader || mode == Mode::EndlessLine) {
                writeEndlessHeader(this, client,
                                   mode == Mode::EndlessLine ? EndlessHeader::OneLine : EndlessHeader::ManyLines);
                return;
            }
            auto* server = new QTcpSocket(client);
            connect(server, &QTcpSocket::connected, client, [client, server] {
                client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                connect(client, &QTcpSocket::readyRead, server, [client, server] { server->write(client->readAll()); });
                connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
                connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
                connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
            });
            server->connectToHost(QString::fromLatin1(target.split(':').value(0)),
                                  target.split(':').value(1).toUShort());
        });
    }

    QTcpServer m_server;
};

// A slow line to a server on 127.0.0.1: what the client sends goes on `bytes` at a time, one piece
// every `everyMs`, through buffers that hold little more, so that the client's system keeps the
// rest; what the server sends comes back at once.
class SlowLine : public QObject
{
public:
    SlowLine(quint16 serverPort, int bytes, int everyMs) : m_serverPort(serverPort), m_bytes(bytes), m_everyMs(everyMs)
    {
        m_server.listen(QHostAddress::LocalHost);
        // The window a connection offers is set as it is made, from the listener's buffer.
        setsockopt(int(m_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &m_bytes, sizeof m_bytes);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection())
                carry(client);
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void carry(QTcpSocket* client)
    {
        client->setReadBufferSize(m_bytes);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        auto* server = new QTcpSocket(client);
        auto* pace = new QTimer(client);
        connect(pace, &QTimer::timeout, server, [client, server, this] {
            if (server->state() == QAbstractSocket::ConnectedState)
                server->write(client->read(m_bytes));
        });
        connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
        connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
        server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        pace->start(m_everyMs);
    }

    QTcpServer m_server;
    quint16 m_serverPort;
    int m_bytes;
    int m_everyMs;
};

class NetworkBoundsTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        AdsShared::ForgetMemoryCache();
        UpdateServerStandIn::TrustCertificate();
        ASSERT_TRUE(web.listen());
        ASSERT_TRUE(KestrinShared::WriteAllText(supportPath() + "/UpdateServer", web.baseAddress()));
        QDir(home()).mkpath("Downloads");
    }
    void TearDown() override
    {
        delete Window_download::existing();
        delete Window_install::existing();
        delete Window_Ads::existing();
        AdsShared::ForgetMemoryCache();
        OnlineTest::TearDown();
    }

    // The last message shown, with its explanation under it; empty when none was.
    QString shown() const
    {
        if (dialogs.shown.isEmpty())
            return QString();
        const Dialogs::Shown& last = dialogs.shown.last();
        return last.explanation.isEmpty() ? last.message : last.message + "\n" + last.explanation;
    }

    // The installer's download of the package `package` is said to be; what it ended with.
    QString download(const QByteArray& package)
    {
        UpdateShared::LastVersion = "99.0.0";
        UpdateShared::DownloadAddress = web.baseAddress() + UpdateServerStandIn::packagePath("99.0.0");
        UpdateShared::PackageDigest =
            QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
        UpdateShared::IsDownloadNew = true;
        Window_download::instance()->show();
        EXPECT_TRUE(WaitFor::state([] { return !Window_download::existing(); }));
        delete Window_install::existing();
        return shown();
    }
    QString downloaded() const { return home() + "/Downloads/Merrowin_99.0.0.tar.gz"; }

    // A login from a new wizard; what it ended with.
    QString loginOnce()
    {
        Window_sync* wizard = openWizard();
        const bool ended = login(wizard, kUser, kPassword);
        const bool in = ended && wizard->WizStep == 2;
        delete wizard;
        return !ended ? QStringLiteral("(still waiting)") : in ? QStringLiteral("(logged in)") : shown();
    }

    // A download or an upload of the wizard; what it ended with (empty when it finished).
    QString sync(bool download)
    {
        Window_sync* wizard = openWizard();
        EXPECT_TRUE(login(wizard, kUser, kPassword));
        dialogs.shown.clear();
        service->ClearCalls();
        choose(wizard, download ? 1 : 2);
        const bool ended = waitForEnd(wizard, WaitFor::LimitMs);
        const bool finished = wizard->isVisible() && wizard->WizStep == 9;
        delete wizard;
        return !ended ? QStringLiteral("(still running)") : finished ? QString() : shown();
    }

    // The research window's list; what the window says.
    QString researchList()
    {
        main->TlbAgent->itmResearch->trigger();
        const QPointer<Window_Ads> w = Window_Ads::existing();
        EXPECT_TRUE(WaitFor::state([w] { return !w || w->ResearchPanel->currentIndex() != 0; }));
        const QString text = w ? w->StaticText3->text() : QStringLiteral("(closed)");
        delete w;
        return text;
    }

    UpdateServerStandIn web;
};

TEST_F(NetworkBoundsTest, AHeaderWithoutEndIsStoppedOnEveryPathWithItsMessage)
{
    // One header line that never ends, and short header lines that never end, as fast as the
    // connection takes them: each path ends with its usual failure, and the process stays near
    // its size.
    const QString header = HttpLimits::HeaderTooLargeText();
    const QString package = UpdateServerStandIn::packagePath("99.0.0");
    const QString page = web.baseAddress() + "/page";
    ModRuntimeOutput macro{nullptr, std::nullopt};
    const auto route = [this](const QString& path, EndlessHeader kind) {
        UpdateServerStandIn::Route endless;
        endless.header = kind;
        web.setRoute(path, endless);
    };
    const auto fault = [this](const char* function, EndlessHeader kind) {
        service->SetFault(function, {kind == EndlessHeader::OneLine ? Fault::HeaderLine : Fault::HeaderLines, -1});
    };
    const struct
    {
        const char* path;
        std::function<void(EndlessHeader)> serve;
        std::function<QString()> run;
        QString ends;
    } paths[] = {
        {"the installer", [&](EndlessHeader kind) { route(package, kind); }, [&] { return download("package"); },
         "An error (399) occurred while dowloading. Please try again or relaunch and try again.\n" + header},
        {"the login", [&](EndlessHeader kind) { fault("login", kind); }, [&] { return loginOnce(); },
         "Failed to parse data returned by the server."},
        {"the update list", [&](EndlessHeader kind) { route("/software/update_mac.txt", kind); },
         [&] {
             App::_HelpCheckForUpdate_Action();
             return shown();
         },
         "The server is not currently available or you aren't connected to the internet.\n" + header},
        {"the research list", [&](EndlessHeader kind) { fault("get_ads_list", kind); }, [&] { return researchList(); },
         Window_Ads::UnreadableText},
        {"a macro's fetch with a time-out", [&](EndlessHeader kind) { route("/page", kind); },
         [&] { return macro.HttpGet(page, 10); }, ""},
        {"a macro's fetch without one", [&](EndlessHeader kind) { route("/page", kind); },
         [&] { return macro.HttpGet(page, 0); }, ""},
    };
    for (const EndlessHeader kind : {EndlessHeader::OneLine, EndlessHeader::ManyLines}) {
        for (const auto& p : paths) {
            SCOPED_TRACE(std::string(p.path) + (kind == EndlessHeader::OneLine ? ", one line" : ", many lines"));
            p.serve(kind);
            dialogs.shown.clear();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(ProcessMemory::ResetPeak());
            const qint64 before = ProcessMemory::Resident();
            QString ended;
            {
                const Watchdog watchdog(before);
                ended = p.run();
                EXPECT_FALSE(watchdog.fired()) << "no end, or grown by " << (ProcessMemory::PeakResident() - before);
            }
            EXPECT_LT(ProcessMemory::PeakResident() - before, kMostMoreMemory);
            EXPECT_EQ(ended, p.ends);
            service->ClearFaults();
        }
    }
}

// Without the network library every path that tells the user says which package brings it, as
// the update check does, and sends nothing.
TEST_F(NetworkBoundsTest, WithoutTheNetworkLibraryEveryPathSaysWhatToInstall)
{
    const auto restore = qScopeGuard([] { CurlLibrary::setLibraryFileForTest(QString()); });
    CurlLibrary::setLibraryFileForTest("libcurl-missing.so.4");
    const QString why = CurlLibrary::NotStartedText();
    ASSERT_TRUE(why.contains("libcurl-missing.so.4") && why.contains("sudo apt install libcurl4")) << why.toStdString();
    ModRuntimeOutput macro{nullptr, std::nullopt};
    const struct
    {
        const char* path;
        std::function<QString()> run;
        QString ends;
    } paths[] = {
        {"the installer", [&] { return download("package"); },
         "An error (99) occurred while dowloading. Please try again or relaunch and try again.\n" + why},
        {"the login", [&] { return loginOnce(); }, "Merrowin could not connect to the server.\n" + why},
        {"the update list",
         [&] {
             App::_HelpCheckForUpdate_Action();
             return shown();
         },
         "The server is not currently available or you aren't connected to the internet.\n" + why},
        {"the research list", [&] { return researchList(); }, "The research messages could not be loaded. " + why},
        {"a macro's fetch", [&] { return macro.HttpGet(web.baseAddress() + "/page", 10); }, ""},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        dialogs.shown.clear();
        EXPECT_EQ(p.run(), p.ends);
    }
    EXPECT_TRUE(service->Calls().isEmpty()) << service->CallFunctions().join(' ').toStdString();
    EXPECT_TRUE(web.requests.isEmpty()) << web.requests.join(' ').toStdString();
}

TEST_F(NetworkBoundsTest, ThroughAProxyTheTunnelCarriesTheCallsAndItsOwnAnswerIsBounded)
{
    TunnelProxy proxy;
    MerSettings& settings = *GlobalFunctions::db->Setting;
    settings.ProxyUsed = true;
    settings.ProxyAddress = "127.0.0.1";
    settings.ProxyPort = proxy.port();
    const QString tunnel = "127.0.0.1:" + QString::number(service->Port());

    // The wizard and a blocking call go through the tunnel.
    EXPECT_EQ(loginOnce(), "(logged in)");
    EXPECT_FALSE(SyncShared::PostBlocking(APIRequest(QStringLiteral("get_data_info")), 20).isEmpty());
    const int calls = int(service->Calls().size());
    EXPECT_EQ(service->CallFunctions().mid(0, 1), QStringList("login"));
    EXPECT_EQ(service->CallFunctions().last(), "get_data_info");
    EXPECT_EQ(proxy.asked, QStringList(calls, tunnel));

    // A proxy that asks for a login gets none: the wizard tells, and logs the proxy's words.
    proxy.mode = TunnelProxy::Mode::Login;
    proxy.realm = "Office proxy";
    log.clear();
    EXPECT_EQ(loginOnce(), "The connection to the server is not currently active. Please wait a short while and "
                           "try again. (Error 105)");
    EXPECT_EQ(log.filter("Office proxy").size(), 1) << log.join('\n').toStdString();

    // The proxy's own answer counts in the header's bound, whether its lines never end or one
    // line never does; the log names the header.
    for (const TunnelProxy::Mode mode : {TunnelProxy::Mode::EndlessHeader, TunnelProxy::Mode::EndlessLine}) {
        SCOPED_TRACE(mode == TunnelProxy::Mode::EndlessLine ? "one line" : "many lines");
        proxy.mode = mode;
        log.clear();
        ASSERT_TRUE(ProcessMemory::ResetPeak());
        const qint64 before = ProcessMemory::Resident();
        EXPECT_EQ(loginOnce(), "Failed to parse data returned by the server.");
        EXPECT_LT(ProcessMemory::PeakResident() - before, kMostMoreMemory);
        EXPECT_EQ(service->Calls().size(), calls);
        EXPECT_EQ(log.filter("login: the reply's header passed 65536 bytes and was not read.").size(), 1)
            << log.join('\n').toStdString();
    }

    // The user's proxy carries every call whatever the environment says bypasses it.
    proxy.mode = TunnelProxy::Mode::Tunnel;
    for (const char* bypass : {"NO_PROXY", "no_proxy"}) {
        SCOPED_TRACE(bypass);
        const ScopedVariable variable(bypass, "*");
        const qsizetype asked = proxy.asked.size();
        EXPECT_EQ(loginOnce(), "(logged in)");
        EXPECT_GT(proxy.asked.size(), asked);
        EXPECT_EQ(proxy.asked.mid(asked), QStringList(proxy.asked.size() - asked, tunnel));
    }

    // And without a proxy of the user's, none of the environment's is used.
    settings.ProxyUsed = false;
    const QByteArray elsewhere = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    const ScopedVariable https("https_proxy", elsewhere), http("http_proxy", elsewhere), all("ALL_PROXY", elsewhere),
        upper("HTTPS_PROXY", elsewhere);
    const qsizetype asked = proxy.asked.size();
    EXPECT_EQ(loginOnce(), "(logged in)");
    EXPECT_EQ(proxy.asked.size(), asked);
}

TEST_F(NetworkBoundsTest, AServerThatWorksLongBeforeItAnswersIsWaitedForByTheLargeCalls)
{
    // The server has the whole request and is silent for twice the speed rule's window (scaled
    // down with every time of the table), then answers at once: the large calls, the installer
    // and a macro's fetch without a time-out wait for it. A server that stays silent for longer
    // than a large call waits is given up.
    constexpr int kSilentMs = 4000;
    const ScaledTimes times(kSilentMs / 2);
    uploadDiary(40);
    ModRuntimeOutput macro{nullptr, std::nullopt};
    const QByteArray package(64 * 1024, 'p');
    const struct
    {
        const char* call;
        std::function<QString()> run;
        QString ends;
        int asked = 0; // how often the wizard's call was asked for: once each, not again
    } calls[] = {
        {"download_data", [&] { return sync(true); }, "", 1},
        {"download_item", [&] { return sync(true); }, "", 1},
        {"upload_synch_data", [&] { return sync(false); }, "", 7},
        {"the installer",
         [&] {
             UpdateServerStandIn::Route late{200, package};
             late.delayMs = kSilentMs;
             web.setRoute(UpdateServerStandIn::packagePath("99.0.0"), late);
             const QString ended = download(package);
             return ended.isEmpty() && QFileInfo(downloaded()).size() == package.size() ? ended
                                                                                        : "(not whole) " + ended;
         },
         ""},
        {"a macro's fetch without a time-out",
         [&] {
             UpdateServerStandIn::Route late{200, "the page"};
             late.delayMs = kSilentMs;
             web.setRoute("/page", late);
             return macro.HttpGet(web.baseAddress() + "/page", 0);
         },
         "the page"},
        {"the installer, from a server that never answers",
         [&] {
             UpdateServerStandIn::Route silent;
             silent.silent = true;
             web.setRoute(UpdateServerStandIn::packagePath("99.0.0"), silent);
             return download(package);
         },
         "An error (4) occurred while dowloading. Please try again or relaunch and try again.\nThe update server "
         "sent too little of the package for too long, so the download was stopped."},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.call);
        dialogs.shown.clear();
        service->SetFault(c.call, {Fault::Delay, 1, 500, kSilentMs});
        EXPECT_EQ(c.run(), c.ends);
        if (c.asked) {
            EXPECT_EQ(service->CallFunctions().count(c.call), c.asked);
        }
        service->ClearFaults();
        QFile::remove(downloaded());
    }
}

TEST_F(NetworkBoundsTest, NoTlsSecretsAreWrittenWhereTheEnvironmentAsks)
{
    // libcurl writes the secrets of every connection to the file SSLKEYLOGFILE names, from the
    // first transfer of a process on: this test runs itself anew with it set, and logs in.
    const QString keys = home() + "/keys.log";
    if (qEnvironmentVariableIsSet("SSLKEYLOGFILE")) {
        EXPECT_EQ(loginOnce(), "(logged in)");
        return;
    }
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--gtest_filter=NetworkBoundsTest.NoTlsSecretsAreWrittenWhereTheEnvironmentAsks"});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SSLKEYLOGFILE", keys);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start();
    ASSERT_TRUE(child.waitForFinished(WaitFor::LimitMs));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(keys)) << "the secrets were written";
}

// ---- The speed rule --------------------------------------------------------------------------

struct RatePath
{
    const char* name;
    const char* call;        // the wizard's call; none for the installer
    bool slowReader = false; // the line is slow on the way to the server, not back
};

void PrintTo(const RatePath& p, std::ostream* out)
{
    *out << p.name;
}

class LineRateTest : public NetworkBoundsTest, public ::testing::WithParamInterface<RatePath>
{
protected:
    void SetUp() override
    {
        NetworkBoundsTest::SetUp();
        // The rule's minute made two seconds, at least 1 KB in every two seconds, and every time
        // of the table shortened alike: a slow line of half a minute here outlasts a quarter of
        // an hour of the program's own times.
        m_times.emplace(2000);
        if (!GetParam().call)
            return;
        // The account holds the diary.
        uploadDiary(40);
    }
    void TearDown() override
    {
        m_times.reset();
        NetworkBoundsTest::TearDown();
    }

private:
    std::optional<ScaledTimes> m_times;
};

TEST_P(LineRateTest, ATrickleIsCutAndALineJustAboveTheSlowestRateFinishes)
{
    // One byte a second, which the rule cuts; or 1 KB every half second, 4 KB in every window of
    // the rule where it asks for 1 KB, which it lets finish however long that takes.
    constexpr qint64 kSize = 60 * 1024;
    constexpr int kPiece = 1024;
    constexpr int kEveryMs = 500;
    const RatePath& path = GetParam();
    const struct
    {
        const char* row;
        bool trickle;
    } rows[] = {{"a trickle", true}, {"just above the slowest rate", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        dialogs.shown.clear();
        if (path.slowReader) {
            // The line to the stand-in takes the request 1 KB every half second through small
            // buffers: what the system holds of the upload goes out at that pace. (Its trickle is
            // the reply's.)
            if (r.trickle)
                continue;
            const SlowLine line(service->Port(), kPiece, kEveryMs);
            const QString address = supportPath() + "/OnlineServiceAddress";
            const QString direct = KestrinShared::ReadAllText(address);
            ASSERT_TRUE(KestrinShared::WriteAllText(address, "https://127.0.0.1:" + QString::number(line.port())));
            QElapsedTimer clock;
            clock.start();
            EXPECT_EQ(sync(false), "");
            ASSERT_TRUE(KestrinShared::WriteAllText(address, direct));
            EXPECT_EQ(service->CallFunctions().count(path.call), 7);
            EXPECT_GT(clock.elapsed(), 10 * 2000) << "the line was not slow";
            continue;
        }
        if (!path.call) {
            const QByteArray package(kSize, 'p');
            UpdateServerStandIn::Route route{200, package};
            route.trickle = r.trickle;
            route.pieceBytes = kPiece;
            route.pieceMs = kEveryMs;
            web.setRoute(UpdateServerStandIn::packagePath("99.0.0"), route);
            const QString ended = download(package);
            if (r.trickle) {
                EXPECT_EQ(ended, "An error (4) occurred while dowloading. Please try again or relaunch and try again.\n"
                                 "The update server sent too little of the package for too long, so the download "
                                 "was stopped.");
                EXPECT_FALSE(QFileInfo::exists(downloaded()));
            } else {
                EXPECT_EQ(ended, "");
                EXPECT_EQ(QFileInfo(downloaded()).size(), kSize);
            }
            QFile::remove(downloaded());
            continue;
        }
        service->SetFault(path.call,
                          r.trickle ? StandInService::FaultSpec{Fault::Trickle, -1}
                                    : StandInService::FaultSpec{Fault::Paced, 1, 500, kEveryMs, {}, kSize, kPiece});
        const bool fetched = QString(path.call).startsWith("download");
        const QString ended = sync(fetched);
        EXPECT_EQ(ended, r.trickle ? "The connection to the server is not currently active. Please wait a short "
                                     "while and try again. (Error 4)"
                                   : "");
        // A trickle is asked for three times; the slow line once (the upload, once a table).
        EXPECT_EQ(service->CallFunctions().count(path.call), r.trickle ? 3 : fetched ? 1 : 7);
        service->ClearFaults();
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, LineRateTest,
                         ::testing::Values(RatePath{"DownloadOfTheDays", "download_data"},
                                           RatePath{"DownloadOfTheItems", "download_item"},
                                           RatePath{"UploadOfATable", "upload_synch_data"},
                                           RatePath{"UploadToASlowLine", "upload_synch_data", true},
                                           RatePath{"Installer", nullptr}),
                         [](const ::testing::TestParamInfo<RatePath>& info) { return std::string(info.param.name); });

} // namespace
