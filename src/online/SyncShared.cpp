/*
 * Gathers what a sync needs around its network calls: the service's address, the proxy, password
 * digests, number parsing, one blocking form post and the comparison of two sides' data.
 * UserDataCheck shows the main path: it reads the account name, has GetServerDataInfo post through
 * PostBlocking and parse the reply into a DataInfo, fills a second one from the diary with
 * GetLocalDataInfo, and lets Advice weigh the two. Stored settings come in through readSettings,
 * whose empty optional means they could not be read, which is different from a setting that is
 * merely empty.
 */
#include "online/SyncShared.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "online/DownloadReader.h"
#include "online/HttpAPICaller.h"
#include "online/ReplyNode.h"
#include "platform/Dialogs.h"
#include "platform/HttpLimits.h"
#include "platform/HttpTransfer.h"
#include "platform/NetworkAvailability.h"
#include "record/MerDate.h"
#include "support/Blowfish.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QMutexLocker>
#include <QNetworkReply>
#include <optional>

namespace SyncShared {

int AutoSelectMode = 0;

const QString DefaultServiceAddress = QStringLiteral("https://online.merrowin.example");

namespace {

struct ProxySettings
{
    // True when the stored proxy is switched on, has an address and has a port from 1 to 65535.
    // Test it before using the other two fields, which are copied from the settings even when it
    // is false.
    bool used = false;
    QString address;
    int port = 0;
};

// What is told when the settings that a call needs cannot be read: the call is not made.
const QString kNotChecked = QStringLiteral("Merrowin could not compare your data with the online database");
const QString kNotConnected = QStringLiteral("Merrowin did not connect to the online service");

// Reads the settings object under the database's lock (the check thread asks too), after reading
// it again where a restore could not: nothing of the diary a restore replaced is taken for this
// one's. No value when they cannot be read; `notDone` has then been told once. Without a diary
// there is nothing stored, and the value is the default.
template <typename F>
auto readSettings(const QString& notDone, F read) -> std::optional<decltype(read(std::declval<const MerSettings&>()))>
{
    using Result = decltype(read(std::declval<const MerSettings&>()));
    // The default is still a value, so a caller that stops on nullopt goes on here, for example
    // with an empty account name.
    if (!GlobalFunctions::db)
        return Result{};
    std::optional<Result> value;
    MerDatabase::ReadSettings(notDone, [&](const MerSettings& s) { value = read(s); });
    return value;
}

std::optional<ProxySettings> proxySettings()
{
    return readSettings(kNotConnected, [](const MerSettings& s) {
        ProxySettings p;
        p.used = s.ProxyUsed && !s.ProxyAddress.isEmpty() && s.ProxyPort >= 1 && s.ProxyPort <= 65535;
        p.address = s.ProxyAddress;
        p.port = s.ProxyPort;
        return p;
    });
}

// The first child element of an element, or nothing.
const ReplyNode* firstElement(const ReplyNode& node)
{
    for (const ReplyNode& child : node.Children)
        if (!child.IsText)
            return &child;
    return nullptr;
}

const ReplyNode* lastElement(const ReplyNode& node)
{
    for (auto it = node.Children.crbegin(); it != node.Children.crend(); ++it)
        if (!it->IsText)
            return &*it;
    return nullptr;
}

// The times of both sides: 1 when the online data changed later, 2 when the local data did,
// 0 when both changed at the same second, -1 when the times do not decide.
int byTime(const DataInfo& server, const DataInfo& local)
{
    const bool serverKnown = server.modificationTime > -1;
    const bool localKnown = local.modificationTime > -1;
    if (serverKnown && localKnown) {
        // The online time is moved to the diary's starting point before the comparison, so 0
        // online equals 2082844800 here. The casts drop fractions, which makes two changes within
        // the same second equal.
        const qint64 online = qint64(server.modificationTime) + SecondsFrom1904To1970;
        const qint64 here = qint64(local.modificationTime);
        return here < online ? 1 : online < here ? 2 : 0;
    }
    // Exactly -1 marks a side without a recorded change, and the side that has a time then wins.
    // When both are -1, the result is -1 and the callers turn to counts and days.
    if (serverKnown && local.modificationTime == -1)
        return 1;
    if (localKnown && server.modificationTime == -1)
        return 2;
    return -1;
}

// The days decide: a side without a first or last day takes no part in that comparison.
bool holdsMoreOnline(const DataInfo& server, const DataInfo& local)
{
    // One of the three conditions is enough, so this and holdsMoreLocally can both be true for the
    // same pair, as when one side has more days and the other an earlier first day. Comparing the
    // strings works because YYYY-MM-DD sorts in calendar order.
    return local.count < server.count ||
           (!server.first.isEmpty() && !local.first.isEmpty() && server.first < local.first) ||
           (!server.last.isEmpty() && !local.last.isEmpty() && server.last > local.last);
}

bool holdsMoreLocally(const DataInfo& server, const DataInfo& local)
{
    return server.count < local.count ||
           (!server.first.isEmpty() && !local.first.isEmpty() && local.first < server.first) ||
           (!server.last.isEmpty() && !local.last.isEmpty() && local.last > server.last);
}

} // namespace

QString ServiceAddressFile()
{
    return QDir(GlobalFunctions::SupportFolder()).filePath(QStringLiteral("OnlineServiceAddress"));
}

QUrl ServiceAddress()
{
    const QString stored = KestrinShared::ReadAllText(ServiceAddressFile()).section(QLatin1Char('\n'), 0, 0).trimmed();
    const QUrl url(stored, QUrl::StrictMode);
    // Only a bare base address is accepted, because callers put their own path on it. An address
    // with a port and a single slash passes and loses the slash below; one with a folder in its
    // path, or with plain http, gives way to DefaultServiceAddress.
    const bool usable = url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
                        url.userInfo().isEmpty() && (url.path().isEmpty() || url.path() == QLatin1String("/")) &&
                        !url.hasQuery() && !url.hasFragment();
    QUrl base = usable ? url : QUrl(DefaultServiceAddress);
    base.setPath(QString());
    return base;
}

QUrl APIAddress()
{
    return ServicePage(QStringLiteral("/api.php"));
}

QUrl ServicePage(const QString& path)
{
    QUrl url = ServiceAddress();
    // The path has to begin with a slash: QUrl treats a host followed by a relative path as
    // invalid.
    url.setPath(path);
    return url;
}

void ShowMessage(const QString& text, const QString& explanation)
{
    Dialogs::MessageBox box;
    box.message = text;
    box.explanation = explanation;
    box.plainText = true;
    Dialogs::showMessageBox(box);
}

QString ServiceText(const QString& text, const QString& location)
{
    const bool cut = text.size() > ShownServiceChars;
    qsizetype end = cut ? ShownServiceChars : text.size();
    // The 300th UTF-16 unit may be the first half of a surrogate pair; the end then moves back to
    // 299 so that the pair is left out whole.
    if (cut && text.at(end - 1).isHighSurrogate())
        --end;
    QString shown;
    shown.reserve(end + 3);
    bool folding = false;
    for (const QChar c : QStringView(text).first(end)) {
        const QChar::Category category = c.category();
        const bool fold = category == QChar::Other_Control || category == QChar::Separator_Line ||
                          category == QChar::Separator_Paragraph;
        if (fold && folding)
            continue;
        // Remembers whether the last character was folded, so a carriage return and line feed
        // together give one blank. Ordinary spaces belong to another category and are kept, even
        // beside a folded run.
        folding = fold;
        shown += fold ? QChar(u' ') : c;
    }
    if (!cut)
        return shown;
    KestrinAssert::OutputLog(false, location, QString(),
                             QStringLiteral("the service's text of %1 characters is shown cut to its first %2.")
                                 .arg(text.size())
                                 .arg(ShownServiceChars),
                             false);
    return shown + QStringLiteral("...");
}

double Val(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    const qsizetype digitsFrom = i;
    while (i < n && text.at(i) >= u'0' && text.at(i) <= u'9')
        ++i;
    if (i < n && text.at(i) == u'.') {
        ++i;
        while (i < n && text.at(i) >= u'0' && text.at(i) <= u'9')
            ++i;
    }
    if (i == digitsFrom || (i == digitsFrom + 1 && text.at(digitsFrom) == u'.'))
        return 0;
    qsizetype end = i;
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == u'-' || text.at(j) == u'+'))
            ++j;
        const qsizetype exponentFrom = j;
        while (j < n && text.at(j) >= u'0' && text.at(j) <= u'9')
            ++j;
        // An "e" belongs to the number only when digits follow it; otherwise the end stays before
        // it and the mantissa still counts.
        if (j > exponentFrom)
            end = j;
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    // A number beyond the range of a double leaves ok false and comes back as 0, not as infinity.
    return ok ? value : 0;
}

