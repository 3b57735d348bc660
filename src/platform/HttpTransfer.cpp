#include "platform/HttpTransfer.h"

#include "platform/CurlLibrary.h"
#include "platform/HttpLimits.h"
#include "platform/UnattendedEnd.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QNetworkReply>
#include <QPointer>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <curl/curl.h>
#include <deque>
#include <limits>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <malloc.h>
#include <mutex>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/ioctl.h>

namespace {

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // libcurl would write the secrets of every connection to the file this names: the
        // diary's traffic is nobody's to read.
        qunsetenv("SSLKEYLOGFILE");
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

// The certificates this process added to Qt's default configuration (a test's stand-in among
// them), as PEM for libcurl; it reads the system's own from its certificate folder as well. Made
// again only when the list changes.
QByteArray addedCertificates()
{
    static QMutex mutex;
    static QList<QSslCertificate> certificates;
    static QByteArray pem;
    const QList<QSslCertificate> now = QSslConfiguration::defaultConfiguration().caCertificates();
    QMutexLocker lock(&mutex);
    if (now != certificates) {
        certificates = now;
        pem.clear();
        for (const QSslCertificate& c : now)
            pem += c.toPem();
    }
    return pem;
}

// More than libcurl keeps of one line of a proxy's answer.
constexpr qint64 kLongestLine = 16 * 1024;

const QString kClosedText = QStringLiteral("The server closed the connection before its answer was complete.");
const QString kCancelledText = QStringLiteral("The request was cancelled.");

// libcurl's results as the network errors that callers show and test (QNetworkReply's numbers).
struct Failure
{
    CURLcode code;
    QNetworkReply::NetworkError error;
    const char* text;
};
const Failure kFailures[] = {
    {CURLE_COULDNT_CONNECT, QNetworkReply::ConnectionRefusedError, "The server refused the connection."},
    {CURLE_COULDNT_RESOLVE_HOST, QNetworkReply::HostNotFoundError, "The server's name could not be found."},
    {CURLE_COULDNT_RESOLVE_PROXY, QNetworkReply::ProxyNotFoundError, "The proxy's name could not be found."},
    {CURLE_OPERATION_TIMEDOUT, QNetworkReply::TimeoutError, "The server did not answer in time."},
    {CURLE_GOT_NOTHING, QNetworkReply::RemoteHostClosedError, nullptr},
    {CURLE_RECV_ERROR, QNetworkReply::RemoteHostClosedError, nullptr},
    {CURLE_SEND_ERROR, QNetworkReply::RemoteHostClosedError, nullptr},
    {CURLE_PARTIAL_FILE, QNetworkReply::RemoteHostClosedError, nullptr},
    {CURLE_PEER_FAILED_VERIFICATION, QNetworkReply::SslHandshakeFailedError,
     "The server's certificate is not one that is trusted."},
    {CURLE_SSL_CONNECT_ERROR, QNetworkReply::SslHandshakeFailedError,
     "No secure connection to the server could be made."},
    {CURLE_SSL_CACERT_BADFILE, QNetworkReply::SslHandshakeFailedError, "The trusted certificates could not be read."},
    {CURLE_UNSUPPORTED_PROTOCOL, QNetworkReply::ProtocolUnknownError, "The address is not one that is fetched."},
    {CURLE_URL_MALFORMAT, QNetworkReply::ProtocolUnknownError, "The address is not a valid one."},
    {CURLE_WEIRD_SERVER_REPLY, QNetworkReply::ProtocolFailure, "The server's answer is not one of HTTP."},
    {CURLE_ABORTED_BY_CALLBACK, QNetworkReply::OperationCanceledError, "The request was cancelled."},
};

// The realm a proxy named when it asked for a login (Proxy-Authenticate: Basic realm="...").
QString realmOf(const QByteArray& challenge)
{
    const qsizetype at = challenge.toLower().indexOf("realm=");
    if (at < 0)
        return QString();
    QByteArray rest = challenge.mid(at + 6);
    if (rest.startsWith('"')) {
        const qsizetype end = rest.indexOf('"', 1);
        return QString::fromLatin1(rest.mid(1, end < 0 ? -1 : end - 1));
    }
    const qsizetype end = rest.indexOf(',');
    return QString::fromLatin1(rest.left(end < 0 ? rest.size() : end).trimmed());
}

// A socket that libcurl wants watched: notifiers for reading and writing, made as needed.
class SocketWatch : public QObject
{
public:
    SocketWatch(curl_socket_t fd, std::function<void(curl_socket_t, int)> act, QObject* parent)
        : QObject(parent), m_fd(fd), m_act(std::move(act))
    {
    }

