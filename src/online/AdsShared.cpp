#include "online/AdsShared.h"

#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "online/APIRequest.h"
#include "online/DownloadReader.h"
#include "online/ReplyNode.h"
#include "online/SyncShared.h"
#include "platform/Dialogs.h"
#include "platform/NetworkAvailability.h"
#include "platform/PrivateFiles.h"
#include "platform/SaveFile.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"
#include "support/UUID.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QThread>
#include <QUuid>
#include <optional>

namespace AdsShared {

namespace {

// The pages shown in this run, by message id; used on the event loop only.
std::optional<QHash<QString, QString>> g_cache;

// A viewer id made in this run and not in the settings yet (guarded by the database's lock). It
// goes into the settings with the first answer of the service: until then no save of the
// settings carries it, so a start that reaches no service leaves the diary as it was.
QString g_newViewersID;

constexpr int kTimeoutSeconds = 20;

struct Reply
{
    Outcome outcome = Outcome::NoReply;
    bool hasData = false;
    QString dataText;              // the text of "data" (the count call)
    QHash<QString, QString> items; // its items by key in lower case; a later item wins
    QString serviceText;           // what the service said when it refused, as a message shows it
};

bool onEventLoop()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Stores a viewer id made in this run: the service has now seen it.
void keepViewersID()
{
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db || !db->Setting)
        return;
    db->ChangeSettings(QStringLiteral("Your research messages' viewer id was not saved"), [](MerSettings& s) {
        if (g_newViewersID.isEmpty() || !s.AdsViewersID.isEmpty())
            return false;
        s.AdsViewersID = g_newViewersID;
        g_newViewersID.clear();
        return true;
    });
}

APIRequest request(const QString& function)
{
    APIRequest r(function);
    r.Set(QStringLiteral("user"), GetViewersID());
    return r;
}

APIRequest messageRequest(const QString& function, const QString& id, bool withClient)
{
    APIRequest r = request(function);
    r.Set(QStringLiteral("ad"), id);
    if (withClient)
        r.Set(QStringLiteral("client"), QStringLiteral("desktop"));
    return r;
}

// One call of the service. The reply counts only when its root holds a "function" echoing the
// call and a "type" of "S", and every part read from "data" is whole; a reply that cannot be
// read is logged by its operation and length, never by its content.
Reply call(const APIRequest& fields, const QString& location, bool showMessages = true)
{
    // A call of the start-up check shows nothing: no box may wait for the event loop there.
    const auto showOnEventLoop = [showMessages](const QString& text) {
        if (showMessages && onEventLoop())
            SyncShared::ShowMessage(text);
    };
    Reply reply;
    if (!NetworkAvailability::IsOnline()) {
        reply.outcome = Outcome::Offline;
        return reply;
    }
    // A call names the viewer by the id in this diary's settings: none when they cannot be read
    // (GetViewersID has told why), and then nothing is asked.
    if (fields.Value(QStringLiteral("user")).isEmpty()) {
        reply.outcome = Outcome::Unread;
        return reply;
    }
    const QString function = fields.Function();
    SyncShared::Answer answer = SyncShared::Answer::None;
    const QString text = SyncShared::PostBlocking(fields, kTimeoutSeconds, &answer);
    // A server that answered with an error status, or more than an answer holds, was reached: it
    // failed on its side, or sent what cannot be read.
    if (answer == SyncShared::Answer::Status)
        reply.outcome = Outcome::ErrorStatus;
    else if (answer == SyncShared::Answer::TooLarge)
        reply.outcome = Outcome::Unreadable;
    else if (answer == SyncShared::Answer::Late)
        reply.outcome = Outcome::Late;
    else if (answer == SyncShared::Answer::BrokenOff)
        reply.outcome = Outcome::BrokenOff;
    else if (answer == SyncShared::Answer::NotStarted)
        reply.outcome = Outcome::NotStarted;
    if (text.isEmpty())
        return reply;

    const auto unreadable = [&] {
        KestrinAssert::OutputLog(false, location, QString(),
                                 QStringLiteral("%1: the reply (status 200, %2 characters) could not be read.")
                                     .arg(function)
                                     .arg(text.size()));
        reply = Reply();
        reply.outcome = Outcome::Unreadable;
        return reply;
    };
    const std::optional<ReplyNode> root = ReplyNode::Parse(text);
    if (!root)
        return unreadable();
    if (!root->HasChildren()) {
        showOnEventLoop(QStringLiteral("Failed to parse data returned by the server (no node found)."));
        reply.outcome = Outcome::Unreadable;
        return reply;
    }
    bool echoed = false;
    bool succeeded = false;
    bool otherCall = false; // an echo that names another call
    bool refused = false;   // a type other than "S": the service said no
    try {
        for (const ReplyNode& child : root->Children) {
            if (child.Is("function")) {
                const bool same = child.Text().compare(function, Qt::CaseInsensitive) == 0;
                echoed = same;
                otherCall = otherCall || !same;
            } else if (child.Is("type")) {
                const bool success = DownloadReader::Is(child.Text(), "S");
                succeeded = success;
                refused = refused || !success;
            } else if (child.Is("data")) {
                reply.hasData = true;
                reply.dataText = child.TextOrEmpty();
                for (const ReplyNode& item : child.Children) {
                    if (!item.Is("item"))
                        continue;
                    if (item.Children.size() < 2)
                        throw ReplyFault("an item without its key or value");
                    const QString key = item.Children.at(0).Text();
                    const ReplyNode& value = item.Children.at(1);
                    if (value.HasChildren())
                        reply.items.insert(key.toLower(), value.Text());
                }
            }
        }
    } catch (const ReplyFault&) {
        return unreadable();
    }
    if (refused || otherCall || !echoed || !succeeded) {
        // The reply itself is never shown: the service's own words, when it gave any, stand in its place.
        const QString words = DownloadReader::ShownErrorMessage(text, location);
        showOnEventLoop(QStringLiteral("An internal error occurred: failed to submit an user status. ") +
                        (words.isEmpty() ? QString() : QLatin1Char('\n') + words));
        reply = Reply();
        reply.outcome = refused ? Outcome::Refused : Outcome::Unreadable;
        if (refused)
            reply.serviceText = words;
        return reply;
    }
    reply.outcome = Outcome::Success;
    keepViewersID();
    return reply;
}

QStringList ids(const QString& text)
{
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

// Makes the cache folder, putting it in the place of a file of its name.
void makeCacheFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if ((info.exists() || info.isSymLink()) && !info.isDir())
        QFile::remove(folder);
    if (!QFileInfo(folder).isDir())
        PrivateFiles::makeFolder(folder);
}

QString newViewersID()
{
    QString numbers;
    for (int i = 0; i < 6; ++i)
        numbers += QString::number(QRandomGenerator::global()->bounded(1000000));
    QString uuid;
    try {
        uuid = UUID::NewUUIDV4().Operator_Convert();
    } catch (...) {
        uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    return QLatin1Char('@') + numbers + uuid;
}

} // namespace

QString GetViewersID()
{
    // Never the id of a diary that a restore replaced: settings it could not read are read again;
    // none while they cannot be. Made on the event loop's thread, so that both threads see one id.
    QString id;
    MerDatabase::ReadSettings(QStringLiteral("The research messages could not be loaded"),
                              [&id](const MerSettings& s) {
                                  if (!s.AdsViewersID.isEmpty()) {
                                      id = s.AdsViewersID;
                                      return;
                                  }
                                  if (g_newViewersID.isEmpty())
                                      g_newViewersID = newViewersID();
                                  id = g_newViewersID;
                              });
    return id;
}

QStringList GetAdsIDList(QStringList& unviewed, Outcome* outcome, QString* refusal)
{
    // The window tells in its own words why the list did not come: the call shows nothing.
    const Reply reply =
        call(request(QStringLiteral("get_ads_list")), QStringLiteral("AdsShared.GetAdsIDList"), false);
    if (outcome)
        *outcome = reply.outcome;
    if (refusal)
        *refusal = reply.serviceText;
    if (reply.outcome != Outcome::Success)
        return QStringList();
    unviewed = ids(reply.items.value(QStringLiteral("unviewed_ads")));
    return unviewed + ids(reply.items.value(QStringLiteral("viewed_ads")));
}

int GetUnviewedAdsCount()
{
    qint32 stored = 0;
    // The count of a diary that a restore replaced is not this one's: nothing is asked.
    if (GlobalFunctions::db &&
        !MerDatabase::ReadSettings(QStringLiteral("The research messages were not counted"),
                                   [&stored](const MerSettings& s) { stored = s.AdsCount; }))
        return 0;
    const Reply reply =
        call(request(QStringLiteral("count_unviewed_ads")), QStringLiteral("AdsShared.GetUnviewedAdsCount"), false);
    // A "data" without text holds no count.
    if (reply.outcome != Outcome::Success || !reply.hasData || reply.dataText.isEmpty())
        return stored;
    const qint32 count = SyncShared::IntVal(reply.dataText);
    SaveAdsCount(count);
    return count;
}

void SaveAdsCount(qint32 count)
{
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db || !db->Setting)
        return;
    db->ChangeSettings(QStringLiteral("The number of unread research messages was not saved"),
                       [count](MerSettings& s) {
                           if (s.AdsCount == count)
                               return false; // already stored: the diary file is not written again
                           s.AdsCount = count;
                           return true;
                       });
}

