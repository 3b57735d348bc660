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
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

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

// A web proxy on 127.0.0.1 for HTTPS: it opens the tunnel asked for (CONNECT), or asks for a
// login that nobody gives, or answers with header lines that never end.
class TunnelProxy : public QObject
{
public:
    enum class Mode { Tunnel, Login, EndlessHeader };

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
            if (mode == Mode::EndlessHeader) {
                writeEndlessHeader(this, client, EndlessHeader::ManyLines);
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

    // The proxy's own answer counts in the header's bound.
    proxy.mode = TunnelProxy::Mode::EndlessHeader;
    ASSERT_TRUE(ProcessMemory::ResetPeak());
    const qint64 before = ProcessMemory::Resident();
    EXPECT_EQ(loginOnce(), "Failed to parse data returned by the server.");
    EXPECT_LT(ProcessMemory::PeakResident() - before, kMostMoreMemory);
    EXPECT_EQ(service->Calls().size(), calls);
}

// ---- The speed rule --------------------------------------------------------------------------

struct RatePath
{
    const char* name;
    const char* call; // the wizard's call; none for the installer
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
        m_window = HttpLimits::SpeedWindowMs;
        // The rule's minute made two seconds: at least 1 KB in every two seconds.
        HttpLimits::SpeedWindowMs = 2000;
        if (!GetParam().call)
            return;
        // The account holds the diary.
        uploadDiary(40);
    }
    void TearDown() override
    {
        HttpLimits::SpeedWindowMs = m_window;
        NetworkBoundsTest::TearDown();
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

private:
    int m_window = 0;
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
        const QString ended = sync(QString(path.call).startsWith("download"));
        EXPECT_EQ(ended, r.trickle ? "The connection to the server is not currently active. Please wait a short "
                                     "while and try again. (Error 4)"
                                   : "");
        if (r.trickle) {
            EXPECT_EQ(service->CallFunctions().count(path.call), 3);
        }
        service->ClearFaults();
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, LineRateTest,
                         ::testing::Values(RatePath{"DownloadOfTheDays", "download_data"},
                                           RatePath{"DownloadOfTheItems", "download_item"},
                                           RatePath{"UploadOfATable", "upload_synch_data"},
                                           RatePath{"Installer", nullptr}),
                         [](const ::testing::TestParamInfo<RatePath>& info) { return std::string(info.param.name); });

} // namespace
