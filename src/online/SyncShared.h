#pragma once

#include "online/APIRequest.h"
#include "platform/HttpTransfer.h"

#include <QString>
#include <QUrl>
#include <optional>

class HttpAPICaller;

// Online sync: the service's address and connection settings, the blocking calls, the server's
// data information and the advice to upload or download at start and at quit.
namespace SyncShared {

// The direction chosen at an advice question: 1 download, 2 upload, 0 none. The sync wizard
// takes it over when it opens and sets it back to 0.
extern int AutoSelectMode;

// Seconds from 1904-01-01 00:00:00 to 1970-01-01 00:00:00: the service counts its times from
// 1970, the diary's LastModification from 1904.
constexpr qint64 SecondsFrom1904To1970 = 2082844800LL;

// The service's base address (scheme, host and port): the support folder's one-value file
// "OnlineServiceAddress" when it holds an https address, else DefaultServiceAddress.
extern const QString DefaultServiceAddress;
QString ServiceAddressFile();
QUrl ServiceAddress();
// The address of the form posts, the base address + "/api.php", and of the service's own pages.
QUrl APIAddress();
QUrl ServicePage(const QString& path);

// A message of the sync, with the smaller explanation under it: every text is shown as it is,
// never read as markup.
void ShowMessage(const QString& text, const QString& explanation = QString());

// The most of a text of the service that a message, a label or a log file shows.
constexpr qsizetype ShownServiceChars = 300;
// A text that the service sent (its error message, a name or value it gave) as the program shows
// it: one paragraph, its line breaks and other control characters each run made one blank, and
// cut after ShownServiceChars characters with "..." (never inside a character). A text that had
// to be cut is logged at `location` by its length, never by its content.
QString ServiceText(const QString& text, const QString& location);

// The number at the start of a text (sign, digits, a fraction, an exponent), 0 when the text
// does not begin with one; and that number made whole, within the range of an Int32.
double Val(const QString& text);
qint32 IntVal(const QString& text);

// Whether a text is a day as the diary keys it: 'YYYY-MM-DD' of a date that exists.
bool IsDayText(const QString& text);

// The password digest the service takes as `pwd`: the MD5 digest of the UTF-8 password in
// lower-case hexadecimal, every byte as two digits but the first, which has no leading zero
// (31 or 32 characters).
QString PasswordDigest(const QString& password);
// Whether a text has the form of such a digest.
bool IsPasswordDigest(const QString& text);
// The remembered digest as stored in the settings (Blowfish with the program's key, Base64 in
// lines of 76 characters); empty when it cannot be enciphered.
QString EncipherDigest(const QString& digest);
// The digest back from its stored form; nothing when the stored text does not decipher into a
// digest (another key, damage): such a value is never sent.
std::optional<QString> DecipherDigest(const QString& stored);

// The proxy of the settings applied to a connection: the proxy when ProxyUsed is on (and its
// port is 1 to 65535), none otherwise.
void SetProxy(HttpAPICaller* socket);
void SetProxy(HttpTransfer::Request* request);
// The secure connection on (port 443) or off (port 80); nothing for a missing socket.
void EnableSecure(HttpAPICaller* socket, bool secure);

// How a blocking call ended: no answer (no network connection, a server that could not be
// reached), an answer with a status other than 200, an answer past its limits, a server that took
// the request and whose answer did not come in time, a connection broken off before the answer
// came whole, no call at all because the network layer could not be started
// (CurlLibrary::NotStartedText says why), or the body of a status 200.
enum class Answer { None, Status, TooLarge, Late, BrokenOff, NotStarted, Body };

// A blocking call: posts the fields once to the service's API address over HTTPS on a
// connection of its own (the proxy of the settings applied) and waits at most `timeoutSeconds`
// while the calling thread's events go on. The reply body; empty when there is no network
// connection, the call failed or timed out, the status was not 200, or the reply passed its
// limits, HttpAPICaller::ReplyLimit or the header's (then logged, and read no further).
// `answer` tells which.
QString PostBlocking(const APIRequest& fields, int timeoutSeconds, Answer* answer = nullptr);

// What one side holds: its first and last day ('YYYY-MM-DD', empty when none), its number of
// days (-1 when unknown) and the time of its last change (-1 when none).
struct DataInfo
{
    QString first;
    QString last;
    qint32 count = -1;
    double modificationTime = -1;
};

// Asks the service what the account of the settings' WebUserName holds ("get_data_info"): true
// when a reply was read without a failure; `info` keeps what the reply does not carry. Its
// modificationTime counts seconds from 1970.
bool GetServerDataInfo(DataInfo& info);
// The diary's own information; its modificationTime is LastModification (seconds from 1904).
bool GetLocalDataInfo(DataInfo& info);

// The advice: 1 when the online data are newer (asked at start), 2 when the local data are
// newer (asked at quit), else 0. UserDataCheck asks the service and the diary.
int Advice(bool atStart, const DataInfo& server, const DataInfo& local);
int UserDataCheck(bool atStart);
// The wizard's suggestion after a login: 1 download, 2 upload, or `current` when the two
// sides do not decide.
int Suggestion(int current, const DataInfo& server, const DataInfo& local);

} // namespace SyncShared