QString ShowAd(const QString& id, Outcome* outcome, QString* refusal)
{
    const auto ended = [&](Outcome how, const QString& words = QString()) {
        if (outcome)
            *outcome = how;
        if (refusal)
            *refusal = words;
    };
    const QString folder = CacheFolder();
    makeCacheFolder(folder);
    if (!IsUsableID(id)) {
        ended(Outcome::Unreadable);
        return QString();
    }
    if (!g_cache)
        g_cache.emplace();
    ended(Outcome::Success);
    if (const auto it = g_cache->constFind(id); it != g_cache->cend())
        return it.value();
    const QString file = QDir(folder).filePath(id);
    if (QFileInfo(file).isFile()) {
        const QString kept = KestrinShared::ReadAllText(file);
        if (!kept.isEmpty()) {
            g_cache->insert(id, kept);
            return kept;
        }
    }
    // As for the list: the window says why the page did not come.
    const Reply reply = call(messageRequest(QStringLiteral("show_ad_for_one_user"), id, true),
                             QStringLiteral("AdsShared.ShowAd"), false);
    ended(reply.outcome, reply.serviceText);
    if (reply.outcome != Outcome::Success)
        return QString();
    const QString page =
        PageText(reply.items.value(QStringLiteral("ad_header")), reply.items.value(QStringLiteral("ad_body")),
                 reply.items.value(QStringLiteral("ad_footer")));
    g_cache->insert(id, page);
    // A page that cannot be written stays in memory for this run.
    SaveFile::writeFile(file, page.toUtf8(), SaveFile::Access::Private);
    return page;
}

