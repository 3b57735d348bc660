#include "charts/ChartsShared.h"

#include "database/MerDatabase.h"
#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "platform/Dialogs.h"
#include "platform/DiskRoom.h"
#include "platform/ResourceFolder.h"
#include "platform/SqlDatabase.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <future>
#include <mutex>
#include <utility>

namespace ChartsShared {

bool FirstTimeShowCharts = true;
qint32 PopupChartsType = 0;

const QStringList& ComponentFiles()
{
    static const QStringList files{
        QStringLiteral("images/arrow.gif"),  QStringLiteral("images/capsule.gif"),
        QStringLiteral("images/pen.gif"),    QStringLiteral("js/jquery.js"),
        QStringLiteral("js/jquery.flot.js"), QStringLiteral("js/merrowincharts.js"),
        QStringLiteral("styles/style.css"),
    };
    return files;
}

namespace {

// Makes the destination root and its folders; false when the support folder cannot hold them.
bool prepareDestination(const QString& destination)
{
    QDir root(destination);
    bool ok = root.mkpath(QStringLiteral("."));
    for (const char* folder : {"images", "js", "styles"})
        ok = root.mkpath(QLatin1String(folder)) && ok;
    return ok;
}

// Walks the component set: `all` replaces every file, otherwise only missing files are copied.
// Returns whether every file of the set is now a copy of the source's; `failed` tells whether
// something went wrong on the way (a message is due).
// Reads no setting and shows nothing, so that it may run on a thread of its own: `resources` is
// the resources folder (empty when it is not there), `destination` the support folder's "Charts".
// Why a chart file could not be put in `to`: a full disk in plain words, the system's words as
// the detail.
QString causeOf(const QString& to, const QString& error, int systemError, qint64 needed)
{
    QString cause;
    if (DiskRoom::failedForRoom(QFileInfo(to).absolutePath(), 0, systemError, needed))
        cause = QStringLiteral("The disk that holds Merrowin's support folder is full. Make room on that disk, then "
                               "start Merrowin again; the charts are updated then.\n\n");
    return cause + QStringLiteral("Details: ") +
           (error.isEmpty() ? QStringLiteral("The file could not be written.") : error) + QStringLiteral(" (") +
           QDir::toNativeSeparators(to) + QLatin1Char(')');
}

bool copySet(const QString& resources, const QString& destination, bool all, bool& failed, QString* why = nullptr)
{
    failed = false;
    if (resources.isEmpty()) {
        failed = true;
        if (why)
            *why = QStringLiteral("The program's own chart files were not found.");
        return false;
    }
    if (!prepareDestination(destination)) {
        const int madeError = errno;
        failed = true;
        if (why)
            *why = causeOf(destination + QStringLiteral("/js"),
                           QStringLiteral("The folders of the chart files could "
                                          "not be made."),
                           madeError, 4096);
        return false;
    }
    const QString source = resources + QStringLiteral("/Charts");
    if (!QFileInfo(source).isDir())
        return false;
    bool complete = true;
    for (const QString& file : ComponentFiles()) {
        const QString from = source + QLatin1Char('/') + file;
        const QString to = destination + QLatin1Char('/') + file;
        const QFileInfo target(to);
        if (all && (target.exists() || target.isSymLink())) {
            QFile old(to);
            if (!old.remove()) {
                failed = true;
                if (why)
                    *why = QStringLiteral("Details: ") + old.errorString() + QStringLiteral(" (") +
                           QDir::toNativeSeparators(to) + QLatin1Char(')');
                return false;
            }
        }
        if (!QFileInfo(from).isFile()) {
            complete = false;
            continue;
        }
        if (!all && QFileInfo::exists(to))
            continue;
        QFile in(from);
        if (!in.copy(to)) {
            const int copyError = errno;
            failed = true;
            if (why)
                *why = causeOf(to, in.errorString(), copyError, QFileInfo(from).size());
            return false;
        }
        // A copy of a read-only resource stays writable, so the next update can replace it.
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    }
    return complete;
}

bool copySet(bool all, bool& failed, QString* why = nullptr)
{
    return copySet(KestrinShared::GetResourceFolder(), GlobalFunctions::SupportFolder() + QStringLiteral("/Charts"),
                   all, failed, why);
}

QString componentSetMarker(const QString& resources)
{
    if (resources.isEmpty())
        return {};
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const QString& file : ComponentFiles()) {
        QFile f(resources + QStringLiteral("/Charts/") + file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray name = file.toUtf8();
        const QByteArray content = f.readAll();
        // Lengths first, so that no two sets give the same stream of bytes.
        digest.addData(QByteArray::number(name.size()) + ':' + name + QByteArray::number(content.size()) + ':');
        digest.addData(content);
    }
    return QString::fromLatin1(digest.result().toHex());
}

QString installedMarker(const QString& file)
{
    QFile f(file);
    if (QFileInfo(f).isDir() || !f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine()).trimmed();
}

const QString kCheckFailed = QStringLiteral("An unknown error occur when checking files.");
const QString kUpdateFailed = QStringLiteral("An error occur when updating Merrowin charts.");

// The install started ahead.
std::mutex g_installMutex;
std::shared_future<void> g_install;

} // namespace

QString ComponentSetMarker()
{
    return componentSetMarker(ResourceFolder::path());
}

InstallOutcome InstallSet(const InstallPlaces& places)
{
    // The marker names the set by its content, so a program that carries changed chart files
    // replaces the installed ones; it is written only after a whole update, so a failed one is
    // tried again next start.
    const QString destination = places.support + QStringLiteral("/Charts");
    const QString marker = componentSetMarker(places.resources);
    bool failed = false;
    if (!marker.isEmpty() && installedMarker(destination + QStringLiteral("/version")) == marker) {
        copySet(places.resources, destination, false, failed);
        return {failed ? kCheckFailed : QString(), QString(), QString(), QString()};
    }
    QString why;
    const bool complete = copySet(places.resources, destination, true, failed, &why);
    if (failed)
        return {kUpdateFailed, QString(), QString(), why};
    if (!complete)
        return {};
    return {QString(), marker, destination + QStringLiteral("/version"), QString()};
}

void Finish(const InstallOutcome& outcome)
{
    if (!outcome.problem.isEmpty())
        Dialogs::message(outcome.problem, outcome.explanation);
    if (!outcome.marker.isEmpty())
        KestrinShared::WriteAllText(outcome.markerFile, outcome.marker); // if it fails, the next start updates again
}

InstallPlaces CurrentPlaces()
{
    return {KestrinShared::GetResourceFolder(), GlobalFunctions::SupportFolder()};
}

void InstallSetAhead(std::function<void(const InstallOutcome&)> whenDone)
{
    std::lock_guard lock(g_installMutex);
    g_install = std::async(std::launch::async, [places = CurrentPlaces(), whenDone = std::move(whenDone)] {
                    whenDone(InstallSet(places));
                }).share();
}

void WaitForInstall()
{
    std::shared_future<void> pending;
    {
        std::lock_guard lock(g_installMutex);
        pending = g_install;
    }
    if (pending.valid())
        pending.wait();
}

void CheckAnyChart()
{
    bool failed = false;
    copySet(false, failed);
    if (failed)
        Dialogs::message(kCheckFailed);
}

bool UpdateAnyCharts()
{
    bool failed = false;
    QString why;
    const bool complete = copySet(true, failed, &why);
    if (failed)
        Dialogs::message(kUpdateFailed, why);
    return complete && !failed;
}

void ConfigureAnyChart() {}

QString ShortDate(const Date& day)
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return day.ShortDate();
    return locale.toString(day.toLocalWallClock().date(), QLocale::ShortFormat);
}

