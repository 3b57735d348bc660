#include "StandInService.h"

#include "../standin/EndlessWrite.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The documents of an upload by their type, and the download that gives each back.
const QMap<int, QString> kDocumentNames = {{0, "data"}, {1, "define"},  {2, "goals"},   {3, "item"},
                                           {4, "plan"}, {5, "setting"}, {6, "template"}};
// The numbers are the keys of kDocumentNames. api() asks for the password for each name found
// here, so a new download is covered by its entry alone.
const QMap<QString, int> kDownloads = {{"download_data", 0},    {"download_define", 1}, {"download_goals", 2},
                                       {"download_item", 3},    {"download_plan", 4},   {"download_setting", 5},
                                       {"download_template", 6}};

// A node of an uploaded document.
struct Node
{
    // The local name, without a namespace prefix; empty for a text node.
    QString name;
    QString text; // a text node's value
    bool isText = false;
    // Held by value, so a node owns its whole subtree, and a pointer from child() is good only
    // while that tree lives unchanged.
    QList<Node> children;

    // Looks at direct children only and gives the first of that name, or null.
    const Node* child(const QString& n) const
    {
        for (const Node& c : children)
            if (!c.isText && c.name == n)
                return &c;
        return nullptr;
    }
    // Joins the node's own text and passes over the text inside child elements:
    // "<value>a<b>c</b>d</value>" gives "ad".
    QString textOf() const
    {
        QString all;
        for (const Node& c : children)
            if (c.isText)
                all += c.text;
        return all;
    }
};

// Builds the tree with a stack of the elements still open: a start pushes a node, an end pops it
// and hangs it on the new top, and the node popped last is the root. Attributes, comments and
// prefixes are not kept.
std::optional<Node> parseXml(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    QList<Node> open;
    std::optional<Node> root;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            Node n;
            n.name = xml.name().toString();
            open.append(n);
        } else if (token == QXmlStreamReader::EndElement) {
            // The stack cannot be empty here, because the reader reports an end only for an
            // element whose start it has reported.
            Node n = open.takeLast();
            bool elements = false;
            for (const Node& c : n.children)
                elements = elements || !c.isText;
            // White space between child elements is only layout and is dropped. An element without
            // child elements keeps its blanks, so "<value>  </value>" still holds two spaces.
            if (elements)
                n.children.removeIf([](const Node& c) { return c.isText && c.text.trimmed().isEmpty(); });
            if (open.isEmpty())
                root = n;
            else
                open.last().children.append(n);
        } else if (token == QXmlStreamReader::Characters && !open.isEmpty()) {
            QList<Node>& siblings = open.last().children;
            // One run of text can come in several tokens: in "a<!-- x -->b" the comment parts "a"
            // from "b". They are joined into one text node "ab".
            if (!siblings.isEmpty() && siblings.last().isText) {
                siblings.last().text += xml.text();
            } else {
                Node t;
                t.isText = true;
                t.text = xml.text().toString();
                siblings.append(t);
            }
        }
    }
    // atEnd() is also true after an error, so a document that breaks off half way is refused here
    // even if part of the tree was built.
    if (xml.hasError() || !root)
        return std::nullopt;
    return root;
}

// Writes the subtree as parseXml() kept it. The writer escapes the text again, so "&amp;" in an
// upload, held as "&", goes out as "&amp;".
void writeNode(QXmlStreamWriter& xml, const Node& node)
{
    if (node.isText) {
        xml.writeCharacters(node.text);
        return;
    }
    xml.writeStartElement(node.name);
    for (const Node& c : node.children)
        writeNode(xml, c);
    xml.writeEndElement();
}

// The form of a key and its value throughout the replies:
// "<item><key>k</key><value>v</value></item>". forEachRow() reads pairs of the same form.
void writePair(QXmlStreamWriter& xml, const QString& key, const QString& value)
{
    xml.writeStartElement("item");
    xml.writeTextElement("key", key);
    xml.writeTextElement("value", value);
    xml.writeEndElement();
}

// The columns the service keeps of each table, by kind: a value that is not of its kind (an
// empty one among them) is kept as NULL, and a NULL is left out of a download.
enum class Kind { Text, Integer, Real, Boolean, Day };
// Types 5 and 6 have no columns and get the empty map, with which forEachRow() would drop each of
// their pairs; downloadReply() copies those two from the tree instead. The maps are static, so the
// reference stays good.
const QMap<QString, Kind>& columns(int type)
{
    static const QMap<int, QMap<QString, Kind>> all = {{0,
                                                        {{"data_date", Kind::Day},
                                                         {"data_mood", Kind::Integer},
                                                         {"data_coped", Kind::Integer},
                                                         {"data_sleep_quality", Kind::Integer},
                                                         {"data_sleep_hours", Kind::Real},
                                                         {"data_exercise", Kind::Integer},
                                                         {"data_medication", Kind::Integer},
                                                         {"data_notes", Kind::Text},
                                                         {"data_demo", Kind::Boolean}}},
                                                       {1,
                                                        {{"define_caption", Kind::Text},
                                                         {"define_id", Kind::Integer},
                                                         {"define_displayable", Kind::Boolean},
                                                         {"define_rateable", Kind::Boolean},
                                                         {"define_type", Kind::Integer},
                                                         {"define_number", Kind::Integer}}},
                                                       {2,
                                                        {{"goals_content", Kind::Text},
                                                         {"goals_status", Kind::Text},
                                                         {"goals_order", Kind::Integer},
                                                         {"goals_type", Kind::Integer}}},
                                                       {3,
                                                        {{"item_date", Kind::Day},
                                                         {"item_id", Kind::Integer},
                                                         {"item_value", Kind::Integer},
                                                         {"item_checked", Kind::Boolean}}},
                                                       {4,
                                                        {{"plan_triggers", Kind::Text},
                                                         {"plan_symptoms", Kind::Text},
                                                         {"plan_signs", Kind::Text},
                                                         {"plan_stay_well", Kind::Text},
                                                         {"plan_getting_help", Kind::Text}}}};
    static const QMap<QString, Kind> none;
    const auto it = all.find(type);
    return it == all.end() ? none : *it;
}