void OneAdClicked(const QString& id)
{
    if (!IsUsableID(id))
        return;
    call(messageRequest(QStringLiteral("one_ad_clicked"), id, true), QStringLiteral("AdsShared.OneAdClicked"));
}

void DeleteAd(const QString& id)
{
    if (!IsUsableID(id))
        return;
    const Reply reply =
        call(messageRequest(QStringLiteral("delete_one_ad"), id, false), QStringLiteral("AdsShared.DeleteAd"));
    if (reply.outcome != Outcome::Success)
        return;
    if (g_cache)
        g_cache->remove(id);
    QFile::remove(QDir(CacheFolder()).filePath(id));
}

QString PageText(const QString& header, const QString& body, const QString& footer)
{
    static const QString style = QStringLiteral("<style type=\"text/css\"> \r"
                                                "p {font-family: arial, verdana, sans-serif; font-size:#SIZE#}\r"
                                                "</style> ");
    return QStringLiteral("<html>") + QString(style).replace(QStringLiteral("#SIZE#"), QStringLiteral("13")) +
           QStringLiteral("<body><p>") + header + QStringLiteral("<p/>") + body + footer + QStringLiteral("<html/>");
}

bool IsUsableID(const QString& id)
{
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..") && !id.contains(QLatin1Char('/')) &&
           !id.contains(QLatin1Char('\\')) && !id.contains(QChar(0));
}

QString CacheFolder()
{
    return QDir(GlobalFunctions::SupportFolder()).filePath(QStringLiteral("Research"));
}

void ForgetMemoryCache()
{
    g_cache.reset();
}

} // namespace AdsShared
