#include "database/DiaryFile.h"

#include "database/GlobalFunctionsDB.h"
#include "platform/FileLocks.h"
#include "platform/FileWriting.h"
#include "platform/PrivateFiles.h"
#include "platform/Sodium.h"
#include "platform/SqlDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <mutex>
#include <pthread.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace DiaryFile {

namespace {

Check result(State state, const QString& detail = QString(), double version = 0)
{
    return Check{state, version, detail};
}

// The state that an SQLite failure of the connection stands for.
Check failure(const SqlDatabase& conn)
{
    const int code = conn.ErrorCode();
    if (SqlDatabase::IsBusyCode(code))
        return result(State::Locked);
    if (SqlDatabase::IsDamageCode(code))
        return result(State::Damaged, conn.ErrorMessage());
    Check unreadable = result(State::Unreadable, conn.ErrorMessage());
    unreadable.code = code;
    return unreadable;
}

// The digest of the bytes of a diary that SQLite's check last found sound: a copy of the same
// bytes needs no second check. A digest, not the bytes: a copy of them would hold as much memory
// as the diary for the whole run, and filling its fresh pages costs the start several
// milliseconds.
QMutex g_soundMutex;
QByteArray g_soundDigest;

// The check of a file made ahead of its next copy, while the program waits for its user.
std::mutex g_aheadMutex;
std::shared_future<void> g_ahead;

// A keyed digest of the bytes (SipHash-2-4 under a key drawn for this run): two different byte
// strings share one with a chance of one in 2^64, and nobody without the key can make them share
// one. It reads a diary at about 2.5 GB/s, a tenth of the time of SQLite's check.
QByteArray digestOf(const QByteArray& image)
{
    static const QByteArray key = [] {
        if (!SodiumReady())
            return QByteArray();
        QByteArray k(crypto_shorthash_KEYBYTES, Qt::Uninitialized);
        randombytes_buf(k.data(), size_t(k.size()));
        return k;
    }();
    if (key.isEmpty())
        return QByteArray(); // no digest: nothing is remembered, every copy is checked
    QByteArray digest(crypto_shorthash_BYTES, Qt::Uninitialized);
    crypto_shorthash(reinterpret_cast<unsigned char*>(digest.data()),
                     reinterpret_cast<const unsigned char*>(image.constData()), quint64(image.size()),
                     reinterpret_cast<const unsigned char*>(key.constData()));
    return digest;
}

// Remembers bytes found sound, by the digest already made of them or else by one made now.
void rememberSound(const QByteArray& image, const QByteArray& digest)
{
    const QByteArray remembered = digest.isEmpty() ? digestOf(image) : digest;
    QMutexLocker lock(&g_soundMutex);
    g_soundDigest = remembered;
}

// SQLite's findings on a whole file's bytes ("ok" when it is sound); `newlySound` tells whether
// they are bytes not found sound before, for the caller to remember, and `digest` receives theirs.
// The bytes are compared with those found sound before only when there are such; otherwise their
// digest is made beside SQLite's check, which takes ten times as long, so that remembering them
// adds nothing to the time the check takes.
QString findingsOn(const QByteArray& image, bool& newlySound, QByteArray& digest)
{
    newlySound = false;
    digest.clear();
    bool known = false;
    {
        QMutexLocker lock(&g_soundMutex);
        known = !g_soundDigest.isEmpty();
    }
    std::future<QByteArray> made;
    if (known) {
        digest = digestOf(image);
        QMutexLocker lock(&g_soundMutex);
        if (!digest.isEmpty() && g_soundDigest == digest)
            return QStringLiteral("ok");
    } else {
        made = std::async(std::launch::async, [&image] { return digestOf(image); });
    }
    const QString findings = SqlDatabase::QuickCheckImage(image);
    if (made.valid())
        digest = made.get();
    newlySound = findings == QLatin1String("ok");
    return findings;
}

// The same, remembering bytes newly found sound.
QString checkImage(const QByteArray& image)
{
    bool newlySound = false;
    QByteArray digest;
    const QString findings = findingsOn(image, newlySound, digest);
    if (newlySound)
        rememberSound(image, digest);
    return findings;
}

// The file as it is now held open, so that replacing it does not free its blocks (the file system
// does that when the last handle goes: for megabytes on ext4 that takes longer than the rename).
// -1 when there is none.
int holdPrevious(const QString& file)
{
    return ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

// Lets go of a file held by holdPrevious on a thread of its own, off the caller's way.
void releaseLater(int fd)
{
    if (fd >= 0)
        std::thread([fd] { ::close(fd); }).detach();
}

// Reads the whole file while the connection `conn` to it holds a reader's lock, so that no
// connection commits meanwhile; the lock is let go afterwards. False with `error` on failure.
bool readLocked(SqlDatabase& conn, const QString& file, QByteArray& image, QString& error)
{
    if (!conn.LockForReading()) {
        error = conn.ErrorMessage();
        return false;
    }
    QFile in(file);
    const bool opened = in.open(QIODevice::ReadOnly);
    if (opened)
        image = in.readAll();
    conn.Rollback();
    if (!opened || in.error() != QFileDevice::NoError) {
        error = in.errorString();
        return false;
    }
    if (image.size() != in.size()) {
        error = QStringLiteral("The file could not be read whole.");
        return false;
    }
    return true;
}

// SQLite's check of the whole file, made while `conn` holds a reader's lock on it. The file is
// mapped rather than read: copying megabytes into fresh memory costs more than the check. Bytes
// found sound are remembered under the lock, so that a backup of the same bytes needs no second
// check; the result goes to `found` once the lock is let go.
void checkWholeFile(SqlDatabase& conn, const QString& file, const std::function<void(const Check&)>& found)
{
    if (!conn.LockForReading()) {
        found(failure(conn));
        return;
    }
    QFile in(file);
    const bool opened = in.open(QIODevice::ReadOnly);
    const qint64 size = opened ? in.size() : 0;
    const uchar* mapped = size > 0 ? in.map(0, size) : nullptr;
    const QByteArray image = mapped   ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size)
                             : opened ? in.readAll()
                                      : QByteArray();
    if (!opened || in.error() != QFileDevice::NoError) {
        conn.Rollback();
        found(result(State::Unreadable, in.errorString()));
        return;
    }
    if (image.size() != size) {
        conn.Rollback();
        found(result(State::Unreadable, QStringLiteral("The file could not be read whole.")));
        return;
    }
    bool newlySound = false;
    QByteArray digest;
    const QString findings = findingsOn(image, newlySound, digest);
    if (findings != QLatin1String("ok")) {
        conn.Rollback();
        found(result(State::Damaged, findings.section(QLatin1Char('\n'), 0, 4)));
        return;
    }
    // Remembered (by the digest made beside the check) while the bytes are still mapped and no
    // commit can change them. The result is told only once the lock is let go: whoever goes on from
    // it (a write, a look for another program's hold) must not meet this check's lock and take it
    // for someone else's.
    if (newlySound)
        rememberSound(image, digest);
    in.close();
    conn.Rollback();
    found(result(State::Sound));
}

Check checkWholeFile(SqlDatabase& conn, const QString& file)
{
    Check check;
    checkWholeFile(conn, file, [&check](const Check& found) { check = found; });
    return check;
}

// With `wholeFile` false, everything but SQLite's check of the whole file.
Check inspectOpen(const QString& file, bool forWriting, bool wholeFile)
{
    SqlDatabase conn(file);
    conn.setBusyTimeout(LockWaitMs);
    if (!conn.Connect())
        return failure(conn);
    if (wholeFile) {
        const Check whole = checkWholeFile(conn, file);
        if (!whole.sound())
            return whole;
    }
    bool known = false;
    bool readOk = false;
    const double version = StoredVersion(conn, &known, &readOk);
    if (!readOk)
        return failure(conn);
    if (!known)
        return result(State::NotADiary);
    if (forWriting) {
        if (conn.IsReadOnly() || !QFileInfo(QFileInfo(file).absolutePath()).isWritable())
            return result(State::ReadOnly);
        // Nobody else may be writing, or reading in a way that would hold up a commit.
        if (!conn.LockExclusively())
            return failure(conn);
        conn.Rollback();
    }
    return result(version >= 4.0 ? State::TooNew : State::Sound, QString(), version);
}

Check inspect(const QString& file, bool forWriting, bool wholeFile)
{
    const QFileInfo info(file);
    if (!info.exists())
        return result(State::Missing);
    if (!info.isFile())
        return result(State::NotSqlite, QStringLiteral("It is a folder."));
    if (info.size() == 0)
        return result(State::Empty);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return result(State::Unreadable, f.errorString());
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        return result(State::NotSqlite);
    f.close();

    Check check = inspectOpen(file, forWriting, wholeFile);
    // Asked only once this check's connection is closed: asking drops this process's locks.
    if (check.state == State::Locked)
        check.detail = FileLocks::sqliteLockHolder(file);
    return check;
}

} // namespace