// The stored form of a value; nothing for NULL.
std::optional<QString> stored(Kind kind, const QString& value)
{
    switch (kind) {
    case Kind::Text:
        // Text is taken as it is, even when empty, so NULL can come only from the other kinds.
        return value;
    case Kind::Integer: {
        bool ok = false;
        // The number is written anew, so " 007 " is stored as "7", while "1.5" or an empty value
        // fails and gives NULL.
        const qlonglong n = value.trimmed().toLongLong(&ok);
        return ok ? std::optional<QString>(QString::number(n)) : std::nullopt;
    }
    case Kind::Real: {
        bool ok = false;
        // Written with up to 15 significant digits and no trailing zeros: "7.50" becomes "7.5".
        const double d = value.trimmed().toDouble(&ok);
        return ok ? std::optional<QString>(QString::number(d, 'g', 15)) : std::nullopt;
    }
    case Kind::Boolean: {
        // Several spellings in either case come down to one letter: " Yes " gives "t", "OFF" gives
        // "f", and a word in neither list gives NULL.
        const QString v = value.trimmed().toLower();
        if (v == "true" || v == "t" || v == "1" || v == "yes" || v == "y" || v == "on")
            return QStringLiteral("t");
        if (v == "false" || v == "f" || v == "0" || v == "no" || v == "n" || v == "off")
            return QStringLiteral("f");
        return std::nullopt;
    }
    case Kind::Day:
        // Only a real day in exactly this form is kept: "2023-02-30" and "2023-2-3" give NULL. The
        // fixed form lets dataInfo() compare days as text.
        return QDate::fromString(value, "yyyy-MM-dd").isValid() ? std::optional<QString>(value) : std::nullopt;
    }
    return std::nullopt;
}

// The rows of a table document, one by one as they are read: for each "item" of "data", its
// columns as (key, value), NULLs left out.
void forEachRow(const QByteArray& document, int type,
                const std::function<void(const QList<QPair<QString, QString>>&)>& row)
{
    // The depth alone tells what an element is: 1 the root, 2 "data" or its siblings, 3 a row, 4
    // the row's key and value, 5 a pair within that value, 6 the pair's key and value. Names are
    // checked only at depths 2 and 6. Reading as a stream avoids building a tree of the whole
    // table.
    QXmlStreamReader xml(document);
    const QMap<QString, Kind>& kinds = columns(type);
    // Counts the element being read as well: raised at its start before the tests and lowered at
    // its end after them, so both ends of an element see the same depth.
    int depth = 0;
    bool inData = false;
    QList<QPair<QString, QString>> current;
    QString key;
    QString value;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2)
                inData = xml.name() == QLatin1String("data");
            else if (inData && depth == 3)
                current.clear();
            else if (inData && depth == 5)
                key.clear(), value.clear();
            else if (inData && depth == 6) {
                // At this depth an element that is not called "key" counts as the value.
                const bool isKey = xml.name() == QLatin1String("key");
                (isKey ? key : value) = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText() has read the end tag too, so the loop will not see it and the
                // depth is taken back here. Otherwise the pair's end would be met at depth 6 and
                // the pair lost.
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (inData && depth == 5) {
                // A key that is no column of the table is dropped, as is a value that stored()
                // turns into NULL.
                const auto kind = kinds.find(key);
                if (kind != kinds.end())
                    if (const std::optional<QString> s = stored(*kind, value))
                        current.append({key, *s});
            } else if (inData && depth == 3) {
                // A row goes out as soon as its end is read, even with no columns left in it. Rows
                // ahead of a later XML error have therefore already been passed on, and the error
                // itself is not reported.
                row(current);
            }
            --depth;
        }
    }
}

// Content-Length is taken from the body, since on a connection kept open it is what shows the
// client where the reply ends. Several faults in handle() split these bytes at the blank line
// after the header. A status not in the table gets the reason "Error".
QByteArray responseBytes(int status, const QByteArray& contentType, const QByteArray& body)
{
    static const QMap<int, QByteArray> reasons = {{200, "OK"},
                                                  {400, "Bad Request"},
                                                  {403, "Forbidden"},
                                                  {404, "Not Found"},
                                                  {500, "Internal Server Error"},
                                                  {502, "Bad Gateway"},
                                                  {503, "Service Unavailable"}};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasons.value(status, "Error") + "\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    return head + body;
}

} // namespace

StandInService::StandInService(QObject* parent) : QObject(parent) {}

StandInService::~StandInService() = default;

bool StandInService::Listen(const QString& certificateFile, const QString& keyFile, quint16 port, QString* error)
{
    // Both files have to open before a server is made, so a failure here leaves Port() as it was.
    QFile certFile(certificateFile);
    QFile key(keyFile);
    if (!certFile.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The certificate or its key cannot be read.");
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
    config.setPrivateKey(QSslKey(&key, QSsl::Rsa, QSsl::Pem));
    m_server = new QSslServer(this);
    m_server->setSslConfiguration(config);
    // QSslServer puts a socket among the pending ones only once its TLS handshake is done, and
    // this signal tells of that. newConnection can come earlier, when there is no socket to take
    // yet.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &StandInService::accepted);
    // LocalHost is the IPv4 loopback address, the one BaseAddress() names; other machines cannot
    // reach it.
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    return true;
}

quint16 StandInService::Port() const
{
    // 0 before Listen() has made a server, and also while that server is not listening.
    return m_server ? m_server->serverPort() : 0;
}

QUrl StandInService::BaseAddress() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(Port()));
}