qint32 IntVal(const QString& text)
{
    const double value = Val(text);
    // The limits are tested before the cast because converting a double outside the range of
    // qint32 is undefined in C++. So 3e9 gives 2147483647, while -2.7 is cut to -2.
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return qint32(value);
}

bool IsDayText(const QString& text)
{
    // Length and calendar are both checked: 2023-02-29 has ten characters but names no existing
    // day, so it is refused.
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

QString PasswordDigest(const QString& password)
{
    return KestrinShared::ConvertToHex(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5)).toLower();
}

bool IsPasswordDigest(const QString& text)
{
    if (text.size() != 31 && text.size() != 32)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    // A first byte below 16 is written as one digit, which makes 31 characters. A text of 32
    // characters that begins with 0 therefore cannot be such a digest.
    return text.size() == 31 || text.at(0) != u'0';
}

QString EncipherDigest(const QString& digest)
{
    try {
        Blowfish cipher;
        cipher.Key(Blowfish::ConfiguredKey().toUtf8());
        cipher.Mode = 0;
        QByteArray plain = digest.toUtf8();
        return cipher.EncryptToBase64(plain, 76);
    } catch (...) {
        return QString();
    }
}

// Deciphering with another key can yield garbage without raising an error, so the form of the
// result is tested as well. An exception and a failed test both end in nullopt. The key and Mode
// must stay the same as in EncipherDigest, or digests stored earlier no longer come back.
std::optional<QString> DecipherDigest(const QString& stored)
{
    try {
        Blowfish cipher;
        cipher.Key(Blowfish::ConfiguredKey().toUtf8());
        cipher.Mode = 0;
        const QString digest = QString::fromLatin1(cipher.DecryptFromBase64(stored));
        if (IsPasswordDigest(digest))
            return digest;
    } catch (...) {
    }
    return std::nullopt;
}