    void set(bool in, bool out)
    {
        m_flags = (in ? CURL_CSELECT_IN : 0) | (out ? CURL_CSELECT_OUT : 0);
        enable(m_read, in, QSocketNotifier::Read, CURL_CSELECT_IN);
        enable(m_write, out, QSocketNotifier::Write, CURL_CSELECT_OUT);
    }
    void stop()
    {
        m_flags = 0;
        if (m_read)
            m_read->setEnabled(false);
        if (m_write)
            m_write->setEnabled(false);
    }
    curl_socket_t fd() const { return m_fd; }
    int flags() const { return m_flags; }

private:
    void enable(QSocketNotifier*& notifier, bool on, QSocketNotifier::Type type, int flag)
    {
        if (on && !notifier) {
            notifier = new QSocketNotifier(qintptr(m_fd), type, this);
            connect(notifier, &QSocketNotifier::activated, this, [this, flag] { m_act(m_fd, flag); });
        }
        if (notifier)
            notifier->setEnabled(on);
    }

    curl_socket_t m_fd;
    std::function<void(curl_socket_t, int)> m_act;
    QSocketNotifier* m_read = nullptr;
    QSocketNotifier* m_write = nullptr;
    int m_flags = 0;
};

} // namespace

struct HttpTransfer::State
{
    enum class Phase { Ready, Running, Finished, Aborted };

    HttpTransfer* q;
    Request request;
    Phase phase = Phase::Ready;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* requestHeaders = nullptr;
    QByteArray urlText;
    QByteArray proxyText;
    QByteArray trusted;
    QHash<curl_socket_t, SocketWatch*> sockets;
    QTimer* curlTimer = nullptr; // libcurl's own time-outs
    QTimer* watch = nullptr;     // the speed rule and the time limit
    QElapsedTimer clock;         // from start()

    // The reply.
    bool tunnel = false;     // through a proxy's tunnel: its answer comes first
    bool tunnelOpen = false; // that answer has come
    int responseStatus = 0;  // of the response whose header is being read
    QList<QPair<QByteArray, QByteArray>> lines;
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    qint64 announced = -1;
    QString realm;
    bool realmNoticed = false;
    bool headerDone = false;
    bool headerNoticed = false;
    QByteArray buffer;
    bool paused = false;
    bool resumeQueued = false;
    bool newData = false;

    // What moved, and when.
    qint64 headerBytes = 0;
    qint64 bodyBytes = 0;
    qint64 sent = 0;       // of the request's body, as far as it reached the server
    qint64 handedOver = 0; // of the request's body, as far as libcurl gave it to the system
    qint64 proxyBytes = 0; // what the proxy sent before its tunnel opened
    bool requestStarted = false;
    bool requestCarried = false; // the whole request has reached the server
    bool replyBegun = false;     // a byte of the server's own answer has come
    qint64 waitingSinceMs = 0;   // when the request had reached the server
    qint64 reportedBody = -1;
    qint64 reportedSent = 0;
    qint64 lastMovedMs = 0;
    qint64 lastBodyMs = 0; // or when the connection was made
    bool connected = false;
    // The arrivals that carry the last SlowestBytesPerWindow bytes moved, as (ms, bytes moved
    // in all by then), after the one before them.
    std::deque<std::pair<qint64, qint64>> moves;

    // The end.
    bool done = false;
    CURLcode result = CURLE_OK;
    bool timedOut = false;
    bool tooLarge = false;
    bool headerTooLarge = false;
    bool notStarted = false;
    int error = 0;
    QString errorText;

    qint64 moved() const { return headerBytes + bodyBytes + sent; }
    qint64 now() const { return clock.isValid() ? clock.elapsed() : 0; }

    void noteMoved()
    {
        const qint64 ms = now();
        lastMovedMs = ms;
        const qint64 all = moved();
        moves.emplace_back(ms, all);
        while (moves.size() > 1 && all - moves[1].second >= HttpLimits::SlowestBytesPerWindow)
            moves.pop_front();
    }

