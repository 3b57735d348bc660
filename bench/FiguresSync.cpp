// The sync of the whole measured diary through the sync wizard, in this process, against the
// stand-in online service run as a program of its own on 127.0.0.1 over HTTPS: an upload, then
// a download that puts the diary back in place. Beside each time, the longest pause of the event
// loop while it ran: how long the window could not redraw its bar or see a click.
#include "FigureTools.h"
#include "Figures.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "online/SyncExecution.h"
#include "online/SyncLogin.h"
#include "online/SyncOption.h"
#include "online/Window_sync.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>

#include <functional>
#include <memory>

namespace Figures {

namespace {

// The same pair goes to the service's command line and into the wizard's login page, so the two
// match.
const QString kAccount = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench password");

// Runs the event loop until `done` holds (or the time is up); false when it did not.
bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // The loop is the timer's context object, so a timeout still pending when the loop is gone is
    // dropped.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    // Asked before the loop starts, since a condition that already holds needs no wait.
    if (!done())
        loop.exec();
    return done();
}

// The stand-in service, started from the programs' folder; stopped when the object ends.
class StandIn
{
public:
    explicit StandIn(const QString& folder)
    {
        m_process.setProgram(QDir(folder).filePath(QStringLiteral("merrowin-standin-sync")));
        // Port 0 lets the system pick a free port, so the real address is known only from what the
        // service prints.
        m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--account"),
                                kAccount + QLatin1Char(':') + kPassword});
        m_process.start();
        QString printed;
        // The wait ends at the first full line or when the process has stopped, so a service that
        // fails at once does not cost the whole 20 seconds.
        const bool listening =
            m_process.waitForStarted(10000) && runUntil(
                                                   [&] {
                                                       printed += QString::fromUtf8(m_process.readAllStandardOutput());
                                                       return printed.contains(QLatin1Char('\n')) ||
                                                              m_process.state() == QProcess::NotRunning;
                                                   },
                                                   20000);
        const QRegularExpressionMatch address = QRegularExpression(QStringLiteral("(https://\\S+)")).match(printed);
        if (!listening || !address.hasMatch())
            throw BenchFailure(QStringLiteral("The stand-in service did not start: ") + printed +
                               QString::fromUtf8(m_process.readAllStandardError()));
        m_address = address.captured(1);
        // Only this process trusts the stand-in's test certificate.
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificates(QDir(folder).filePath(QStringLiteral("standin-sync-cert.pem")));
        // The default applies to connections configured after this point, so the service object
        // has to exist before the first sync.
        QSslConfiguration::setDefaultConfiguration(config);
    }
    ~StandIn()
    {
        // A polite stop first, a kill after five seconds without an end; the last wait lets the
        // killed process finish before its QProcess is destroyed.
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString address() const { return m_address; }

private:
    QProcess m_process;
    QString m_address;
};

struct SyncRun
{
    // Seconds from the click that starts the transfer until the wizard's step 9; the login is not
    // in it.
    double seconds = 0;
    double longestPause = 0;
};