void SetProxy(HttpAPICaller* socket)
{
    if (!socket)
        return;
    const ProxySettings p = proxySettings().value_or(ProxySettings{});
    socket->SetProxy(p.used ? p.address : QString(), p.used ? p.port : 0);
}

void SetProxy(HttpTransfer::Request* request)
{
    if (!request)
        return;
    const ProxySettings p = proxySettings().value_or(ProxySettings{});
    // Both fields are written even when no proxy is used, so a proxy set earlier on the same
    // request is replaced by an empty host and port 0.
    request->proxyHost = p.used ? p.address : QString();
    request->proxyPort = p.used ? p.port : 0;
}

void EnableSecure(HttpAPICaller* socket, bool secure)
{
    if (socket)
        socket->SetSecure(secure);
}

QString PostBlocking(const APIRequest& fields, int timeoutSeconds, Answer* answer)
{
    const auto tell = [answer](Answer how) {
        if (answer)
            *answer = how;
    };
    // Set before the first return, so the caller's variable has a defined value on every path. The
    // returns that tell nothing further leave it at None.
    tell(Answer::None);
    if (!NetworkAvailability::IsOnline())
        return QString();
    const QUrl address = APIAddress();
    if (address.scheme() != QLatin1String("https"))
        return QString();
    // Without the stored proxy settings the call would go by another way than the user chose.
    const std::optional<ProxySettings> proxy = proxySettings();
    if (!proxy)
        return QString();
    HttpTransfer::Request request = HttpAPICaller::FormPost(address, fields);
    request.proxyHost = proxy->used ? proxy->address : QString();
    request.proxyPort = proxy->used ? proxy->port : 0;
    // The limits take milliseconds: the 20 seconds of GetServerDataInfo become 20000.
    request.limits = HttpLimits::For(HttpLimits::Call::ServiceBlocking, timeoutSeconds * 1000);
    HttpTransfer::Reply reply = HttpTransfer::Run(request, true);
    // The order of the tests from here on decides which Answer is told. An oversized reply is
    // TooLarge even if it has an error status, and a status other than 200 is Status even if the
    // reply also timed out.
    if (reply.notStarted) {
        tell(Answer::NotStarted);
        return QString();
    }
    if (reply.tooLarge || reply.headerTooLarge) {
        // The body is released first, so that its buffer is already free when GiveBackMemory runs.
        reply.body.clear();
        reply.body.squeeze();
        HttpTransfer::GiveBackMemory();
        KestrinAssert::OutputLog(false, QStringLiteral("SyncShared.PostBlocking"), QString(),
                                 HttpAPICaller::RefusedReplyText(fields.Function(), reply.headerTooLarge), false);
        tell(Answer::TooLarge);
        return QString();
    }
    if (reply.status != 0 && reply.status != 200) {
        tell(Answer::Status);
        return QString();
    }
    // A server that took the request was reached, whether it stays silent, answers too slowly or
    // breaks the connection off.
    const bool reached = reply.reached || reply.status != 0;
    if (reached && reply.timedOut) {
        tell(Answer::Late);
        return QString();
    }
    if (!reply.ok()) {
        // A cancelled call, or a server that was never reached, stays at None; BrokenOff needs a
        // server that was reached.
        if (reached && reply.error != QNetworkReply::OperationCanceledError)
            tell(Answer::BrokenOff);
        return QString();
    }
    // Body is told even if the decoded text turns out empty. The returned string alone cannot
    // separate that case from a failure, so a caller that cares has to pass `answer`.
    tell(Answer::Body);
    return HttpAPICaller::Decoded(reply.body);
}