QString StandInService::Digest(const QString& password)
{
    // The MD5 digest in lower-case hexadecimal, the first byte written without a leading zero.
    const QByteArray md5 = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5);
    // A first byte of 0x0a gives "a" and the digest then has 31 characters, while the same byte
    // further on gives "0a". authorised() compares the digest as text, so a client must write it
    // the same way.
    QString hex = QString::number(quint8(md5.at(0)), 16);
    for (int i = 1; i < md5.size(); ++i)
        hex += QStringLiteral("%1").arg(quint8(md5.at(i)), 2, 16, QLatin1Char('0'));
    return hex.toLower();
}

// For a name already known, only the password and email change; documents, modification time and
// research profile stay. The search also matches emails, so a name equal to another account's
// email changes that account.
void StandInService::AddAccount(const QString& name, const QString& password, const QString& email)
{
    if (Account* existing = account(name)) {
        existing->digest = Digest(password);
        existing->email = email;
    } else {
        Account a;
        a.name = name;
        a.email = email;
        a.digest = Digest(password);
        m_accounts.append(a);
    }
    save();
}

bool StandInService::HasAccount(const QString& name) const
{
    return account(name) != nullptr;
}

// The cached replies go as well, because the one to "get_data_info" holds the old time. An unknown
// name changes nothing.
void StandInService::SetModificationTime(const QString& name, qint64 secondsSince1970)
{
    if (Account* a = account(name)) {
        a->modificationTime = secondsSince1970;
        a->replies.clear();
        save();
    }
}

qint64 StandInService::ModificationTime(const QString& name) const
{
    const Account* a = account(name);
    // -1 stands for an unknown account, and UseStore() gives the same value to an account stored
    // without a time.
    return a ? a->modificationTime : -1;
}

// Gives the document in force, not one still staged. An unknown account and a type never uploaded
// both come back empty.
QByteArray StandInService::Document(const QString& name, int type) const
{
    const Account* a = account(name);
    return a ? a->documents.value(type) : QByteArray();
}

// Faults queue up for each function and are used in the order set; the function "*" holds those
// for calls with no fault of their own. handle() takes them out.
void StandInService::SetFault(const QString& function, const FaultSpec& spec)
{
    m_faults[function].append(spec);
}

void StandInService::ClearFaults()
{
    m_faults.clear();
}

void StandInService::Release()
{
    // The list is emptied before the replies go out, so a call held while this loop runs waits for
    // the next Release() and does not change the list being walked.
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const auto& send : held)
        send();
}

QStringList StandInService::CallFunctions() const
{
    QStringList functions;
    for (const Call& c : m_calls)
        functions << c.function;
    return functions;
}

// The messages live in memory only: save() writes accounts and nothing of these. With `read` true
// the message counts as seen for each viewer from the start.
void StandInService::AddResearchMessage(const QString& id, const QString& header, const QString& body,
                                        const QString& footer, bool read)
{
    ResearchMessage m;
    m.id = id;
    m.header = header;
    m.body = body;
    m.footer = footer;
    m.readByAll = read;
    m_messages.append(m);
}

QString StandInService::ResearchProfile(const QString& name) const
{
    const Account* a = account(name);
    return a ? a->researchProfile : QString();
}

// Takes the text without the checks that "save_research_desktop" makes, so a profile that the call
// would refuse can be set here.
void StandInService::SetResearchProfile(const QString& name, const QString& json)
{
    if (Account* a = account(name))
        a->researchProfile = json;
}

// The first account whose name or email fits exactly, case included. An empty email is never
// compared, or an empty name would find an account without one. The pointer leads into m_accounts
// and must not be kept across an append.
StandInService::Account* StandInService::account(const QString& nameOrEmail)
{
    for (Account& a : m_accounts)
        if (a.name == nameOrEmail || (!a.email.isEmpty() && a.email == nameOrEmail))
            return &a;
    return nullptr;
}

const StandInService::Account* StandInService::account(const QString& nameOrEmail) const
{
    // Shares the one search with the other overload; the cast is harmless because the result is
    // handed out as const again.
    return const_cast<StandInService*>(this)->account(nameOrEmail);
}

// ---- The store ----

bool StandInService::UseStore(const QString& file, QString* error)
{
    // Set even when the file does not exist yet, so the next save() creates it. In that case the
    // accounts already in memory stay.
    m_store = file;
    QFile f(file);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QJsonArray accounts = QJsonDocument::fromJson(f.readAll()).object().value("accounts").toArray();
    m_accounts.clear();
    for (const QJsonValue& v : accounts) {
        const QJsonObject o = v.toObject();
        Account a;
        a.name = o.value("name").toString();
        a.email = o.value("email").toString();
        a.digest = o.value("digest").toString();
        // A missing time reads as -1, which sets it apart from a real time of 0.
        a.modificationTime = o.value("modification_time").toInteger(-1);
        a.researchProfile = o.value("research_profile").toString();
        const QJsonObject docs = o.value("documents").toObject();
        // JSON has only text for keys and no raw bytes, so the type is a number in text and the
        // document is in base64, as save() writes them.
        for (auto it = docs.begin(); it != docs.end(); ++it)
            a.documents.insert(it.key().toInt(), QByteArray::fromBase64(it.value().toString().toLatin1()));
        m_accounts.append(a);
    }
    return true;
}

