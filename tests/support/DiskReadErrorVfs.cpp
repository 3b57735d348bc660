/*
 * Wraps SQLite's default VFS so that reads and locks of one chosen database file can be made to
 * return I/O errors. diskOpen puts a WrappedFile in front of the real handle; reads, locks,
 * reserved-lock checks and page fetches ask readFails() first, while the other calls on an open
 * file go on to the real handle. What fails is decided by g_diskFailing and the globals beside it,
 * which a Fault sets as it is made. The by-read form switches them through ReadFault's callbacks,
 * the by-statement form through a trace callback that an auto extension puts on new connections.
 */
#include "DiskReadErrorVfs.h"

#include "ReadFault.h"

#include "database/DiaryFile.h"

#include <QByteArray>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sqlite3.h>

namespace {

// How far a fault reaches. Whatever the mode, a handle must also carry the armed file's name
// before its reads fail.
enum class Failing
{
    No,
    Always,
    OnThread, // only on `g_thread`
    OnFile,   // only through `g_diskFailingFile`, one connection's handle of the file
};

// Not recursive: arm(), setFailing() and readFails() take it themselves, so they must not be
// called with it held. The failure count is atomic because failures() and diskFetch touch it
// without the lock.
std::mutex g_diskMutex;
bool g_installed = false;
// Static, since SQLite keeps the pointer it is given and connections may go on using the layer
// after the DiskReadErrorVfs object is gone.
sqlite3_vfs g_diskVfs;
sqlite3_vfs* g_wrapped = nullptr;
// The file whose reads fail, as SQLite names it and as the test named it.
QByteArray g_diskFile;
// The path with symbolic links resolved; it is empty if the file does not exist as the fault is
// armed.
QByteArray g_diskFileCanonical;
Failing g_diskFailing = Failing::No;
pthread_t g_diskThread{};
const sqlite3_file* g_diskFailingFile = nullptr;
// By read: the handle whose read or lock failed first. Its connection's end ends the read with it:
// a read that failed as its connection opened (the open reads the file's header) has no statement
// that could end it, and the next connection of the thread must read again.
const sqlite3_file* g_diskFailedHandle = nullptr;
// By statement: the text it begins with, whether it came, and whether it is failing now.
QByteArray g_diskStatement;
bool g_diskStatementCame = false;
bool g_diskStatementFailing = false;
int g_diskStatementSkip = 0;
std::atomic<int> g_diskFailures{0};

// SQLite allocates szOsFile bytes for a handle, and the real layer's handle lies in the same block
// right behind this struct, hence `this + 1`. On a 64-bit build the struct takes 16 bytes, so the
// real handle begins at byte 16. The alignment keeps that handle on an 8-byte boundary.
struct alignas(8) WrappedFile
{
    // Must stay the first member: SQLite hands back a sqlite3_file*, and wrappedOf() casts it to
    // the whole struct.
    sqlite3_file base;
    const char* name; // valid until the file is closed, as SQLite promises
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

WrappedFile* wrappedOf(sqlite3_file* f)
{
    return reinterpret_cast<WrappedFile*>(f);
}

// Decides whether a call on this handle fails now. Each true also raises the failure count, so a
// caller that then reports no error has to take the count back, as diskFetch does.
bool readFails(sqlite3_file* f)
{
    const WrappedFile* w = wrappedOf(f);
    // diskOpen sets a name only for a main database, so journals, WAL and temporary files never
    // fail.
    if (!w->name)
        return false;
    const std::lock_guard<std::mutex> lock(g_diskMutex);
    if (g_diskFailing == Failing::No)
        return false;
    if (g_diskFailing == Failing::OnThread && !pthread_equal(g_diskThread, pthread_self()))
        return false;
    // Several connections may have the same file open; only the handle of the traced statement's
    // connection fails.
    if (g_diskFailing == Failing::OnFile && f != g_diskFailingFile)
        return false;
    // Compares the text, not the pointers. SQLite may name the file by either path, so one match
    // is enough.
    if (g_diskFile != w->name && g_diskFileCanonical != w->name)
        return false;
    if (g_diskFailing == Failing::OnThread && !g_diskFailedHandle)
        g_diskFailedHandle = f;
    ++g_diskFailures;
    return true;
}

// Ends a fault tied to this handle before the handle goes away. Its memory may be used again for a
// later handle, which would then compare equal to a pointer left behind here.
int diskClose(sqlite3_file* f)
{
    {
        // The connection of the failing statement ends: its handle is no longer the file's.
        const std::lock_guard<std::mutex> lock(g_diskMutex);
        if (g_diskFailing == Failing::OnFile && f == g_diskFailingFile) {
            g_diskFailing = Failing::No;
            g_diskFailingFile = nullptr;
            g_diskStatementFailing = false;
        }
        if (g_diskFailing == Failing::OnThread && f == g_diskFailedHandle)
            g_diskFailing = Failing::No;
        if (f == g_diskFailedHandle)
            g_diskFailedHandle = nullptr;
    }
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}

int diskRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset)
{
    if (readFails(f))
        return SQLITE_IOERR_READ;
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xRead(real, out, amount, offset);
}

int diskWrite(sqlite3_file* f, const void* in, int amount, sqlite3_int64 offset)
{
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xWrite(real, in, amount, offset);
}

int diskTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xTruncate(real, size);
}

