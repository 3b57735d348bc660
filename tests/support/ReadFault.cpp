#include "ReadFault.h"

#include "database/DiaryFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sqlite3.h>

namespace {

struct Armed
{
    bool on = false;
    bool byCount = false;
    // By column.
    QByteArray table;
    QByteArray column;
    int skip = 0;
    // By count.
    ReadFault::Count refused;
    int reads = 0;       // of the other threads
    int aheadReads = 0;  // of the start's check begun ahead
    QStringList statements;      // of the other threads
    QStringList aheadStatements; // of the start's check begun ahead
    // Where each connection stands: whether the next step SQLite asks for is a statement's first,
    // and which read the statement being prepared is (-1: none).
    struct Connection
    {
        bool fresh = true;
        int read = -1;
        bool ahead = false; // `read` is one of the check begun ahead
    };
    std::map<sqlite3*, Connection> connections;

    std::function<void()> onRead;
    std::function<void()> afterRead;
    std::function<bool()> readMet;
    bool happened = false;
    bool withinAnother = false;
    // `afterRead` is due from the read's preparing until its statement ends, on its connection, or
    // the next statement begins to be prepared on its thread, or on another once `readMet` says so,
    // whichever comes first.
    bool afterReadDue = false;
    sqlite3* afterReadConnection = nullptr;
    pthread_t afterReadThread{};
    sqlite3_stmt* afterReadStatement = nullptr;
};

std::mutex g_mutex;
Armed g_armed;
// Set while `onRead` runs: the connections it opens (another program's, say) are not watched.
thread_local bool t_inOnRead = false;

// Whether this is the thread of that name (the program names the threads of its checks).
bool onThread(const char* name)
{
    char thread[16] = {};
    return pthread_getname_np(pthread_self(), thread, sizeof thread) == 0 && std::strcmp(thread, name) == 0;
}

// Whether this is the thread of the start's check of the diary begun ahead, whose reads come
// beside the start's own at no fixed point among them: they are numbered first, in their order.
bool onAheadThread()
{
    return onThread(DiaryFile::kInspectAheadThread);
}

// The pragmas that read even with a value: they name what they list or check.
bool readingPragma(const char* name, const char* value)
{
    if (!value)
        return true;
    static const char* const listing[] = {"table_info",  "table_xinfo",      "index_list",        "index_info",
                                          "index_xinfo", "foreign_key_list", "foreign_key_check", "integrity_check",
                                          "quick_check", "table_list"};
    for (const char* p : listing)
        if (name && sqlite3_stricmp(name, p) == 0)
            return true;
    return false;
}

int byColumn(int action, const char* table, const char* column, std::function<void()>& onRead)
{
    if (action != SQLITE_READ || !table || !column)
        return SQLITE_OK;
    if (g_armed.happened || g_armed.table != table || g_armed.column != column)
        return SQLITE_OK;
    if (g_armed.skip > 0) {
        --g_armed.skip;
        return SQLITE_OK;
    }
    g_armed.happened = true;
    onRead = g_armed.onRead;
    return onRead ? SQLITE_OK : SQLITE_DENY;
}

int byCount(sqlite3* db, int action, const char* arg3, const char* arg4, std::function<void()>& onRead)
{
    Armed::Connection& c = g_armed.connections[db];
    if (!c.fresh)
        return SQLITE_OK;
    c.fresh = false;
    c.read = -1;
    if (g_armed.afterReadDue && (pthread_equal(g_armed.afterReadThread, pthread_self()) ||
                                 !g_armed.readMet || g_armed.readMet())) {
        g_armed.afterReadDue = false;
        onRead = g_armed.afterRead;
    }
    if (action != SQLITE_SELECT && !(action == SQLITE_PRAGMA && readingPragma(arg3, arg4)))
        return SQLITE_OK;
    const bool ahead = g_armed.refused.ahead >= 0 && onAheadThread();
    const int n = ahead ? ++g_armed.aheadReads : std::max(g_armed.refused.ahead, 0) + ++g_armed.reads;
    (ahead ? g_armed.aheadStatements : g_armed.statements).append(QString());
    c.read = n - 1;
    c.ahead = ahead;
    const int first = g_armed.refused.first;
    const int last = std::max(first, g_armed.refused.last);
    if (first <= 0 || n < first || n > last)
        return SQLITE_OK;
    if (n == first) {
        g_armed.happened = true;
        // The connection holds the diary's lock already: a statement of its own is under way, or
        // a transaction that has read or written. A transaction begun (BEGIN, deferred) that has
        // not yet touched the diary holds no lock: this very read is the one that takes it, so
        // another program can hold the diary for it.
        bool busy = sqlite3_txn_state(db, nullptr) != SQLITE_TXN_NONE;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s && !busy; s = sqlite3_next_stmt(db, s))
            busy = sqlite3_stmt_busy(s);
        g_armed.withinAnother = busy;
    }
    if (g_armed.onRead) {
        if (n == first) {
            onRead = g_armed.onRead;
            g_armed.afterReadDue = bool(g_armed.afterRead);
            g_armed.afterReadConnection = db;
            g_armed.afterReadThread = pthread_self();
            g_armed.afterReadStatement = nullptr;
        }
        return SQLITE_OK;
    }
    // The statement is not prepared: the connection's next step begins another.
    c.fresh = true;
    c.read = -1;
    return SQLITE_DENY;
}