// Fills `info` while it walks through the reply, so a failure found after the data node returns
// false with some fields already changed. Use `info` only after true.
bool GetServerDataInfo(DataInfo& info)
{
    if (!NetworkAvailability::IsOnline())
        return false;
    const std::optional<QString> user = readSettings(kNotChecked, [](const MerSettings& s) { return s.WebUserName; });
    // Only unreadable settings stop the call here. An empty account name would be posted as it is;
    // UserDataCheck sorts that case out beforehand.
    if (!user)
        return false;
    APIRequest request(QStringLiteral("get_data_info"));
    request.Set(QStringLiteral("user"), *user);
    const QString reply = PostBlocking(request, 20);
    if (reply.isEmpty())
        return false;
    const std::optional<ReplyNode> root = ReplyNode::Parse(reply);
    if (!root) {
        KestrinAssert::OutputLog(
            false, QStringLiteral("SyncShared.GetServerDataInfo"), QString(),
            QStringLiteral("get_data_info: a reply of %1 characters is no XML document.").arg(reply.size()));
        return false;
    }
    if (!root->HasChildren()) {
        ShowMessage(QStringLiteral("Failed to parse data returned by the server (no node found)."));
        return false;
    }
    for (const ReplyNode& child : root->Children) {
        if (child.Is("function")) {
            if (!DownloadReader::Is(child.TextOrEmpty(), "get_data_info"))
                return false;
        } else if (child.Is("type")) {
            if (!DownloadReader::Is(child.TextOrEmpty(), "S"))
                return false;
        } else if (child.Is("data")) {
            // A data node without items is a success that adds nothing. With a fresh DataInfo the
            // count is then still -1, and UserDataCheck gives no advice.
            if (!firstElement(child))
                return true;
            for (const ReplyNode& item : child.Children) {
                // An item carries its key in the first child element and its value in the last, so
                // text between the tags, such as indentation, is passed over. A key "count" with
                // the value "12" sets info.count to 12.
                const ReplyNode* keyNode = item.IsText ? nullptr : firstElement(item);
                if (!keyNode || !keyNode->HasChildren() || !keyNode->First().IsText)
                    continue;
                const QString key = keyNode->Text();
                const ReplyNode* valueNode = lastElement(item);
                const QString value = valueNode ? valueNode->TextOrEmpty() : QString();
                if (DownloadReader::Is(key, "min")) {
                    // A value that is no existing day leaves the field as it was; an empty day
                    // then takes no part in the comparisons.
                    if (IsDayText(value))
                        info.first = value;
                } else if (DownloadReader::Is(key, "max")) {
                    if (IsDayText(value))
                        info.last = value;
                } else if (DownloadReader::Is(key, "count")) {
                    info.count = IntVal(value);
                } else if (DownloadReader::Is(key, "modification_time")) {
                    // Read as a double, because IntVal would clamp seconds from 1970 at the Int32
                    // limit, which is reached in 2038.
                    info.modificationTime = Val(value);
                }
            }
        } else if (child.Is("error_code")) {
            return false;
        }
    }
    // Nodes with other names are ignored, and a reply without a data node also ends here with
    // `info` unchanged.
    return true;
}