// Writes all the accounts anew each time, or does nothing without a store. Staged uploads and
// cached replies are left out, so an upload not followed by "start_updating" does not outlast the
// program.
void StandInService::save() const
{
    if (m_store.isEmpty())
        return;
    QJsonArray accounts;
    for (const Account& a : m_accounts) {
        QJsonObject docs;
        for (auto it = a.documents.begin(); it != a.documents.end(); ++it)
            docs.insert(QString::number(it.key()), QString::fromLatin1(it.value().toBase64()));
        accounts.append(QJsonObject{{"name", a.name},
                                    {"email", a.email},
                                    {"digest", a.digest},
                                    {"modification_time", a.modificationTime},
                                    {"research_profile", a.researchProfile},
                                    {"documents", docs}});
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a write broken off
    // half way leaves the former store intact.
    QSaveFile f(m_store);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(QJsonObject{{"accounts", accounts}}).toJson());
        f.commit();
    }
}

// ---- HTTP ----

void StandInService::accepted()
{
    // Several connections may be waiting by the time the signal is handled, so the queue is
    // emptied.
    while (m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            continue;
        // Has to come before any reading, since readFrom() ignores a socket that has no entry.
        m_connections.insert(socket, Connection());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Taking the entry out is how readFrom() learns that the connection is gone. The socket is
        // deleted later because this runs inside its own signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came before readyRead was connected would raise no signal for us, so they are
        // read at once.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

// Gathers bytes until a whole request is there and handles it, then goes on with what is left,
// since one read may bring part of a request or several.
void StandInService::readFrom(QTcpSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer += socket->readAll();
    for (;;) {
        // Looked up again in each round: handle() can lead to entries being added or removed,
        // after which an older reference into the hash would no longer hold.
        Connection& c = m_connections[socket];
        if (c.headEnd < 0) {
            // headEnd is the position of the blank line that ends the header, and -1 until it has
            // come. It is kept between calls, so the header is parsed once however many pieces the
            // body takes.
            c.headEnd = c.buffer.indexOf("\r\n\r\n");
            if (c.headEnd < 0)
                return;
            // A request without Content-Length, such as a GET, has no body and is complete with
            // its header.
            c.length = 0;
            // The first line is the request line and is skipped. Splitting at "\n" leaves a "\r"
            // on the line, which trimmed() takes off the value.
            for (const QByteArray& line : c.buffer.left(c.headEnd).split('\n').mid(1)) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                    c.length = line.mid(colon + 1).trimmed().toLongLong();
            }
        }
        // The 4 is the blank line itself. With headEnd 100 and a length of 20 the request is whole
        // at 124 bytes; until then the method waits for the next readyRead.
        if (c.buffer.size() < c.headEnd + 4 + c.length)
            return;
        const QList<QByteArray> requestLine = c.buffer.left(c.buffer.indexOf('\n')).trimmed().split(' ');
        const QByteArray body = c.buffer.mid(c.headEnd + 4, c.length);
        // Only this request is cut away, as the bytes behind it may start the next one; headEnd
        // goes back to -1 for that.
        c.buffer.remove(0, c.headEnd + 4 + c.length);
        c.headEnd = -1;
        QByteArray path = requestLine.value(1);
        // The path is compared without its query, so "/register.php?a=1" is still the registration
        // page.
        if (const qsizetype query = path.indexOf('?'); query >= 0)
            path.truncate(query);
        handle(socket, requestLine.value(0), path, body);
        // handle() may have closed the connection, as Fault::Drop does with abort(), which takes
        // the entry out at once. Going on would make a new, empty entry for a dead socket.
        if (!m_connections.contains(socket))
            return;
    }
}

QMap<QString, QString> StandInService::decodeForm(const QByteArray& body)
{
    // application/x-www-form-urlencoded: "+" is a space, "%XX" a byte; UTF-8.
    QMap<QString, QString> fields;
    // Split before decoding, so that an "&" or "=" written as "%26" or "%3D" stays part of its
    // value. If a name comes twice, the later value counts.
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first "=" divides: "a=b=c" gives "a" and "b=c". A part without one is a name
        // with an empty value.
        const qsizetype eq = pair.indexOf('=');
        auto decode = [](QByteArray part) {
            // The plus signs go first; after the decoding, a real "+" sent as "%2B" could not be
            // told from a space, and the base64 of an upload contains such signs.
            part.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
        };
        fields.insert(decode(eq < 0 ? pair : pair.left(eq)), eq < 0 ? QString() : decode(pair.mid(eq + 1)));
    }
    return fields;
}

void StandInService::send(QTcpSocket* socket, const Response& response)
{
    // A delayed or held reply may find its socket deleted, then null through the QPointer, or
    // closed; the reply is then dropped.
    if (socket && socket->state() == QAbstractSocket::ConnectedState)
        socket->write(responseBytes(response.status, response.contentType, response.body));
}