int diskSync(sqlite3_file* f, int flags)
{
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xSync(real, flags);
}

int diskFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xFileSize(real, size);
}

// With a rollback journal, SQLite takes a shared lock before a statement outside a transaction
// looks at the file, so such a statement fails here ahead of its first xRead, even if its pages
// are cached. Unlocking is never made to fail, so a connection can still let go.
int diskLock(sqlite3_file* f, int level)
{
    if (readFails(f))
        return SQLITE_IOERR_LOCK;
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xLock(real, level);
}

int diskUnlock(sqlite3_file* f, int level)
{
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xUnlock(real, level);
}

int diskCheckReservedLock(sqlite3_file* f, int* out)
{
    if (readFails(f))
        return SQLITE_IOERR_CHECKRESERVEDLOCK;
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xCheckReservedLock(real, out);
}

int diskFileControl(sqlite3_file* f, int op, void* arg)
{
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xFileControl(real, op, arg);
}

int diskSectorSize(sqlite3_file* f)
{
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xSectorSize(real);
}

int diskDeviceCharacteristics(sqlite3_file* f)
{
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xDeviceCharacteristics(real);
}

// The shared-memory calls, which SQLite makes in WAL mode, are passed on even while reads fail.
int diskShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xShmMap(real, region, size, extend, out);
}

int diskShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xShmLock(real, offset, n, flags);
}

void diskShmBarrier(sqlite3_file* f)
{
    sqlite3_file* real = wrappedOf(f)->real();
    real->pMethods->xShmBarrier(real);
}

int diskShmUnmap(sqlite3_file* f, int deleteFlag)
{
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xShmUnmap(real, deleteFlag);
}

int diskFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    // No mapped page while the reads fail: SQLite then reads through xRead, which fails.
    if (readFails(f)) {
        // Takes back the count that readFails() has just added, since no error is reported here;
        // the xRead that follows counts its own. A null page with SQLITE_OK is how the interface
        // says that nothing is mapped.
        --g_diskFailures;
        *out = nullptr;
        return SQLITE_OK;
    }
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xFetch(real, offset, amount, out);
}

int diskUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    sqlite3_file* real = wrappedOf(f)->real();
    return real->pMethods->xUnfetch(real, offset, page);
}

// Builds the method table for one interface version. SQLite goes by iVersion to know which calls
// exist: the shared-memory calls come with 2, fetch and unfetch with 3. A table of a higher
// version than the real handle's would have the wrappers call methods that the real one lacks.
sqlite3_io_methods methodsOfVersion(int version)
{
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = diskClose;
    m.xRead = diskRead;
    m.xWrite = diskWrite;
    m.xTruncate = diskTruncate;
    m.xSync = diskSync;
    m.xFileSize = diskFileSize;
    m.xLock = diskLock;
    m.xUnlock = diskUnlock;
    m.xCheckReservedLock = diskCheckReservedLock;
    m.xFileControl = diskFileControl;
    m.xSectorSize = diskSectorSize;
    m.xDeviceCharacteristics = diskDeviceCharacteristics;
    if (version >= 2) {
        m.xShmMap = diskShmMap;
        m.xShmLock = diskShmLock;
        m.xShmBarrier = diskShmBarrier;
        m.xShmUnmap = diskShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = diskFetch;
        m.xUnfetch = diskUnfetch;
    }
    return m;
}