// One sync through the wizard, from the login on: 1 download, 2 upload.
SyncRun sync(int which)
{
    auto wizard = std::make_unique<Window_sync>();
    wizard->show();
    // A wizard that opens on step 0 needs one more click to reach the login page.
    if (wizard->WizStep == 0)
        wizard->BtnNext->click();
    wizard->SL->EdfName->setText(kAccount);
    wizard->SL->EdfPass->setText(kPassword);
    wizard->BtnNext->click();
    // A wizard that closes itself ends the wait early; the step then tells whether the login went
    // through.
    if (!runUntil([&] { return wizard->WizStep == 2 || !wizard->isVisible(); }, 60000) || wizard->WizStep != 2)
        throw BenchFailure(QStringLiteral("The login to the stand-in service failed."));
    (which == 1 ? wizard->SO->RbnCoverLocal : wizard->SO->RbnCoverServer)->setChecked(true);

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // A blocked event loop delivers no ticks, so the gap between two ticks is the pause. Ticks
        // at 100 and 105 ms give 5; if the next comes only at 405 ms, the longest becomes 300.
        // With a 5 ms timer even an idle loop shows gaps of about 5 ms.
        longest = qMax(longest, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    // The clock starts just before the click and lastTick is 0, so work done inside the click
    // handler itself counts as a pause too.
    clock.start();
    tick.start(5);
    wizard->BtnNext->click();
    const bool ended = runUntil([&] { return wizard->WizStep == 9 || !wizard->isVisible(); }, 120000);
    // Read before the step is checked and the wizard closed, so neither is in the time; the 5 ms
    // poll can add a few milliseconds.
    const double seconds = clock.elapsed() / 1000.0;
    tick.stop();
    if (!ended || wizard->WizStep != 9)
        throw BenchFailure(which == 1 ? QStringLiteral("The download from the stand-in service failed.")
                                      : QStringLiteral("The upload to the stand-in service failed."));
    wizard->close();
    // The stretch since the last tick has not been compared yet: a block at the very end, closing
    // the wizard included, would otherwise be lost.
    return {seconds, std::max(longest, clock.elapsed() - lastTick) / 1000.0};
}

} // namespace

QList<Figure> Sync(const BenchContext& context)
{
    // Declared first and so destroyed last: the service outlives the window and every sync.
    const StandIn service(context.programFolder);
    // The port changes with each start, so the address is written anew before the first wizard
    // opens.
    if (!KestrinShared::WriteAllText(
            QDir(GlobalFunctions::SupportFolder()).filePath(QStringLiteral("OnlineServiceAddress")), service.address()))
        throw BenchFailure(QStringLiteral("The stand-in's address could not be written."));
    // The research profile opens after a first sync: not part of the figure.
    GlobalFunctions::db->Setting->FirstSync = false;
    // Saved as well as set in memory, so that settings read again from the diary agree.
    GlobalFunctions::db->SaveSettingsOnOwnConnection();
    App::MainWindowLoaded = false;
    auto window = std::make_unique<Window_main>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Whatever this timer would start must not run in the event loop that the syncs are timed in.
    window->TimerStartThread->stop();

    Figure upload{QStringLiteral("sync_upload"),
                  QStringLiteral("sync upload, ") + context.diaryTitle,
                  Unit::Seconds,
                  {},
                  QString(),
                  {},
                  Goal{std::nullopt, 10.0}};
    Figure download{QStringLiteral("sync_download"),
                    QStringLiteral("sync download, ") + context.diaryTitle,
                    Unit::Seconds,
                    {},
                    QString(),
                    {},
                    Goal{std::nullopt, 10.0}};
    Figure uploadPause{QStringLiteral("sync_upload_longest_pause"),
                       QStringLiteral("longest pause, sync upload"),
                       Unit::Seconds,
                       {},
                       QString(),
                       {},
                       Goal{std::nullopt, 0.5}};
    Figure downloadPause{QStringLiteral("sync_download_longest_pause"),
                         QStringLiteral("longest pause, sync download"),
                         Unit::Seconds,
                         {},
                         QString(),
                         {},
                         Goal{std::nullopt, 0.5}};
    // An untimed round first. The upload has to lead, as it gives the service the diary that the
    // download then brings back.
    sync(2);
    sync(1);
    for (int i = 0; i < context.runs; ++i) {
        // The same order in each run: a download fetches what the upload just before it sent, so
        // the next run starts from the same diary.
        const SyncRun up = sync(2);
        upload.value.add(up.seconds);
        uploadPause.value.add(up.longestPause);
        const SyncRun down = sync(1);
        download.value.add(down.seconds);
        downloadPause.value.add(down.longestPause);
    }
    window.reset();
    return {upload, download, uploadPause, downloadPause};
}

} // namespace Figures