void StandInService::handle(QTcpSocket* socket, const QByteArray& method, const QByteArray& path,
                            const QByteArray& body)
{
    const QMap<QString, QString> fields = decodeForm(body);
    if (path == "/register.php") {
        send(socket, registerPage(method, fields));
        return;
    }
    if (path != "/api.php" || method != "POST") {
        send(socket, Response{404, "Not found", "text/plain"});
        return;
    }
    const QString function = fields.value("function");
    // Recorded before a fault is chosen, so calls that are refused, dropped or never answered are
    // counted too. Requests for the registration page or an unknown path are not.
    m_calls.append(Call{function, fields});
    // A slot connected directly runs before the fault is looked up, so it can still set one for
    // this very call.
    Q_EMIT CallReceived(function);

    std::optional<FaultSpec> fault;
    // The function's own queue comes before the one for "*", and at most one fault is used for a
    // call.
    for (const QString& key : {function, QStringLiteral("*")}) {
        QList<FaultSpec>& specs = m_faults[key];
        if (specs.isEmpty())
            continue;
        fault = specs.first();
        // A fault with times 2 serves two calls and is then removed. With 0 or less it is never
        // counted down, and stays at the head of its queue until ClearFaults().
        if (specs.first().times > 0 && --specs.first().times == 0)
            specs.removeFirst();
        break;
    }
    if (!fault) {
        send(socket, api(fields));
        return;
    }
    // For the replies sent later: the pointer turns null when the socket is deleted in the
    // meantime.
    const QPointer<QTcpSocket> guarded(socket);
    switch (fault->fault) {
    case Fault::Refuse:
        // The call is not carried out, so the account stays as it was; the client gets a
        // well-formed failure with code 1 and the fault's own text, if it has one.
        send(socket, Response{200, failure(function, 1,
                                           fault->body.isEmpty() ? QStringLiteral("The service refused this call.")
                                                                 : QString::fromUtf8(fault->body))});
        return;
    case Fault::Status:
        send(socket, Response{fault->status, "The stand-in fails this call on request.", "text/plain"});
        return;
    case Fault::Drop:
        socket->abort();
        return;
    case Fault::CutOff: {
        // The call is carried out in full and only its reply is broken. The header goes out whole
        // and announces the full length: of a body of 300 bytes, 150 are sent.
        const QByteArray whole = responseBytes(200, "text/xml; charset=utf-8", api(fields).body);
        const qsizetype head = whole.indexOf("\r\n\r\n") + 4;
        socket->write(whole.left(head + (whole.size() - head) / 2));
        // Closes only after the bytes already written have gone out, where abort() would throw
        // them away.
        socket->disconnectFromHost();
        return;
    }
    case Fault::Garble:
        // The control character is not allowed in XML and the last element is left open, so a
        // parser must fail. The call is not carried out.
        send(socket,
             Response{200, "<response><function>" + function.toUtf8() + "</function><type>S</ty\x01pe><data><"});
        return;
    case Fault::WrongFunction: {
        QByteArray reply = api(fields).body;
        // The search relies on success() and failure() writing the element in just this form,
        // without line breaks or attributes. The call itself has taken effect.
        reply.replace("<function>" + function.toUtf8() + "</function>", "<function>logout</function>");
        send(socket, Response{200, reply});
        return;
    }
    case Fault::NoType: {
        QByteArray reply = api(fields).body;
        // Only a successful reply contains this text; a failure goes out with its type in place.
        reply.replace("<type>S</type>", "");
        send(socket, Response{200, reply});
        return;
    }
    case Fault::Delay: {
        // The call takes effect at once and only its reply waits, so later calls already see the
        // change. The timer is tied to this object and does not fire once it is gone.
        const Response response = api(fields);
        QTimer::singleShot(fault->delayMs, this, [this, guarded, response] { send(guarded, response); });
        return;
    }
    case Fault::Hold: {
        const Response response = api(fields);
        // As with a delay the call has taken effect, but the reply waits for Release() and not for
        // a time.
        m_held.append([this, guarded, response] { send(guarded, response); });
        return;
    }
    case Fault::Mute:
        // Neither carried out nor answered; the connection stays open, so the client has to give
        // up by itself.
        return;
    case Fault::Raw:
        send(socket, Response{200, fault->body});
        return;
    case Fault::Endless:
        stream(socket, function);
        return;
    case Fault::Trickle: {
        const QByteArray whole = responseBytes(200, "text/xml; charset=utf-8", api(fields).body);
        const qsizetype head = whole.indexOf("\r\n\r\n") + 4;
        // The header goes out at once, with the true length, so the client knows how much is to
        // come while the body is fed to it slowly.
        socket->write(whole.left(head));
        writeTrickle(this, socket, whole.mid(head));
        return;
    }
    case Fault::Padded:
        send(socket, padded(api(fields), fault->size));
        return;
    case Fault::Paced: {
        // Padded first, so that the announced length includes the padding and the pieces add up to
        // it.
        const Response response = padded(api(fields), fault->size);
        const QByteArray whole = responseBytes(200, response.contentType, response.body);
        const qsizetype head = whole.indexOf("\r\n\r\n") + 4;
        socket->write(whole.left(head));
        writePaced(this, socket, whole.mid(head), fault->piece, fault->delayMs);
        return;
    }
    case Fault::HeaderLine:
        writeEndlessHeader(this, socket, EndlessHeader::OneLine);
        return;
    case Fault::HeaderLines:
        writeEndlessHeader(this, socket, EndlessHeader::ManyLines);
        return;
    }
}

// Puts the padding before the last closing tag, so it lies inside the root element and the
// document stays well-formed. It adds `size` letters plus the two tags; a size of 0 or less
// changes nothing.
StandInService::Response StandInService::padded(Response response, qint64 size)
{
    if (size > 0) {
        const qsizetype end = response.body.lastIndexOf("</");
        response.body.insert(end, "<padding>" + QByteArray(size, 'x') + "</padding>");
    }
    return response;
}