const sqlite3_io_methods g_diskMethods[] = {methodsOfVersion(1), methodsOfVersion(2), methodsOfVersion(3)};

// Opens the real handle in the space behind the wrapper. The real layer gets g_wrapped, its own
// object, rather than the wrapping VFS that SQLite passes in.
int diskOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* w = wrappedOf(f);
    w->base.pMethods = nullptr;
    w->name = (flags & SQLITE_OPEN_MAIN_DB) ? name : nullptr;
    sqlite3_file* real = w->real();
    real->pMethods = nullptr;
    const int rc = g_wrapped->xOpen(g_wrapped, name, real, flags, outFlags);
    // Goes by the methods, not by rc: SQLite calls xClose even after a failed open if pMethods is
    // set, so the wrapper gets methods just when the real handle has them.
    if (real->pMethods) {
        // A real version above 3 is served by the table for 3: 4 is clamped to 3 and takes
        // g_diskMethods[2].
        const int version = std::clamp(real->pMethods->iVersion, 1, 3);
        w->base.pMethods = &g_diskMethods[version - 1];
    }
    return rc;
}

// Chooses the file and the mode and starts the failure count from 0. The calling thread is stored
// in every mode but matters only for OnThread.
void arm(const QString& file, Failing failing)
{
    const std::lock_guard<std::mutex> lock(g_diskMutex);
    const QFileInfo info(file);
    g_diskFile = info.absoluteFilePath().toUtf8();
    g_diskFileCanonical = info.canonicalFilePath().toUtf8();
    g_diskFailing = failing;
    g_diskThread = pthread_self();
    g_diskFailedHandle = nullptr;
    g_diskFailures = 0;
}

// Changes the mode but keeps the file and the count. The thread that calls this becomes the one
// whose reads fail, so ReadFault's callback has to run on the reading thread.
void setFailing(Failing failing)
{
    const std::lock_guard<std::mutex> lock(g_diskMutex);
    g_diskFailing = failing;
    g_diskThread = pthread_self();
    g_diskFailedHandle = nullptr;
}


// Called as a statement starts, before it reads. It first ends the failure of the connection's
// previous statement and only then looks whether this one is to fail; in the other order it would
// disarm at once what it had just armed.
int diskTraced(unsigned type, void*, void* statement, void* text)
{
    if (type != SQLITE_TRACE_STMT || !text)
        return 0;
    sqlite3* db = sqlite3_db_handle(static_cast<sqlite3_stmt*>(statement));
    sqlite3_file* file = nullptr;
    // Gives the handle that diskOpen filled in, the same pointer that readFails() receives, so it
    // can stand for the connection.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK)
        file = nullptr;
    const std::lock_guard<std::mutex> lock(g_diskMutex);
    if (g_diskStatementFailing && file == g_diskFailingFile) {
        // The next statement on the connection: the failing one has run.
        g_diskStatementFailing = false;
        g_diskFailing = Failing::No;
        g_diskFailingFile = nullptr;
    }
    const char* sql = static_cast<const char*>(text);
    // The skip count falls only for statements that match, as && stops at the first false. With a
    // skip of 1, the first match tests 1 <= 0 and leaves 0; the second tests 0 <= 0 and is the one
    // that fails. After that g_diskStatementCame keeps later matches from failing.
    if (file && !g_diskStatementCame &&
        std::strncmp(sql, g_diskStatement.constData(), size_t(g_diskStatement.size())) == 0 &&
        g_diskStatementSkip-- <= 0) {
        g_diskStatementCame = true;
        g_diskStatementFailing = true;
        g_diskFailing = Failing::OnFile;
        g_diskFailingFile = file;
    }
    return 0;
}

// SQLite calls this for each connection opened while the auto extension is registered. A
// connection has a single trace callback, so another one set later would end the watching.
int diskWatchConnection(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    // The check ahead of the next backup runs beside the user's work, at no fixed point.
    char thread[16] = {};
    // Linux limits thread names to 15 characters and a terminator, which fits the buffer. A thread
    // whose name cannot be read is watched like any other.
    if (pthread_getname_np(pthread_self(), thread, sizeof thread) == 0 &&
        std::strcmp(thread, DiaryFile::kCheckAheadThread) == 0)
        return SQLITE_OK;
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, diskTraced, nullptr);
    return SQLITE_OK;
}

} // namespace