bool GetLocalDataInfo(DataInfo& info)
{
    std::optional<Date> first;
    std::optional<Date> last;
    qint32 count = -1;
    if (!MerDate::GetDataInfo(first, last, count))
        return false;
    info.count = count;
    // A missing day becomes an empty string, the mark that holdsMoreOnline and holdsMoreLocally
    // test for.
    info.first = first ? GlobalFunctions::SQLDateStr(*first) : QString();
    info.last = last ? GlobalFunctions::SQLDateStr(*last) : QString();
    const std::optional<double> changed =
        readSettings(kNotChecked, [](const MerSettings& s) { return s.LastModification; });
    if (!changed)
        return false;
    info.modificationTime = *changed;
    return true;
}

int Advice(bool atStart, const DataInfo& server, const DataInfo& local)
{
    const int time = byTime(server, local);
    // Each moment knows one direction: the start can only advise a download and the quit only an
    // upload, so newer local data give 0 at the start. Counts and days are consulted when the
    // times do not decide (-1); equal times (0) give no advice.
    if (atStart)
        return time == 1 || (time == -1 && holdsMoreOnline(server, local)) ? 1 : 0;
    return time == 2 || (time == -1 && holdsMoreLocally(server, local)) ? 2 : 0;
}

int UserDataCheck(bool atStart)
{
    // Settings that cannot be read name no account: the service is not asked.
    const std::optional<QString> user = readSettings(kNotChecked, [](const MerSettings& s) { return s.WebUserName; });
    if (!user || user->isEmpty())
        return 0;
    DataInfo server;
    // A count still at -1 was not in the reply, and then even a known time leads to no advice.
    if (!GetServerDataInfo(server) || server.count == -1)
        return 0;
    DataInfo local;
    if (!GetLocalDataInfo(local) || local.count == -1)
        return 0;
    return Advice(atStart, server, local);
}

int Suggestion(int current, const DataInfo& server, const DataInfo& local)
{
    const int time = byTime(server, local);
    if (time == 1 || time == 2)
        return time;
    if (time == 0)
        return current;
    // Both tests can hold for one pair, and download wins because it comes first. Without times,
    // 10 days online with an earlier first day against 12 days here gives 1, although the diary
    // has more days.
    if (holdsMoreOnline(server, local))
        return 1;
    if (holdsMoreLocally(server, local))
        return 2;
    return current;
}

} // namespace SyncShared