int authorize(void* db, int action, const char* arg3, const char* arg4, const char*, const char*)
{
    std::function<void()> onRead;
    int answer = SQLITE_OK;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_armed.on)
            return SQLITE_OK;
        answer = g_armed.byCount ? byCount(static_cast<sqlite3*>(db), action, arg3, arg4, onRead)
                                 : byColumn(action, arg3, arg4, onRead);
    }
    if (onRead) {
        t_inOnRead = true;
        onRead();
        t_inOnRead = false;
    }
    return answer;
}

// A statement begins to run (its steps have all been asked for), or ends: its last step has
// run, or it was reset or finalized.
int traced(unsigned type, void*, void* statement, void* text)
{
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    sqlite3* db = sqlite3_db_handle(stmt);
    std::function<void()> afterRead;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_armed.on || !g_armed.byCount)
            return 0;
        if (type == SQLITE_TRACE_PROFILE) {
            if (!g_armed.afterReadDue || g_armed.afterReadStatement != stmt)
                return 0;
            g_armed.afterReadDue = false;
            afterRead = g_armed.afterRead;
        } else if (type == SQLITE_TRACE_STMT) {
            Armed::Connection& c = g_armed.connections[db];
            QStringList& list = c.ahead ? g_armed.aheadStatements : g_armed.statements;
            const int at = c.ahead ? c.read : c.read - std::max(g_armed.refused.ahead, 0);
            if (at >= 0 && at < list.size() && text)
                list[at] = QString::fromUtf8(static_cast<const char*>(text)).simplified();
            if (g_armed.afterReadDue && g_armed.afterReadConnection == db && c.read == g_armed.refused.first - 1)
                g_armed.afterReadStatement = stmt;
            c.fresh = true;
            c.read = -1;
            return 0;
        } else {
            return 0;
        }
    }
    t_inOnRead = true;
    afterRead();
    t_inOnRead = false;
    return 0;
}

int watchConnection(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    if (t_inOnRead)
        return SQLITE_OK;
    // The check ahead of the next backup runs beside the user's work, at no fixed point among its
    // reads, and what it finds only spares a later check: it is none of the scenario's reads.
    if (onThread(DiaryFile::kCheckAheadThread))
        return SQLITE_OK;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_armed.connections[db] = Armed::Connection{};
    }
    sqlite3_set_authorizer(db, authorize, db);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, traced, nullptr);
    return SQLITE_OK;
}

void watch(Armed armed)
{
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_armed = std::move(armed);
    }
    sqlite3_initialize();
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchConnection));
}

} // namespace

ReadFault::ReadFault(const QString& table, const QString& column, int skip, std::function<void()> onRead)
{
    Armed armed;
    armed.on = true;
    armed.table = table.toUtf8();
    armed.column = column.toUtf8();
    armed.skip = skip;
    armed.onRead = std::move(onRead);
    watch(std::move(armed));
}

ReadFault::ReadFault(Count reads, std::function<void()> onRead, std::function<void()> afterRead,
                     std::function<bool()> readMet)
{
    Armed armed;
    armed.on = true;
    armed.byCount = true;
    armed.refused = reads;
    armed.onRead = std::move(onRead);
    armed.afterRead = std::move(afterRead);
    armed.readMet = std::move(readMet);
    watch(std::move(armed));
}

ReadFault::~ReadFault()
{
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(watchConnection));
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_armed = Armed{};
}

bool ReadFault::happened() const
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_armed.happened;
}

bool ReadFault::withinAnother() const
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_armed.withinAnother;
}

int ReadFault::reads() const
{
    return int(statements().size());
}

int ReadFault::aheadReads() const
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_armed.aheadReads;
}

QStringList ReadFault::statements() const
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    // The reads of the check begun ahead first, as many as were counted on (those that did not come
    // are ""), then the others.
    QStringList all = g_armed.aheadStatements;
    while (all.size() < g_armed.refused.ahead)
        all.append(QString());
    return all + g_armed.statements;
}