DiskReadErrorVfs::DiskReadErrorVfs()
{
    sqlite3_initialize();
    const std::lock_guard<std::mutex> lock(g_diskMutex);
    // A second wrapper would find g_diskVfs as the default and wrap it in itself, and diskOpen
    // would then call itself without end.
    if (g_installed)
        std::abort();
    g_wrapped = sqlite3_vfs_find(nullptr);
    if (!g_wrapped)
        std::abort();
    // The wrapped layer's functions and data; only the opening of files differs (and with it
    // every call on an open file).
    g_diskVfs = *g_wrapped;
    g_diskVfs.zName = "merrowin-test-disk-read-error";
    g_diskVfs.pNext = nullptr;
    // Room for both handles in one block; with less, the real layer would write past its end.
    g_diskVfs.szOsFile = int(sizeof(WrappedFile)) + g_wrapped->szOsFile;
    g_diskVfs.xOpen = diskOpen;
    g_diskFailing = Failing::No;
    g_installed = true;
    // The 1 makes it the default, for connections that name no VFS.
    sqlite3_vfs_register(&g_diskVfs, 1);
}

DiskReadErrorVfs::~DiskReadErrorVfs()
{
    // Connections opened meanwhile may outlive it: the layer stays whole, only no longer the
    // default, and passes every call on.
    sqlite3_vfs_unregister(&g_diskVfs);
    const std::lock_guard<std::mutex> lock(g_diskMutex);
    g_diskFailing = Failing::No;
    g_installed = false;
}

// Present only for the two forms that pick a moment: `reads` is filled by the by-read form,
// `byStatement` set by the other. A null m_counting means the plain form, in which all reads of
// the file fail.
struct DiskReadErrorVfs::Fault::Counting
{
    std::optional<ReadFault> reads;
    bool byStatement = false;
};

DiskReadErrorVfs::Fault::Fault(const QString& file, const QString& statementStart, int skip)
    : m_counting(std::make_unique<Counting>())
{
    // Nothing fails yet; diskTraced turns the failing on when the statement comes.
    arm(file, Failing::No);
    m_counting->byStatement = true;
    {
        const std::lock_guard<std::mutex> lock(g_diskMutex);
        g_diskStatement = statementStart.toUtf8();
        g_diskStatementCame = false;
        g_diskStatementFailing = false;
        g_diskStatementSkip = skip;
    }
    // Comes last, since a connection opened on another thread may be traced from here on and needs
    // the fields above. SQLite declares the entry point without arguments but calls it with three,
    // hence the cast.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(diskWatchConnection));
}

DiskReadErrorVfs::Fault::Fault(const QString& file)
{
    arm(file, Failing::Always);
}

DiskReadErrorVfs::Fault::Fault(const QString& file, int nthRead)
    : m_counting(std::make_unique<Counting>())
{
    arm(file, Failing::No);
    // ReadFault does the counting; the first callback turns the failing on for the thread it runs
    // on, the second turns it off.
    m_counting->reads.emplace(
        ReadFault::Count{nthRead}, [] { setFailing(Failing::OnThread); }, [] { setFailing(Failing::No); });
}

DiskReadErrorVfs::Fault::~Fault()
{
    if (m_counting && m_counting->byStatement)
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(diskWatchConnection));
    // Ends before the failing is switched off below; in the other order its callback could switch
    // it on again in between.
    if (m_counting)
        m_counting->reads.reset();
    setFailing(Failing::No);
    const std::lock_guard<std::mutex> lock(g_diskMutex);
    g_diskStatementFailing = false;
}

int DiskReadErrorVfs::Fault::failures() const
{
    return g_diskFailures;
}

// By statement, true means that the statement started, even if it read nothing and so did not
// fail. In the plain form it takes an actual failure.
bool DiskReadErrorVfs::Fault::happened() const
{
    if (m_counting && m_counting->byStatement) {
        const std::lock_guard<std::mutex> lock(g_diskMutex);
        return g_diskStatementCame;
    }
    return m_counting ? m_counting->reads->happened() : g_diskFailures > 0;
}

// 0 for the forms without a ReadFault, even when reads have failed; failures() counts those.
int DiskReadErrorVfs::Fault::reads() const
{
    return m_counting && m_counting->reads ? m_counting->reads->reads() : 0;
}

QStringList DiskReadErrorVfs::Fault::statements() const
{
    return m_counting && m_counting->reads ? m_counting->reads->statements() : QStringList();
}