Check Inspect(const QString& file, bool forWriting)
{
    return inspect(file, forWriting, true);
}

namespace {

// The check of the whole diary file made while the start-up goes on.
struct AheadCheck
{
    QString file; // absolute
    std::shared_future<Check> result;
    // Everything but the check of the whole file, for writing: taken first, so that the file's
    // write lock is tried before the whole-file read holds a reader's lock on it.
    std::shared_future<Check> rest;
};
std::mutex g_aheadCheckMutex;
AheadCheck g_aheadCheck;

bool sameFile(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// The pending check of the file, if there is one.
std::shared_future<Check> aheadCheckOf(const QString& file)
{
    std::lock_guard lock(g_aheadCheckMutex);
    if (g_aheadCheck.result.valid() && sameFile(file, g_aheadCheck.file))
        return g_aheadCheck.result;
    return {};
}

// Every write to the file waits for its pending check, and a file that failed it takes none.
bool writeGate(const QString& file, QString* why)
{
    const std::shared_future<Check> pending = aheadCheckOf(file);
    if (!pending.valid())
        return true;
    const Check check = pending.get();
    if (check.sound())
        return true;
    *why = QStringLiteral("The diary file ") + Describe(check) +
           (check.detail.isEmpty() ? QString() : QStringLiteral(": ") + check.detail.section(QLatin1Char('\n'), 0, 0));
    return false;
}

} // namespace

void InspectAhead(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return;
    std::lock_guard lock(g_aheadCheckMutex);
    g_aheadCheck.file = QFileInfo(file).absoluteFilePath();
    auto rest = std::make_shared<std::promise<Check>>();
    auto whole = std::make_shared<std::promise<Check>>();
    g_aheadCheck.rest = rest->get_future().share();
    g_aheadCheck.result = whole->get_future().share();
    // The thread is the one a backup waits for before it checks bytes of its own: it remembers the
    // bytes it found sound before it tells its result.
    std::lock_guard aheadLock(g_aheadMutex);
    g_ahead = std::async(std::launch::async, [file, rest, whole] {
                  pthread_setname_np(pthread_self(), kInspectAheadThread);
                  rest->set_value(inspect(file, true, false));
                  SqlDatabase conn(file);
                  conn.setBusyTimeout(LockWaitMs);
                  if (!conn.Connect()) {
                      whole->set_value(failure(conn));
                      return;
                  }
                  checkWholeFile(conn, file, [&whole](const Check& found) { whole->set_value(found); });
              }).share();
    SqlDatabase::setWriteGate(writeGate);
}

namespace {

// A file another program held while the check of the whole file ran may have been let go since
// (the user chose Try Again), and a reading refused then may go through now: such a finding is
// checked anew, and the new finding takes its place, so that neither the start nor the writes
// waiting on the check go by what an earlier try found. A sound file is written to freely from
// then on; one that failed stays closed to writes.
Check recheckWhatMayPass(const QString& file, const std::shared_future<Check>& pending)
{
    Check check = pending.get();
    if (check.state == State::Locked || (check.state == State::Unreadable && check.code != 0)) {
        check = inspect(file, false, true);
        std::promise<Check> found;
        found.set_value(check);
        std::lock_guard lock(g_aheadCheckMutex);
        if (g_aheadCheck.result.valid() && sameFile(file, g_aheadCheck.file))
            g_aheadCheck.result = found.get_future().share();
    }
    if (check.sound()) {
        std::lock_guard lock(g_aheadCheckMutex);
        g_aheadCheck = AheadCheck();
    }
    return check;
}

} // namespace

Check TakeInspection(const QString& file, bool forWriting)
{
    if (forWriting && aheadCheckOf(file).valid()) {
        // The rest found ahead serves once, and only when the file could be used then: a file
        // found locked or read-only is looked at again, as it may have changed since.
        std::shared_future<Check> rest;
        {
            std::lock_guard lock(g_aheadCheckMutex);
            std::swap(rest, g_aheadCheck.rest);
        }
        if (rest.valid()) {
            const Check found = rest.get();
            if (found.state == State::Sound || found.state == State::TooNew)
                return found;
        }
        // The file is looked at again for writing, which needs every reader gone: the check of the
        // whole file begun ahead holds a reader's lock of this program's own while it reads. It is
        // waited for, so that it is never taken for another program's hold however long it reads.
        std::shared_future<void> ahead;
        {
            std::lock_guard aheadLock(g_aheadMutex);
            ahead = g_ahead;
        }
        if (ahead.valid())
            ahead.wait();
        // A later try of the start (Try Again): the check of the whole file that an earlier try
        // found held or refused is made again before this one writes.
        if (const std::shared_future<Check> whole = aheadCheckOf(file); !rest.valid() && whole.valid())
            recheckWhatMayPass(file, whole);
        return inspect(file, true, false);
    }
    FinishInspection(file);
    return Inspect(file, forWriting);
}

Check FinishInspection(const QString& file)
{
    const std::shared_future<Check> pending = aheadCheckOf(file);
    if (!pending.valid())
        return result(State::Sound);
    return recheckWhatMayPass(file, pending);
}

double StoredVersion(SqlDatabase& conn, bool* known, bool* readOk)
{
    *known = false;
    *readOk = false;
    auto tables = conn.TableSchema();
    if (!tables)
        return 0;
    bool oldTable = false;
    bool settingsTable = false;
    for (; !tables->IsEOF(); tables->MoveNext()) {
        const QString name = tables->Field(QStringLiteral("TableName")).StringValue();
        oldTable = oldTable || name.compare(QLatin1String("MerSysSet"), Qt::CaseInsensitive) == 0;
        settingsTable = settingsTable || name.compare(QLatin1String("MerSettings"), Qt::CaseInsensitive) == 0;
    }
    double version = 3.0;
    if (oldTable) {
        auto rs = conn.SQLSelect(
            QStringLiteral("SELECT PropValue FROM MerSysSet WHERE PropName = 'DatabaseVersion' COLLATE NOCASE"));
        if (!rs)
            return 0;
        version = rs->IsEOF() ? 1.0 : rs->Field(QStringLiteral("PropValue")).DoubleValue();
    } else if (settingsTable) {
        auto rs = conn.SQLSelect(QStringLiteral("SELECT DatabaseVersion FROM MerSettings WHERE ID = 0"));
        if (!rs)
            return 0;
        if (!rs->IsEOF())
            version = rs->Field(QStringLiteral("DatabaseVersion")).DoubleValue();
    }
    *known = oldTable || settingsTable;
    *readOk = true;
    return version;
}

bool CopyChecked(const QString& source, const QString& target, QString* error, CopyFailure* failure, int lockWaitMs)
{
    const QFileInfo to(target);
    QString why;
    QString temp;
    auto fail = [&](const QString& reason, bool writing, int code = 0) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        if (error)
            *error = reason;
        if (failure)
            *failure = CopyFailure{writing, code};
        return false;
    };
    // A copy that cannot fit is not written to the last byte of the disk only to be removed
    // again: the diary beside it may need that room for its own journal.
    struct statvfs disk = {};
    if (::statvfs(QFile::encodeName(to.absolutePath()).constData(), &disk) == 0 &&
        qint64(disk.f_bavail) * qint64(disk.f_frsize) < QFileInfo(source).size())
        return fail(QString::fromLocal8Bit(std::strerror(ENOSPC)), true, ENOSPC);
    const int fd = PrivateFiles::openTemporary(to.absolutePath(), to.fileName(), 0600, &temp, &why);
    if (fd < 0)
        return fail(why, true, errno);
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(out.errorString(), true);
    }

    // The bytes are taken under a reader's lock, so that no connection commits while they are
    // read; the copy is then the file as one committed state.
    QByteArray image;
    {
        SqlDatabase lock(source);
        if (lockWaitMs >= 0)
            lock.setBusyTimeout(lockWaitMs);
        if (!lock.Connect() || !readLocked(lock, source, image, why))
            return fail(lock.Error() ? lock.ErrorMessage() : why, false, lock.Error() ? lock.ErrorCode() : 0);
    }

    // SQLite checks the bytes (unless it found the same bytes sound before) while they go to the
    // disk.
    std::future<QString> findings = std::async(std::launch::async, [&image] {
        // A check begun ahead (CheckAhead) is most often about these very bytes: it is waited
        // for rather than running a second check beside it.
        std::shared_future<void> ahead;
        {
            std::lock_guard lock(g_aheadMutex);
            ahead = g_ahead;
        }
        if (ahead.valid())
            ahead.wait();
        return checkImage(image);
    });
    int writeError = 0;
    const bool written = FileWriting::writeAll(out, image, &why) && FileWriting::syncData(out, &why);
    if (!written)
        writeError = errno;
    out.close();
    const QString checked = findings.get();
    if (checked != QLatin1String("ok")) {
        fail(QStringLiteral("The copy is damaged: ") + checked.section(QLatin1Char('\n'), 0, 4), false);
        if (failure)
            failure->damaged = true;
        return false;
    }
    if (!written)
        return fail(why, true, writeError);
    const int previous = holdPrevious(target);
    const bool replaced = PrivateFiles::replace(temp, target, &why);
    const int replaceError = errno;
    releaseLater(previous);
    if (!replaced)
        return fail(why, true, replaceError);
    return true;
}