void StandInService::stream(QTcpSocket* socket, const QString& function)
{
    m_streams.insert(socket);
    // Counts what has really been written out, not what was handed to the socket, whose buffer may
    // still hold much of it.
    connect(socket, &QIODevice::bytesWritten, this, [this](qint64 written) { m_streamed += written; });
    // Tied to three signals, because a connection can end in different ways; removing the socket a
    // second time does no harm. The pointer serves only as a key, so it may be used even while the
    // socket is being destroyed.
    const auto closed = [this, socket] { m_streams.remove(socket); };
    connect(socket, &QTcpSocket::disconnected, this, closed);
    connect(socket, &QObject::destroyed, this, closed);
    connect(socket, &QAbstractSocket::errorOccurred, this, closed);
    // No length is announced, and the connection is to be closed at the end, so the client cannot
    // tell from the header how much will come.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n\r\n"
                  "<response><function>" +
                  function.toUtf8() + "</function><type>S</type><data>");
    QByteArray chunk;
    // Built of whole items, so the XML is well-formed as far as it goes after each chunk. An item
    // has 51 bytes, and the loop stops at the first size not below 65536: 1286 items, 65586 bytes.
    while (chunk.size() < 64 * 1024)
        chunk += "<item><key>more</key><value>and more</value></item>";
    writeWithoutEnd(this, socket, chunk);
}

// Anything but a POST gets the empty form, and a POST with the form's fields makes the account.
StandInService::Response StandInService::registerPage(const QByteArray& method, const QMap<QString, QString>& fields)
{
    Response r;
    r.contentType = "text/html; charset=utf-8";
    if (method != "POST") {
        r.body = "<html><body><h1>Register for the stand-in service</h1>"
                 "<form method=\"post\" action=\"/register.php\">"
                 "<p>Username <input name=\"user\"></p><p>Email <input name=\"email\"></p>"
                 "<p>Password <input type=\"password\" name=\"password\"></p>"
                 "<p><input type=\"submit\" value=\"Register\"></p></form></body></html>";
        return r;
    }
    const QString name = fields.value("user").trimmed();
    const QString password = fields.value("password");
    // HasAccount() looks at emails too, so a username that is another account's email is refused
    // as well.
    if (name.isEmpty() || password.isEmpty() || HasAccount(name)) {
        r.status = 400;
        r.body = "<html><body><p>The account could not be made: a username and a password are needed, "
                 "and the username must be new.</p></body></html>";
        return r;
    }
    AddAccount(name, password, fields.value("email").trimmed());
    // The name comes from the request and goes into HTML, so it is escaped: "<b>" is shown as text
    // and not taken as a tag.
    r.body = "<html><body><p>The account " + name.toHtmlEscaped().toUtf8() + " was made.</p></body></html>";
    return r;
}

// ---- The operations ----