    // The server has the whole request and has not begun to answer: it works, and the call's own
    // wait holds instead of the speed rule.
    bool serverWorks() const { return requestCarried && !replyBegun && request.limits.firstByteMs != 0; }

    // When the transfer is to be judged next: the end of the window that holds the last
    // SlowestBytesPerWindow bytes, or of the wait for the reply, or of its time limit. Later each
    // time more moves.
    qint64 deadline() const
    {
        constexpr qint64 never = std::numeric_limits<qint64>::max();
        qint64 end = never;
        const HttpLimits::Bounds& b = request.limits;
        if (serverWorks()) {
            if (b.firstByteMs > 0 && !paused)
                end = waitingSinceMs + b.firstByteMs;
        } else if (!paused) {
            const bool full = moves.size() > 1 && moved() - moves.front().second >= HttpLimits::SlowestBytesPerWindow;
            const qint64 from = full ? moves[1].first : moves.front().first;
            end = from + HttpLimits::SpeedWindowMs.load();
        }
        if (b.timeMs > 0) {
            if (b.sinceBody) {
                end = std::min(end, lastBodyMs + b.timeMs);
            } else {
                const qint64 earned = b.earned ? moved() * 1000 / HttpLimits::BytesPerEarnedSecond : 0;
                end = std::min(end, b.earned ? std::min(b.timeMs + earned, lastMovedMs + b.timeMs) : qint64(b.timeMs));
            }
        }
        return end;
    }

    // What the system holds of what was handed to it and the server has not acknowledged.
    qint64 unacknowledged() const
    {
        qint64 all = 0;
        for (auto it = sockets.cbegin(); it != sockets.cend(); ++it) {
            int queued = 0;
            if (ioctl(int(it.key()), SIOCOUTQ, &queued) == 0 && queued > 0)
                all += queued;
        }
        return all;
    }

    // While the request is on its way, what the line carries is looked at now and then: the
    // system takes megabytes at once and sends them at the line's pace, telling nobody.
    bool followsTheLine() const { return (requestStarted && !requestCarried && !replyBegun) || sent < handedOver; }

    // What came on the connection while the proxy's answer to the tunnel is awaited: libcurl keeps
    // one line of it unseen until the line ends.
    void noteProxyBytes(curl_socket_t fd)
    {
        if (!tunnel || tunnelOpen)
            return;
        tcp_info info{};
        socklen_t length = sizeof info;
        if (getsockopt(int(fd), IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
            length >= socklen_t(offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received))
            proxyBytes = std::max(proxyBytes, qint64(info.tcpi_bytes_received));
    }

    void beginReply()
    {
        if (replyBegun)
            return;
        replyBegun = true;
        if (requestCarried)
            restartWindow(); // the speed rule holds from the reply's first byte
    }

    void restartWindow()
    {
        moves.clear();
        moves.emplace_back(now(), moved());
    }

    void rearm()
    {
        qint64 end = deadline();
        if (followsTheLine())
            end = std::min(end, now() + std::clamp(HttpLimits::SpeedWindowMs.load() / 8, 50, 5000));
        if (end == std::numeric_limits<qint64>::max()) {
            watch->stop();
            return;
        }
        watch->start(int(std::clamp<qint64>(end - now(), 0, std::numeric_limits<int>::max())));
    }

    // libcurl's callbacks only note what came; the signals follow in emitPending.
    static size_t onHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* s = static_cast<State*>(user);
        const size_t length = size * count;
        if (!s->tunnel || s->tunnelOpen)
            s->beginReply();
        s->headerBytes += qint64(length);
        s->noteMoved();
        if (s->headerBytes > HttpLimits::MaxHeaderBytes) {
            s->headerTooLarge = true;
            return 0;
        }
        if (s->headerDone)
            return length; // trailers of a chunked body: counted, not kept
        QByteArray line(data, qsizetype(length));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("HTTP/")) {
            s->lines.clear();
            s->responseStatus = line.split(' ').value(1).toInt();
        } else if (line.isEmpty()) {
            s->endOfHeader();
        } else if ((line.startsWith(' ') || line.startsWith('\t')) && !s->lines.isEmpty()) {
            s->lines.last().second += ' ' + line.trimmed();
        } else {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                s->lines.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        return length;
    }

