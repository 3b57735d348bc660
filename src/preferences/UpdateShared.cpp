/*
 * Finds out whether the update server lists a newer version, and holds what the dialog, the
 * download and the installation then need. A check fetches the list, ParseUpdateList accepts or
 * refuses it as a whole, and its values go into the shared variables; IsNewBuild, IsSkipped and
 * SkipVersion work on LastVersion, so a fetch must have succeeded before them. AutoCheckUpdate
 * runs the whole chain and holds one CheckUnit throughout, so that another check cannot change the
 * values in between. Small text files in the support folder carry the period, the last date and
 * the skipped versions from run to run.
 */
#include "preferences/UpdateShared.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "platform/BusyWork.h"
#include "platform/Clock.h"
#include "platform/HttpGet.h"
#include "platform/NetworkAvailability.h"
#include "platform/SysLog.h"
#include "platform/UnattendedEnd.h"
#include "preferences/Window_update.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRecursiveMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace UpdateShared {

QString LastVersion;
QString DownloadAddress;
QString PackageDigest;
QString NewVersionDesc;
QString LastProblem;
bool LastListUnusable = false;
bool CheckedOnStartup = false;
bool IsDownloadNew = false;
QString DownloadFile;
QString DownloadFilePath;
bool NotImdQuit = false;

namespace {

const QString kDefaultServer = QStringLiteral("https://www.merrowin.example");
const QString kListPath = QStringLiteral("/software/update_mac.txt");

// Recursive because AutoCheckUpdate holds a CheckUnit while GetNewVersionInfo takes another on the
// same thread; a plain mutex would leave that thread waiting for itself.
QRecursiveMutex g_unit;

// The support folder's file `name`, or empty when the support folder is missing.
QString supportFile(const QString& name)
{
    // Callers take the empty name as "no such file": readers fall back on their default and
    // writers write nothing.
    const QString folder = GlobalFunctions::SupportFolder();
    if (!QFileInfo(folder).isDir())
        return {};
    return folder + QLatin1Char('/') + name;
}

// The whole number a text starts with (an optional sign, then digits); 0 for none.
qint32 leadingNumber(const QString& text)
{
    // At most nine digits are taken, so the value fits 32 bits: "12b3" gives 12, "-1" gives -1,
    // "abc" gives 0, and "1234567890" is cut to 123456789.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d{1,9})"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Logs one text and hands the caller another for the user. The result is false in every case, so
// that a refusing function can return this call directly.
bool refuse(QString* problem, const QString& logLine, const QString& reason)
{
    SysLog::write(SysLog::LevelNotice, logLine);
    if (problem)
        *problem = reason;
    return false;
}

} // namespace

// Waits in one of two ways: a worker thread simply blocks in short steps, while the event loop's
// thread must keep the program alive and waits behind the busy window. When the wait is given up,
// m_held stays false, and the owner must ask held() before it touches the shared values.
CheckUnit::CheckUnit()
{
    QCoreApplication* app = QCoreApplication::instance();
    const bool onEventLoop = !app || QThread::currentThread() == app->thread();
    if (!onEventLoop) {
        // The lock is tried for 50 milliseconds at a time, so that a request to stop the thread is
        // noticed between two tries.
        while (!g_unit.tryLock(50))
            if (QThread::currentThread()->isInterruptionRequested())
                return;
        m_held = true;
        return;
    }
    // The other check (the start's own, on its thread) may wait for a server that does not answer
    // for as long as its time allows: meanwhile the busy window tells that this one waits.
    while (!g_unit.tryLock()) {
        if (UnattendedEnd::active())
            return;
        BusyWork::run(
            QStringLiteral("Merrowin is checking for a new version."),
            [] {
                // A mutex must be released by the thread that locked it, so this work only waits
                // until the mutex is free and lets go again. The loop outside then takes it for
                // the waiting thread, and waits once more if another check got in between.
                while (!QThread::currentThread()->isInterruptionRequested() && !UnattendedEnd::asked()) {
                    if (g_unit.tryLock(50)) {
                        g_unit.unlock();
                        return;
                    }
                }
            },
            QApplication::activeWindow());
    }
    m_held = true;
}

CheckUnit::~CheckUnit()
{
    // A unit that gave up waiting has locked nothing and must not unlock the mutex under the check
    // that holds it.
    if (m_held)
        g_unit.unlock();
}

QString ServerAddress()
{
    const QString file = supportFile(QStringLiteral("UpdateServer"));
    // Only the first line counts, without surrounding blanks; a missing file, or one whose first
    // line is blank, leaves the choice to the environment variable.
    const QString stored =
        file.isEmpty() ? QString() : KestrinShared::ReadAllText(file).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!stored.isEmpty())
        return stored;
    const QString fromEnvironment = qEnvironmentVariable("MERROWIN_UPDATE_SERVER").trimmed();
    return fromEnvironment.isEmpty() ? kDefaultServer : fromEnvironment;
}