void CheckAhead(const QString& file)
{
    std::lock_guard lock(g_aheadMutex);
    if (g_ahead.valid() && g_ahead.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    g_ahead = std::async(std::launch::async, [file] {
        // Named, so that the check is told apart from the user's own work (in a debugger, say).
        pthread_setname_np(pthread_self(), kCheckAheadThread);
        SqlDatabase conn(file);
        QByteArray image;
        QString why;
        if (conn.Connect() && readLocked(conn, file, image, why))
            checkImage(image);
    });
}

bool CopyExact(const QString& source, const QString& target, QString* error)
{
    // A reader's lock keeps every other connection from committing while the bytes are read.
    SqlDatabase lock(source);
    if (!lock.Connect() || !lock.LockForReading()) {
        if (error)
            *error = lock.ErrorMessage();
        return false;
    }
    const bool copied = GlobalFunctions::CopyFileVerified(source, target, error);
    lock.Close();
    return copied;
}

QString Describe(const Check& check)
{
    switch (check.state) {
    case State::Sound:
        return QStringLiteral("is sound");
    case State::Missing:
        return QStringLiteral("does not exist");
    case State::Empty:
        return QStringLiteral("is empty");
    case State::NotSqlite:
    case State::NotADiary:
        return QStringLiteral("is not a Merrowin diary file");
    case State::Damaged:
        return QStringLiteral("is damaged");
    case State::Locked:
        return check.detail.isEmpty() ? QStringLiteral("is in use by another program")
                                      : QStringLiteral("is in use by ") + check.detail;
    case State::Unreadable:
        return QStringLiteral("cannot be read");
    case State::ReadOnly:
        return QStringLiteral("cannot be changed (the file or its folder is read-only)");
    case State::TooNew:
        return QStringLiteral("was made by a newer version of Merrowin");
    }
    return QString();
}

} // namespace DiaryFile