    void endOfHeader()
    {
        if (tunnel && !tunnelOpen) {
            if (responseStatus == 407)
                for (const auto& [name, value] : lines)
                    if (name.compare("Proxy-Authenticate", Qt::CaseInsensitive) == 0 && realm.isNull())
                        realm = realmOf(value);
            if (responseStatus >= 200 && responseStatus < 300)
                tunnelOpen = true;
            return;
        }
        if (responseStatus < 200)
            return; // an interim answer: the real one follows
        status = responseStatus;
        headers = lines;
        headerDone = true;
        bool ok = false;
        for (const auto& [name, value] : headers)
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                const qint64 length = value.toLongLong(&ok);
                announced = ok && length >= 0 ? length : -1;
            }
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user)
    {
        auto* s = static_cast<State*>(user);
        const size_t length = size * count;
        if (s->request.readAhead >= 0 && s->buffer.size() >= s->request.readAhead) {
            s->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        qint64 take = qint64(length);
        const qint64 maxBody = s->request.limits.maxBody;
        if (maxBody >= 0 && s->bodyBytes + take > maxBody) {
            take = std::max<qint64>(0, maxBody - s->bodyBytes);
            s->tooLarge = true;
        }
        if (take > 0) {
            s->makeRoom(take);
            s->buffer.append(data, qsizetype(take));
            s->bodyBytes += take;
            s->newData = true;
            s->noteMoved();
            s->lastBodyMs = s->lastMovedMs;
        }
        return s->tooLarge ? CURL_WRITEFUNC_ERROR : length;
    }

    // The buffer grows by half of itself at a time and never past the body's limit, so that a
    // reply at its limit holds little more than that limit.
    void makeRoom(qint64 more)
    {
        const qint64 needed = buffer.size() + more;
        if (needed <= buffer.capacity())
            return;
        qint64 room = std::max<qint64>({needed, buffer.capacity() + buffer.capacity() / 2, 64 * 1024});
        if (request.limits.maxBody >= 0)
            room = std::min(room, std::max(needed, request.limits.maxBody - (bodyBytes - buffer.size())));
        buffer.reserve(qsizetype(room));
    }

    static int onSocket(CURL*, curl_socket_t fd, int what, void* user, void*)
    {
        auto* s = static_cast<State*>(user);
        SocketWatch* w = s->sockets.value(fd);
        s->noteProxyBytes(fd);
        if (what == CURL_POLL_REMOVE) {
            if (w) {
                w->stop();
                w->deleteLater();
                s->sockets.remove(fd);
            }
            return 0;
        }
        if (!w) {
            w = new SocketWatch(
                fd, [s](curl_socket_t socket, int flags) { s->act(socket, flags); }, s->q);
            s->sockets.insert(fd, w);
        }
        w->set(what == CURL_POLL_IN || what == CURL_POLL_INOUT, what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
        return 0;
    }

    static int onTimer(CURLM*, long ms, void* user)
    {
        auto* s = static_cast<State*>(user);
        if (ms < 0)
            s->curlTimer->stop();
        else
            s->curlTimer->start(int(std::min<long>(ms, std::numeric_limits<int>::max())));
        return 0;
    }

    // Lets libcurl work on a socket (or on its time-outs, CURL_SOCKET_TIMEOUT), then tells.
    void act(curl_socket_t fd, int flags)
    {
        if (phase != Phase::Running)
            return;
        int running = 0;
        curl_multi_socket_action(multi, fd, flags, &running);
        afterAction();
        q->emitPending();
    }

    // Hands libcurl what has arrived on the sockets, whether or not their notifiers have come yet.
    void pump()
    {
        const QList<SocketWatch*> watched = sockets.values();
        for (SocketWatch* w : watched) {
            if (phase != Phase::Running || sockets.value(w->fd()) != w || w->flags() == 0)
                continue;
            int running = 0;
            curl_multi_socket_action(multi, w->fd(), w->flags(), &running);
        }
        if (phase == Phase::Running)
            afterAction();
    }

    void afterAction()
    {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE) {
                done = true;
                result = message->data.result;
            }
        if (!connected) {
            curl_off_t connectTime = 0;
            if (curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0) {
                connected = true;
                lastBodyMs = now();
            }
        }
        curl_off_t uploaded = 0;
        if (curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &uploaded) == CURLE_OK)
            handedOver = std::max<qint64>(handedOver, uploaded);
        curl_off_t pretransfer = 0;
        if (!requestStarted && curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer) == CURLE_OK &&
            pretransfer > 0)
            requestStarted = true;
        // What went out counts as the line carries it.
        const qint64 queued = followsTheLine() ? unacknowledged() : 0;
        const qint64 carried = std::max<qint64>(0, handedOver - queued);
        if (carried > sent) {
            sent = carried;
            noteMoved();
        }
        if (requestStarted && !requestCarried && !replyBegun && queued == 0 && handedOver >= request.body.size()) {
            requestCarried = true;
            waitingSinceMs = now();
        }
        if (!done)
            rearm();
    }

    // How it ended, as the callers' numbers and words.
    void conclude()
    {
        long connectCode = 0;
        curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        if (timedOut) {
            error = QNetworkReply::TimeoutError;
            errorText = QStringLiteral("The server sent too little for too long.");
        } else if (headerTooLarge || (result == CURLE_OUT_OF_MEMORY && !headerDone) ||
                   (tunnel && !tunnelOpen && result == CURLE_RECV_ERROR && proxyBytes - headerBytes > kLongestLine)) {
            // (libcurl itself refuses a single header line past 100 KB as out of memory, and one
            // of a proxy's answer past 16 KB as a failure to receive.)
            headerTooLarge = true;
            error = QNetworkReply::ProtocolFailure;
            errorText = HttpLimits::HeaderTooLargeText();
        } else if (tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            tooLarge = true;
            error = QNetworkReply::OperationCanceledError;
            errorText = HttpLimits::TooLargeText(request.limits.maxBody);
        } else if (result == CURLE_OK) {
            error = 0;
        } else if (connectCode == 407 || (tunnel && !tunnelOpen && responseStatus == 407)) {
            error = QNetworkReply::ProxyAuthenticationRequiredError;
            errorText = QStringLiteral("The proxy asks for a login, and none is kept for it.");
        } else if (tunnel && !tunnelOpen && (connectCode >= 300 || result == CURLE_COULDNT_CONNECT)) {
            error = QNetworkReply::ProxyConnectionRefusedError;
            errorText = QStringLiteral("The proxy refused the connection.");
        } else {
            error = QNetworkReply::UnknownNetworkError;
            errorText = QString::fromUtf8(curl_easy_strerror(result));
            for (const Failure& f : kFailures)
                if (f.code == result) {
                    error = f.error;
                    errorText = f.text ? QString::fromUtf8(f.text) : kClosedText;
                }
            timedOut = result == CURLE_OPERATION_TIMEDOUT;
        }
        release();
        phase = Phase::Finished;
    }

    void release()
    {
        if (curlTimer)
            curlTimer->stop();
        if (watch)
            watch->stop();
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        easy = nullptr;
        multi = nullptr;
        curl_slist_free_all(requestHeaders);
        requestHeaders = nullptr;
        for (SocketWatch* w : std::as_const(sockets)) {
            w->stop();
            w->deleteLater();
        }
        sockets.clear();
    }

    // A transfer that cannot begin ends as soon as its caller is back in the event loop.
    void refuse(int code, const QString& text)
    {
        error = code;
        errorText = text;
        done = true;
        QTimer::singleShot(0, q, [this] { q->emitPending(); });
    }

    bool setUp()
    {
        const QString scheme = request.url.scheme();
        if (scheme != QLatin1String("https") && !(request.allowHttp && scheme == QLatin1String("http"))) {
            refuse(QNetworkReply::ProtocolUnknownError,
                   request.allowHttp ? QStringLiteral("Only HTTP and HTTPS addresses are fetched.")
                                     : QStringLiteral("Only HTTPS addresses are fetched."));
            return false;
        }
        if (!request.url.isValid() || request.url.host().isEmpty()) {
            refuse(QNetworkReply::ProtocolUnknownError, QStringLiteral("The address is not a valid one."));
            return false;
        }
        if (!request.proxyHost.isEmpty()) {
            QUrl proxy;
            proxy.setScheme(QStringLiteral("http"));
            proxy.setHost(request.proxyHost, QUrl::StrictMode);
            proxy.setPort(request.proxyPort);
            if (!proxy.isValid() || proxy.host().isEmpty() || request.proxyPort < 1 || request.proxyPort > 65535) {
                refuse(QNetworkReply::ProxyNotFoundError, QStringLiteral("The proxy's address is not a valid one."));
                return false;
            }
            proxyText = proxy.toEncoded();
            tunnel = scheme == QLatin1String("https");
        }
        initialiseCurl();
        easy = curl_easy_init();
        multi = curl_multi_init();
        if (!easy || !multi) {
            notStarted = true;
            refuse(QNetworkReply::UnknownNetworkError, CurlLibrary::NotStartedText());
            return false;
        }
        urlText = request.url.toEncoded();
        const char* protocols = request.allowHttp ? "http,https" : "https";
        curl_easy_setopt(easy, CURLOPT_URL, urlText.constData());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        // An empty proxy is none, whatever the environment names; and no host bypasses the
        // request's own proxy, whatever no_proxy says.
        curl_easy_setopt(easy, CURLOPT_PROXY, proxyText.constData());
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
        curl_easy_setopt(easy, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        trusted = addedCertificates();
        if (!trusted.isEmpty()) {
            curl_blob blob{trusted.data(), size_t(trusted.size()), CURL_BLOB_NOCOPY};
            curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
        }
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &State::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &State::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        if (request.limits.maxBody >= 0)
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.limits.maxBody));
        // A form goes out whole with its request, without waiting for the server's leave.
        requestHeaders = curl_slist_append(requestHeaders, "Expect:");
        if (request.post) {
            if (!request.contentType.isEmpty())
                requestHeaders =
                    curl_slist_append(requestHeaders, QByteArray("Content-Type: " + request.contentType).constData());
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, requestHeaders);

        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &State::onSocket);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &State::onTimer);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            release();
            refuse(QNetworkReply::UnknownNetworkError, QStringLiteral("The network layer could not be started."));
            return false;
        }
        return true;
    }
};