QString UpdateListAddress()
{
    QString base = ServerAddress();
    // The list's path begins with a slash, so those at the end of the base are taken off, however
    // many there are.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + kListPath;
}

// Collects into a local list and copies it out at the very end, so a refusal at any step leaves
// the caller's `list` as it was. `problem` and `unusable` may both be null.
bool ParseUpdateList(const QByteArray& body, const QString& server, UpdateList& list, QString* problem, bool* unusable)
{
    if (unusable)
        *unusable = false;
    QByteArray bytes = body;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    // One kind of line end is chosen for the whole text. The pair is looked for first, since a
    // text with "\r\n" contains each of the single ones too. A text without any line end cannot
    // hold both a version and an address.
    QString separator;
    if (text.contains(QStringLiteral("\r\n")))
        separator = QStringLiteral("\r\n");
    else if (text.contains(QLatin1Char('\r')))
        separator = QStringLiteral("\r");
    else if (text.contains(QLatin1Char('\n')))
        separator = QStringLiteral("\n");
    else
        return refuse(problem, QStringLiteral("*** Merrowin: Update info has only one line or less ***"),
                      QStringLiteral("The server sent no update information."));

    UpdateList found;
    for (const QString& line : text.split(separator)) {
        // Four characters of key, one separator and at least one of value make six; anything
        // shorter is passed over, a DESC line without text among them. "VERS=2.4.1" gives the key
        // "VERS" and the value "2.4.1"; which character separates them is not looked at. Of a
        // repeated VERS, ADDR or HASH the last one counts, while DESC lines add up.
        if (line.size() <= 5)
            continue;
        const QString key = line.left(4);
        const QString value = line.mid(5);
        if (key == QLatin1String("VERS"))
            found.version = value;
        else if (key == QLatin1String("ADDR"))
            found.address = value;
        else if (key == QLatin1String("HASH"))
            found.digest = value;
        else if (key == QLatin1String("DESC"))
            found.description += value + QLatin1Char('\n');
    }
    // `unusable` is still false here: a text without these two, such as some other page sent in
    // place of the list, counts as no list at all.
    if (found.address.isEmpty() || found.version.isEmpty())
        return refuse(problem, QStringLiteral("*** Merrowin: DownloadAddress or LastVersion is empty ***"),
                      QStringLiteral("The update information names no version or no package."));

    // From here on the list names a version and a package, of a form that cannot be used.
    if (unusable)
        *unusable = true;
    // A version is shown to the user and names the package's file: each of its numbers is short.
    static const QRegularExpression version(QStringLiteral("^\\d{1,5}\\.\\d{1,5}\\.\\d{1,5}$"));
    if (!version.match(found.version).hasMatch())
        return refuse(problem, QStringLiteral("*** Merrowin: LastVersion in wrong format ***"),
                      QStringLiteral("The version in the update information is not three numbers of at most five "
                                     "digits."));

    const QUrl address(found.address, QUrl::StrictMode);
    const QUrl base(server);
    // The package must come over HTTPS from the host and port of the list's own server. A port
    // left out counts as 443 on both sides, so an address that spells out 443 matches a base that
    // does not.
    if (!address.isValid() || address.scheme() != QLatin1String("https") || !address.userInfo().isEmpty() ||
        address.host().compare(base.host(), Qt::CaseInsensitive) != 0 || address.port(443) != base.port(443))
        return refuse(problem, QStringLiteral("*** Merrowin: DownloadAddress is not on the update server ***"),
                      QStringLiteral("The package named in the update information is not on the update server."));

    static const QRegularExpression digest(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!digest.match(found.digest).hasMatch())
        return refuse(problem, QStringLiteral("*** Merrowin: Package digest is missing or not a SHA-256 ***"),
                      QStringLiteral("The update information gives no SHA-256 digest of the package."));
    // The download window compares this with the output of toHex(), which is in lower case; a
    // digest left in capitals would match no package.
    found.digest = found.digest.toLower();
    list = found;
    return true;
}