QByteArray StandInService::success(const QString& function, const std::function<void(QXmlStreamWriter&)>& data)
{
    QByteArray out;
    // The writer's automatic formatting is left off, so the elements follow one another without
    // white space; the faults in handle() that replace text count on that.
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeStartElement("response");
    xml.writeTextElement("function", function);
    xml.writeTextElement("type", "S");
    xml.writeStartElement("data");
    // An empty function, passed as {}, leaves "data" empty but present, which is the reply of
    // calls that only confirm.
    if (data)
        data(xml);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Unlike success(), the reply has no "data" element: type "E" is followed by the code and the
// message. api() sends it with status 200, so a client has to read the body to see that a call
// failed.
QByteArray StandInService::failure(const QString& function, int code, const QString& message)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeStartElement("response");
    xml.writeTextElement("function", function);
    xml.writeTextElement("type", "E");
    xml.writeTextElement("error_code", QString::number(code));
    xml.writeTextElement("error_msg", message);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// "pwd" is compared with the stored digest, so the client sends the digest and not the password.
// "user" may be the name or the email. Null stands for an unknown account and for a wrong password
// alike.
StandInService::Account* StandInService::authorised(const QMap<QString, QString>& fields)
{
    Account* a = account(fields.value("user"));
    return a && a->digest == fields.value("pwd") ? a : nullptr;
}

StandInService::Response StandInService::api(const QMap<QString, QString>& fields)
{
    const QString function = fields.value("function");
    if (function == "login") {
        const Account* a = authorised(fields);
        if (!a)
            return Response{200, failure(function, 2, QStringLiteral("Username and password are not matched."))};
        // A new random number for each login; it is not stored, and no other call asks for it.
        const QString seed = QString::number(QRandomGenerator::global()->generate64(), 16);
        return Response{200, success(function, [&](QXmlStreamWriter& xml) {
                            writePair(xml, "seed", seed);
                            writePair(xml, "last_rec_date", QString());
                            writePair(xml, "last_login", QString::number(QDateTime::currentSecsSinceEpoch()));
                        })};
    }
    if (function == "get_data_info") {
        // Asked with the account's name alone.
        Account* a = account(fields.value("user"));
        if (!a)
            return Response{200, failure(function, 2, QStringLiteral("No such account."))};
        // The reply is built once and given again until "start_updating" or SetModificationTime()
        // clears it, which saves reading the whole table at each call.
        QByteArray& reply = a->replies[function];
        if (reply.isEmpty())
            reply = dataInfo(*a);
        return Response{200, reply};
    }
    static const QStringList researchCalls = {"get_ads_list",         "count_unviewed_ads", "show_ad_for_one_user",
                                              "one_ad_clicked",       "delete_one_ad",      "get_research_desktop",
                                              "save_research_desktop"};
    // Handled before the password is checked below, because the calls about messages carry none;
    // research() makes its own checks.
    if (researchCalls.contains(function))
        return research(function, fields);
    Account* a = authorised(fields);
    // Past this check `a` is not null in the branches for these functions. Any other name falls
    // through to the failure with code 5, whether or not the password was right.
    if (kDownloads.contains(function) || function == "upload_synch_data" || function == "start_updating") {
        if (!a)
            return Response{200, failure(function, 2, QStringLiteral("Username and password are not matched."))};
    }
    if (kDownloads.contains(function)) {
        QByteArray& reply = a->replies[function];
        if (reply.isEmpty())
            reply = downloadReply(function, *a);
        return Response{200, reply};
    }
    if (function == "upload_synch_data") {
        bool ok = false;
        // A missing type is empty text, which is no number, so it ends in the same failure as an
        // unknown type.
        const int type = fields.value("type").toInt(&ok);
        if (!ok || !kDocumentNames.contains(type))
            return Response{200, failure(function, 3, QStringLiteral("Unknown type of data."))};
        // Decoding stops at the first character that is not base64 instead of skipping it, so a
        // damaged upload is refused and not stored with bytes missing.
        const auto decoded =
            QByteArray::fromBase64Encoding(fields.value("data").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        const std::optional<Node> root = decoded ? parseXml(*decoded) : std::nullopt;
        const Node* name = root ? root->child("tablename") : nullptr;
        // The document must name the table its type stands for: type 3 needs the table name
        // "item". A good document under the wrong number is refused with code 4.
        if (!root || !name || name->textOf() != kDocumentNames.value(type) || !root->child("data"))
            return Response{200, failure(function, 4, QStringLiteral("The data could not be read."))};
        // Only set aside: downloads still give the old document. A second upload of the same type
        // replaces the first.
        a->staged.insert(type, *decoded);
        return Response{200, success(function, {})};
    }
    if (function == "start_updating") {
        // Puts the staged documents in force together. Types that were not uploaded keep the
        // document they had.
        for (auto it = a->staged.begin(); it != a->staged.end(); ++it)
            a->documents.insert(it.key(), it.value());
        if (a->staged.contains(5)) {
            // The time of the last change that the settings carry.
            const std::optional<Node> root = parseXml(a->staged.value(5));
            if (const Node* data = root ? root->child("data") : nullptr) {
                for (const Node& item : data->children) {
                    const Node* key = item.child("key");
                    const Node* value = item.child("value");
                    // If the key comes more than once the last value counts, and text that is no
                    // number gives 0. Without settings in the upload the former time stays.
                    if (key && value && key->textOf() == "ModificationTime")
                        a->modificationTime = value->textOf().trimmed().toLongLong();
                }
            }
        }
        // Cleared only now, as the settings were read from the staged copy just above. The cached
        // replies go too, or downloads would still show the old documents.
        a->staged.clear();
        a->replies.clear();
        save();
        return Response{200, success(function, {})};
    }
    return Response{200, failure(function, 5, QStringLiteral("Unknown function."))};
}

StandInService::Response StandInService::research(const QString& function, const QMap<QString, QString>& fields)
{
    // The research profile: ten members, every one a string.
    static const QStringList profileKeys = {"research_user_id",         "research_user_birthday",
                                            "research_user_sex",        "research_primary_use",
                                            "research_secondary_use",   "research_primary_prof",
                                            "research_secondary_prof",  "research_primary_treat",
                                            "research_secondary_treat", "research_on"};
    if (function == "get_research_desktop" || function == "save_research_desktop") {
        Account* a = authorised(fields);
        if (!a)
            return Response{200, failure(function, 2, QStringLiteral("Username and password are not matched."))};
        if (function == "get_research_desktop") {
            // An empty or unreadable profile gives an empty object, so an account without a
            // profile gets a success with empty "data" and no failure.
            const QJsonObject profile = QJsonDocument::fromJson(a->researchProfile.toUtf8()).object();
            return Response{200, success(function, [&](QXmlStreamWriter& xml) {
                                for (const QString& key : profileKeys)
                                    if (profile.contains(key))
                                        writePair(xml, key, profile.value(key).toString());
                            })};
        }
        const QString text = fields.value("research_data");
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        // The right count together with a string under each known key leaves no room for other
        // members: eleven members fail on the count, and ten with one misnamed fail on the missing
        // key.
        bool whole = error.error == QJsonParseError::NoError && document.isObject() &&
                     document.object().keys().size() == profileKeys.size();
        for (const QString& key : profileKeys)
            whole = whole && document.object().value(key).isString();
        if (!whole)
            return Response{200, failure(function, 3, QStringLiteral("The research data could not be read."))};
        // Kept as the text that came and not written anew, so ResearchProfile() gives back exactly
        // what the client sent.
        a->researchProfile = text;
        save();
        return Response{200, success(function, {})};
    }

    // The research messages: known by the viewer alone, no password.
    const QString viewer = fields.value("user");
    // A call that carries a password field is refused even if the password is right, so a client
    // that sends it here is noticed.
    if (viewer.isEmpty() || fields.contains("pwd"))
        return Response{200, failure(function, 2, QStringLiteral("A viewer is needed."))};
    const auto read = [&viewer](const ResearchMessage& m) { return m.readByAll || m.readBy.contains(viewer); };
    if (function == "get_ads_list" || function == "count_unviewed_ads") {
        QStringList unread;
        QStringList seen;
        // Each viewer has a separate view: a message one viewer deleted is left out for that
        // viewer and stays for the others.
        for (const ResearchMessage& m : m_messages)
            if (!m.deletedBy.contains(viewer))
                (read(m) ? seen : unread).append(m.id);
        if (function == "count_unviewed_ads")
            return Response{200, success(function, [&](QXmlStreamWriter& xml) {
                                // The number stands directly in "data", without the pair of key
                                // and value that the other replies use.
                                xml.writeCharacters(QString::number(unread.size()));
                            })};
        return Response{200, success(function, [&](QXmlStreamWriter& xml) {
                            // The ids are joined by commas in the order the messages were added,
                            // such as "4,7"; with none the value is empty.
                            writePair(xml, "unviewed_ads", unread.join(','));
                            writePair(xml, "viewed_ads", seen.join(','));
                        })};
    }
    ResearchMessage* message = nullptr;
    // A message this viewer has deleted counts as unknown. The loop does not stop at a match, so
    // of two messages with one id the later is taken.
    for (ResearchMessage& m : m_messages)
        if (m.id == fields.value("ad") && !m.deletedBy.contains(viewer))
            message = &m;
    if (!message)
        return Response{200, failure(function, 4, QStringLiteral("No such message."))};
    if (function == "show_ad_for_one_user") {
        // Showing a message is what marks it as read: the next list has its id under "viewed_ads",
        // and the count of unread ones falls by one.
        message->readBy.insert(viewer);
        return Response{200, success(function, [&](QXmlStreamWriter& xml) {
                            writePair(xml, "ad_header", message->header);
                            writePair(xml, "ad_body", message->body);
                            writePair(xml, "ad_footer", message->footer);
                        })};
    }
    // "one_ad_clicked" changes nothing and is only confirmed, but like the others it needs a
    // message the viewer can still see.
    if (function == "delete_one_ad")
        message->deletedBy.insert(viewer);
    return Response{200, success(function, {})};
}

QByteArray StandInService::dataInfo(const Account& account)
{
    qint64 count = 0;
    QString first;
    QString last;
    forEachRow(account.documents.value(0), 0, [&](const QList<QPair<QString, QString>>& row) {
        // Counts each row, even one whose date was missing or not valid, so the count can be
        // higher than the number of dated rows.
        ++count;
        for (const auto& [key, value] : row) {
            if (key != "data_date")
                continue;
            // Comparing text is enough, since stored() lets through only days written as
            // yyyy-MM-dd: "2023-09-30" sorts before "2023-10-01".
            if (first.isEmpty() || value < first)
                first = value;
            if (last.isEmpty() || value > last)
                last = value;
        }
    });
    return success("get_data_info", [&](QXmlStreamWriter& xml) {
        // Without a dated row the two limits are left out altogether, while the count, perhaps 0,
        // is still sent.
        if (!first.isEmpty()) {
            writePair(xml, "min", first);
            writePair(xml, "max", last);
        }
        writePair(xml, "count", QString::number(count));
        writePair(xml, "modification_time", QString::number(account.modificationTime));
    });
}

QByteArray StandInService::downloadReply(const QString& function, const Account& account)
{
    const int type = kDownloads.value(function);
    const QByteArray document = account.documents.value(type);
    // Made from the name, so an account has the same id in each of its downloads during a run. It
    // lies between 0 and 99999, and two names may share one.
    const QString userId = QString::number(qHash(account.name) % 100000);
    const QString prefix = function.mid(QStringLiteral("download_").size());
    return success(function, [&](QXmlStreamWriter& xml) {
        // Nothing was uploaded for this type: the reply is a success with empty "data", not a
        // failure.
        if (document.isEmpty())
            return;
        if (type == 5) {
            // The settings: their pairs as they came.
            const std::optional<Node> root = parseXml(document);
            // Copied from the tree because the settings have no columns to check against; white
            // space between the pairs was already dropped by parseXml().
            if (const Node* data = root ? root->child("data") : nullptr)
                for (const Node& item : data->children)
                    writeNode(xml, item);
            return;
        }
        if (type == 6) {
            // The saved searches: each as it came, under the account's id.
            const std::optional<Node> root = parseXml(document);
            const Node* data = root ? root->child("data") : nullptr;
            int i = 0;
            for (const Node& item : data ? data->children : QList<Node>()) {
                const Node* value = item.child("value");
                // An entry without a value is skipped before the number is raised, so the keys
                // sent stay 0, 1, 2 without a gap.
                if (!value)
                    continue;
                xml.writeStartElement("item");
                xml.writeTextElement("key", QString::number(i++));
                xml.writeStartElement("value");
                writePair(xml, "template_user_id", userId);
                for (const Node& pair : value->children)
                    writeNode(xml, pair);
                xml.writeEndElement();
                xml.writeEndElement();
            }
            return;
        }
        if (type == 4) {
            // The plan: one record, its pairs directly in "data".
            writePair(xml, "plan_user_id", userId);
            // Only the first row is written. forEachRow() cannot be stopped, so for later rows the
            // loop below runs over an empty list.
            bool first = true;
            forEachRow(document, type, [&](const QList<QPair<QString, QString>>& row) {
                for (const auto& [key, value] : first ? row : QList<QPair<QString, QString>>())
                    writePair(xml, key, value);
                first = false;
            });
            return;
        }
        // The key for the account's id follows the table: "download_goals" gives "goals_user_id".
        const QString idKey = (type == 0 ? QStringLiteral("data") : prefix) + QStringLiteral("_user_id");
        int i = 0;
        forEachRow(document, type, [&](const QList<QPair<QString, QString>>& row) {
            // Rows are numbered from 0 and nested as in an upload: an item whose value holds the
            // pairs, with the account's id as the first of them.
            xml.writeStartElement("item");
            xml.writeTextElement("key", QString::number(i++));
            xml.writeStartElement("value");
            writePair(xml, idKey, userId);
            for (const auto& [key, value] : row)
                writePair(xml, key, value);
            xml.writeEndElement();
            xml.writeEndElement();
        });
    });
}
