#pragma once

#include <QString>
#include <QStringList>

// Research messages: HTML messages that the online service holds for the program's anonymous
// viewer identity. Every call goes to the service's API address over HTTPS (the sync's base
// address and certificate checks) and carries the viewer identity, never the account's name or
// password. A reply counts only when it echoes the call's function and has type "S"; any other
// reply changes nothing.
namespace AdsShared {

// The anonymous viewer id: "@", six random numbers of 0 to 999999 and a new UUID; made on first
// use and returned unchanged afterwards. A new id is saved with the settings once the service
// has answered a call that carried it.
QString GetViewersID();

// How a call of the service ended: no connection, a service that could not be reached, a reply
// that said no (a type other than "S", or an HTTP status other than 200), a reply that could not
// be read, was larger than any answer or answered another call, a service that took the call and
// whose answer did not come whole in time, a connection broken off before the answer came, no
// call because the network layer could not be started (CurlLibrary::NotStartedText says why), no
// call because the settings that hold the viewer id could not be read (told as they were read),
// or the answer asked for.
// ErrorStatus: the service answered with an error status of HTTP (500, 503: a fault on its side),
// which is no refusal of the call.
enum class Outcome { Offline, NoReply, Refused, ErrorStatus, Unreadable, Late, BrokenOff, NotStarted, Unread, Success };

// The ids of the viewer's messages, the unread ones first. `unviewed` becomes the unread ids;
// when the list cannot be had the result is empty and `unviewed` is left as it was. `outcome`
// tells how the call ended, and `refusal` what the service said when it said no, as a message
// shows it (SyncShared::ServiceText).
QStringList GetAdsIDList(QStringList& unviewed, Outcome* outcome = nullptr, QString* refusal = nullptr);

// The number of unread messages as the service counts it, stored as AdsCount; the stored count
// when the service cannot tell. Shows no message: the start-up check asks from its own thread.
int GetUnviewedAdsCount();

// Stores the unread count as AdsCount and saves the settings.
void SaveAdsCount(qint32 count);

// The page of one message: from memory, else from its file in the "Research" cache folder,
// else from the service (then kept in both). Empty text when no page can be had, and for an id
// that cannot name a file inside the cache folder (an answer that cannot be read). `outcome`
// tells how the page was had, or why not, and `refusal` what the service said when it said no,
// as for GetAdsIDList.
QString ShowAd(const QString& id, Outcome* outcome = nullptr, QString* refusal = nullptr);

// Tells the service that a link of the message was followed. An id that IsUsableID refuses is
// sent nowhere, by this and by DeleteAd.
void OneAdClicked(const QString& id);

// Deletes the message for this viewer at the service; once the service confirms it, its page
// leaves both caches.
void DeleteAd(const QString& id);

// The page text of a message from its three parts.
QString PageText(const QString& header, const QString& body, const QString& footer);

// Whether an id can name a file inside the cache folder: not empty, no "/", "\" or NUL, and
// neither "." nor "..".
bool IsUsableID(const QString& id);

// The cache folder "Research" in the support folder.
QString CacheFolder();

// Forgets the pages kept in memory, as a new run starts without them (for tests).
void ForgetMemoryCache();

} // namespace AdsShared