// Fills the shared values under a CheckUnit of its own, which nests when the caller already holds
// one. A caller that goes on to compare or record the result should hold a unit around the whole
// sequence.
bool GetNewVersionInfo(bool yield)
{
    CheckUnit unit;
    if (!unit.held())
        return false;
    const QUrl url(UpdateListAddress());
    // Without a connection the values of an earlier list stay, but its problem is cleared: the
    // result is then false with an empty LastProblem.
    if (!NetworkAvailability::IsConnected(url)) {
        LastProblem.clear();
        LastListUnusable = false;
        return false;
    }
    // Emptied before the request, so that a failure from here on leaves no version or package of
    // an earlier list behind. With LastVersion empty, IsNewBuild gives false, since the text does
    // not split into three numbers.
    DownloadAddress.clear();
    LastVersion.clear();
    PackageDigest.clear();
    NewVersionDesc.clear();
    LastProblem.clear();
    LastListUnusable = false;

    HttpGet::Options options;
    options.limits = HttpLimits::For(HttpLimits::Call::UpdateList);
    options.yield = yield;
    const HttpGet::Reply reply = HttpGet::Fetch(url, options);
    // Asked before the status and ok(), because this case also sets LastListUnusable: something
    // did arrive, but it cannot be used.
    if (reply.tooLarge) {
        SysLog::write(
            SysLog::LevelNotice,
            QStringLiteral("*** Merrowin: Update info is larger than %1 bytes ***").arg(options.limits.maxBody));
        LastProblem = reply.errorText;
        LastListUnusable = true;
        return false;
    }
    // Status 0 means that no status came, so there is none to name; that case goes on to the next
    // test, which tells why.
    if (reply.status != 0 && reply.status != 200) {
        SysLog::write(SysLog::LevelNotice,
                      QStringLiteral("*** Merrowin: Update server answered %1 ***").arg(reply.status));
        LastProblem = QStringLiteral("The update server answered with status %1.").arg(reply.status);
        return false;
    }
    if (!reply.ok()) {
        // No whole answer: refused, timed out, cut off, or a certificate that is not trusted.
        SysLog::write(SysLog::LevelNotice, QStringLiteral("*** Merrowin: Update info has only one line or less ***"));
        // A server with which no connection could be made in time (one that never completes the TLS
        // handshake among them) was not reached, as Research tells it; one that took the request and
        // then kept silent did not answer in time.
        LastProblem = reply.timedOut ? (reply.reached ? QStringLiteral("The update server did not answer in time.")
                                                      : QStringLiteral("The update server could not be reached."))
                                     : reply.errorText;
        return false;
    }
    UpdateList list;
    if (!ParseUpdateList(reply.body, ServerAddress(), list, &LastProblem, &LastListUnusable))
        return false;
    LastVersion = list.version;
    DownloadAddress = list.address;
    PackageDigest = list.digest;
    NewVersionDesc = list.description;
    return true;
}

bool IsNewer(const QString& listed, const QString& own)
{
    const QStringList mine = own.split(QLatin1Char('.'));
    if (mine.size() != 3) {
        KestrinAssert::Assert(false, QStringLiteral("UpdateShared.IsNewBuild"), QString(),
                              QStringLiteral("ShortVersion isn't in the form of 'X.X.X'."), false);
        return true;
    }
    const QStringList theirs = listed.split(QLatin1Char('.'));
    if (theirs.size() < 3) {
        SysLog::write(SysLog::LevelNotice, QStringLiteral("*** Merrowin: LastVersion in wrong format ***"));
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        const qint32 a = leadingNumber(mine.at(i));
        const qint32 b = leadingNumber(theirs.at(i));
        if (a < b)
            return true;
        if (b < a)
            return false;
    }
    return false;
}

bool IsNewBuild()
{
    return IsNewer(LastVersion, App::ShortVersion());
}

bool IsSkipped()
{
    const QString file = supportFile(QStringLiteral("SkippedVersions"));
    if (file.isEmpty() || !QFileInfo::exists(file))
        return false;
    const QString text = KestrinShared::ReadAllText(file);
    if (text.isEmpty() || !text.contains(QLatin1Char(';')))
        return false;
    // Whole entries are compared, so a skipped 12.1.0 does not hide 2.1.0, as a search in the text
    // would.
    return text.split(QLatin1Char(';')).contains(LastVersion);
}

// Each version is written with a semicolon after it, the form IsSkipped looks for: "2.1.0;"
// becomes "2.1.0;2.2.0;". A version skipped twice is listed twice, which does not change the
// answer.
void SkipVersion()
{
    const QString file = supportFile(QStringLiteral("SkippedVersions"));
    if (file.isEmpty())
        return;
    // The versions skipped before are written back with the new one: never in place of them.
    if (const std::optional<QString> skipped = KestrinShared::ReadAllTextIfReadable(file))
        KestrinShared::WriteAllText(file, *skipped + LastVersion + QLatin1Char(';'));
}

qint32 CheckPeriod(PeriodFile* found)
{
    PeriodFile ignored;
    // Gives the code below one variable to set, whether or not the caller asked how the file was
    // found.
    PeriodFile& how = found ? *found : ignored;
    how = PeriodFile::Unset;
    const QString file = supportFile(QStringLiteral("CheckPeriod"));
    if (file.isEmpty() || !QFileInfo::exists(file))
        return 0;
    const std::optional<QString> text = KestrinShared::ReadAllTextIfReadable(file);
    if (!text) {
        how = PeriodFile::Unreadable;
        return 0;
    }
    // The whole text must be one of the three digits. "1" with a line end after it is reported as
    // Other, yet is still read as period 1 below.
    static const QRegularExpression written(QRegularExpression::anchoredPattern(QStringLiteral("[012]")));
    how = text->isEmpty()                   ? PeriodFile::Unset
          : written.match(*text).hasMatch() ? PeriodFile::Written
                                            : PeriodFile::Other;
    return leadingNumber(*text);
}