HttpTransfer::HttpTransfer(Request request, QObject* parent) : QObject(parent), d(std::make_unique<State>())
{
    d->q = this;
    d->request = std::move(request);
    d->curlTimer = new QTimer(this);
    d->curlTimer->setSingleShot(true);
    connect(d->curlTimer, &QTimer::timeout, this, [this] { d->act(CURL_SOCKET_TIMEOUT, 0); });
    d->watch = new QTimer(this);
    d->watch->setSingleShot(true);
    connect(d->watch, &QTimer::timeout, this, &HttpTransfer::checkTime);
}

HttpTransfer::~HttpTransfer()
{
    d->release();
}

void HttpTransfer::start()
{
    if (d->phase != State::Phase::Ready)
        return;
    d->phase = State::Phase::Running;
    d->clock.start();
    d->restartWindow();
    if (d->setUp())
        d->rearm();
}

void HttpTransfer::abort()
{
    if (d->phase == State::Phase::Running || d->phase == State::Phase::Ready) {
        d->release();
        d->phase = State::Phase::Aborted;
    }
}

bool HttpTransfer::isFinished() const
{
    return d->phase == State::Phase::Finished || d->phase == State::Phase::Aborted;
}

void HttpTransfer::checkTime()
{
    if (d->phase != State::Phase::Running || d->done)
        return;
    // What lies waiting on the sockets counts before the transfer is judged: a busy event loop
    // makes no line slow.
    d->pump();
    if (d->phase != State::Phase::Running)
        return;
    if (!d->done && d->deadline() <= d->now()) {
        d->timedOut = true;
        d->done = true;
    }
    emitPending();
}