QList<ChartData> GetDataForCharts(const Date& first, const Date& last, const SqlHelpers::Reach& reach)
{
    return ChartData::LoadRange(first, last, QStringLiteral("ChartsShared.GetDataForCharts"), reach);
}

QList<ChartData> GetValuesForCharts(const Date& first, const Date& last, const SqlHelpers::Reach& reach)
{
    return ChartData::LoadValues(first, last, QStringLiteral("ChartsShared.GetDataForCharts"), reach);
}

SqlHelpers::ReadAnswer<ItemCaptions> ReadItemCaptions()
{
    using Answer = SqlHelpers::ReadAnswer<ItemCaptions>;
    const QString place = QStringLiteral("ChartsShared.ReadItemCaptions");
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return Answer::Failed({});
    QMutexLocker<QRecursiveMutex> lock(&db->accessMutex());
    SqlHelpers::Failure failure;
    if (!SqlHelpers::ConnectOrShow(*db, SqlHelpers::At(place), {.quiet = true, .failure = &failure}))
        return Answer::Failed(failure);
    ItemCaptions captions;
    const std::pair<const char*, QStringList*> lists[] = {
        {"Stay", &captions.stay}, {"Trigger", &captions.trigger}, {"Symptom", &captions.symptom}};
    for (const auto& [type, list] : lists) {
        auto rs = db->SQLSelect(QStringLiteral("SELECT Caption FROM RecordItemDefine WHERE (CanBeShowed = 'True' OR "
                                               "CanBeShowed = 'true' OR CanBeShowed = 1) AND UIType = ? ORDER BY "
                                               "Number"),
                                {QString::fromLatin1(type)});
        if (!rs) {
            const Answer failed = Answer::Failed({db->ErrorCode(), db->ErrorMessage()});
            db->Close();
            return failed;
        }
        for (; !rs->IsEOF(); rs->MoveNext())
            list->append(rs->Field(QStringLiteral("Caption")).StringValue());
        rs->Close();
    }
    db->Close();
    return Answer::Of(std::move(captions));
}

} // namespace ChartsShared