bool NeedAutoCheck()
{
    const qint32 period = CheckPeriod();
    const QString file = supportFile(QStringLiteral("LastCheckTime"));
    if (file.isEmpty() || !QFileInfo::exists(file))
        return true;
    const QString text = KestrinShared::ReadAllText(file);
    // The date takes ten characters, as in "2024-05-17": the year at 0, the month at 5 and the day
    // at 8. A shorter text holds no full date and counts as no check so far.
    if (text.size() < 10)
        return true;
    const int year = leadingNumber(text.mid(0, 4));
    const int month = leadingNumber(text.mid(5, 2));
    const int day = leadingNumber(text.mid(8, 2));
    const QDate today = Clock::Now().toQDate();
    // Day and month numbers start again each January, so the differences below are not taken
    // against a date from an earlier year; such a date makes the check due for all three periods.
    if (year < today.year())
        return period == 0 || period == 1 || period == 2;
    switch (period) {
    case 0:
        return today.dayOfYear() - QDate(year, month, day).dayOfYear() >= 1;
    case 1:
        // Last checked on 3 March, the difference is 6 on the 9th and 7 on the 10th, when the
        // check falls due.
        return today.dayOfYear() - QDate(year, month, day).dayOfYear() >= 7;
    case 2:
        // Calendar months are counted, not days: after a check on 31 January the next is due on 1
        // February, since 2 - 1 = 1.
        return today.month() - month >= 1;
    default:
        return false;
    }
}

void SaveLastCheckedTime()
{
    const QString file = supportFile(QStringLiteral("LastCheckTime"));
    if (!file.isEmpty())
        KestrinShared::WriteAllText(file, Clock::Now().SQLDate());
}

// Falls back from Downloads to the desktop and then to the home folder. The stored choice wins
// only while it is a file URL of something that exists, so a folder deleted since, or a plain path
// without the "file" scheme, gives the fallback.
QString GetInstallerSavedPath()
{
    QString folder = QDir::homePath() + QStringLiteral("/Downloads");
    if (!QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath(); // a home without a desktop folder
    const QString fallback = QUrl::fromLocalFile(folder).toString();
    const QString file = supportFile(QStringLiteral("InstallerPath"));
    if (file.isEmpty() || !QFileInfo::exists(file))
        return fallback;
    const QString text = KestrinShared::ReadAllText(file);
    if (text.isEmpty())
        return fallback;
    const QUrl url(text);
    if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile()))
        return text;
    return fallback;
}

void AutoCheckUpdate()
{
    CheckUnit unit;
    if (!unit.held() || !NeedAutoCheck())
        return;
    if (!GetNewVersionInfo(false)) {
        SysLog::write(
            SysLog::LevelInfo,
            QStringLiteral("*** Merrowin: the Server is not available or you aren't connected to the internet ***"));
        return;
    }
    // Recorded only after a list was read and accepted, so a start without a connection does not
    // use up the day, week or month.
    SaveLastCheckedTime();
    if (!IsNewBuild()) {
        SysLog::write(SysLog::LevelInfo, QStringLiteral("*** Merrowin: No new version found ***"));
        return;
    }
    if (IsSkipped()) {
        SysLog::write(SysLog::LevelInfo,
                      QStringLiteral("*** Merrowin: ") + LastVersion + QStringLiteral(" has been skipped ***"));
        return;
    }
    CheckedOnStartup = true;
    const QString info = QStringLiteral("Merrowin ") + LastVersion + QStringLiteral(" is available (you have ") +
                         App::ShortVersion() + QStringLiteral(").") + QLatin1Char('\n') +
                         QStringLiteral("Would you like to download it now?");
    // Copied, like the text above, because the posted function runs later, when this unit may be
    // released and another check may have changed the shared values.
    const QString description = NewVersionDesc;
    // Widgets may be touched only on the application's own thread, so the dialog is filled and
    // shown there by a queued call, and this function returns without waiting for it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [info, description] {
            Window_update* w = Window_update::instance();
            w->SttNewInfo->setText(info);
            w->EdfDesc->setPlainText(description);
            w->show();
            if (App::MainWindowLoaded)
                if (Window_main* main = Window_main::existing())
                    main->repaint();
        },
        Qt::QueuedConnection);
}

void UnmountDiskImage() {}

} // namespace UpdateShared