void HttpTransfer::emitPending()
{
    const QPointer<HttpTransfer> self(this);
    const auto going = [&self, this] { return self && d->phase == State::Phase::Running; };
    if (!going())
        return;
    if (!d->realm.isNull() && !d->realmNoticed) {
        d->realmNoticed = true;
        Q_EMIT proxyAuthenticationRequired(d->realm);
        if (!going())
            return;
    }
    if (d->headerDone && !d->headerNoticed) {
        d->headerNoticed = true;
        Q_EMIT headerReceived();
        if (!going())
            return;
    }
    if (d->bodyBytes != d->reportedBody && d->headerDone) {
        d->reportedBody = d->bodyBytes;
        Q_EMIT downloadProgress(d->bodyBytes, d->announced);
        if (!going())
            return;
    }
    if (d->sent != d->reportedSent) {
        d->reportedSent = d->sent;
        Q_EMIT uploadProgress(d->sent, d->request.body.size());
        if (!going())
            return;
    }
    if (d->newData) {
        d->newData = false;
        Q_EMIT readyRead();
        if (!going())
            return;
    }
    if (d->done) {
        if (d->easy)
            d->conclude();
        d->phase = State::Phase::Finished;
        Q_EMIT finished();
    }
}

void HttpTransfer::resume()
{
    d->resumeQueued = false;
    if (d->phase != State::Phase::Running || !d->paused || d->done)
        return;
    d->paused = false;
    d->restartWindow();
    curl_easy_pause(d->easy, CURLPAUSE_CONT);
    d->afterAction();
    emitPending();
}

QUrl HttpTransfer::url() const
{
    return d->request.url;
}

int HttpTransfer::status() const
{
    return d->headerDone ? d->status : 0;
}

QList<QPair<QByteArray, QByteArray>> HttpTransfer::headers() const
{
    return d->headers;
}

QByteArray HttpTransfer::header(const QByteArray& name) const
{
    QByteArray value;
    for (const auto& [n, v] : d->headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            value = v;
    return value;
}

qint64 HttpTransfer::contentLength() const
{
    return d->announced;
}

QByteArray HttpTransfer::readAll()
{
    QByteArray taken;
    taken.swap(d->buffer);
    if (d->paused && !d->resumeQueued && d->phase == State::Phase::Running) {
        // Not from here: the reader may be inside a signal of this transfer.
        d->resumeQueued = true;
        QMetaObject::invokeMethod(this, &HttpTransfer::resume, Qt::QueuedConnection);
    }
    return taken;
}

qint64 HttpTransfer::bytesAvailable() const
{
    return d->buffer.size();
}

qint64 HttpTransfer::bytesReceived() const
{
    return d->bodyBytes;
}

int HttpTransfer::error() const
{
    return d->error;
}

QString HttpTransfer::errorText() const
{
    return d->errorText;
}

bool HttpTransfer::timedOut() const
{
    return d->timedOut;
}

bool HttpTransfer::tooLarge() const
{
    return d->tooLarge;
}

bool HttpTransfer::headerTooLarge() const
{
    return d->headerTooLarge;
}

bool HttpTransfer::notStarted() const
{
    return d->notStarted;
}

bool HttpTransfer::reached() const
{
    // (libcurl begins the transfer only once the connection, its tunnel and TLS are made.)
    return d->requestStarted;
}

HttpTransfer::Reply HttpTransfer::takeReply()
{
    Reply out;
    out.status = status();
    out.error = d->error;
    out.errorText = d->errorText;
    out.timedOut = d->timedOut;
    out.tooLarge = d->tooLarge;
    out.headerTooLarge = d->headerTooLarge;
    out.notStarted = d->notStarted;
    out.reached = reached();
    out.contentType = header("Content-Type");
    out.body = readAll();
    return out;
}

HttpTransfer::Reply HttpTransfer::Run(const Request& request, bool yield)
{
    // As the run ends with nobody there, nothing is fetched: the end waits for no server.
    if (UnattendedEnd::active()) {
        Reply out;
        out.error = QNetworkReply::OperationCanceledError;
        out.errorText = kCancelledText;
        return out;
    }
    HttpTransfer transfer(request);
    QEventLoop loop;
    connect(&transfer, &HttpTransfer::finished, &loop, &QEventLoop::quit);
    QTimer interruption; // a thread asked to stop gives up the wait
    connect(&interruption, &QTimer::timeout, &loop, [&loop] {
        if (QThread::currentThread()->isInterruptionRequested())
            loop.quit();
    });
    interruption.start(100);
    transfer.start();
    if (!transfer.isFinished() && UnattendedEnd::endsLoop(loop))
        loop.exec(yield ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (!transfer.isFinished()) {
        transfer.abort();
        Reply out = transfer.takeReply();
        out.error = QNetworkReply::OperationCanceledError;
        out.errorText = kCancelledText;
        return out;
    }
    return transfer.takeReply();
}

void HttpTransfer::GiveBackMemory()
{
    // A large body lay in many blocks of this thread's heap; without a trim those pages stay with
    // the process.
    malloc_trim(0);
}
