// Files the start-up cannot use, met by the program's start-up in a child process: each must
// give a clear message and leave what is in the diary's place byte for byte as it was.
#include "FaultFixture.h"
#include "OldDiaryFiles.h"
#include "ScopedTmpfs.h"
#include "WritePaths.h"

#include "app/App.h"
#include "charts/ChartsShared.h"
#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A hash of what is at the path: a file's bytes, or a folder's names and files.
QByteArray fingerprint(const QString& path)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QFileInfo info(path);
    if (info.isDir()) {
        hash.addData(QByteArrayView("folder"));
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            hash.addData(it.next().toUtf8());
    } else {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return "unreadable";
        hash.addData(f.readAll());
    }
    return hash.result().toHex();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A process of its own that holds the diary's exclusive lock until it is ended.
class LockHolder
{
public:
    explicit LockHolder(const QString& file)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            SqlDatabase conn(file);
            const char locked = conn.Connect() && conn.LockExclusively() ? 1 : 0;
            [[maybe_unused]] const ssize_t n = ::write(ready[1], &locked, 1);
            pause();
            _exit(0);
        }
        ::close(ready[1]);
        char locked = 0;
        m_locked = ::read(ready[0], &locked, 1) == 1 && locked == 1;
        ::close(ready[0]);
    }
    ~LockHolder()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

using StartUpFileTest = FaultTest;

} // namespace

TEST_F(StartUpFileTest, FilesTheStartCannotUseAreToldAndLeftAsTheyWere)
{
    const QString diary = WritePaths::diary();
    const QString support = WritePaths::supportFolder();
    struct Case
    {
        const char* name;
        std::function<void()> make;
        const char* told; // the start of the message the user must see
        bool asUser = false;
        bool opens = false;    // the program opens it after its message
        bool readOnly = false; // the support folder is read-only and not the user's
    };
    auto soundDiary = [] { WritePaths::makeCurrentDiary(20); };
    const Case cases[] = {
        {"zero-byte diary", [&] { writeBytes(diary, {}); }, "Merrowin cannot open your diary."},
        {"truncated diary",
         [&] {
             soundDiary();
             QFile f(diary);
             f.resize(f.size() / 2 + 100);
         },
         "Merrowin cannot open your diary."},
        {"random bytes",
         [&] {
             QRandomGenerator random(20261217);
             QByteArray bytes(64 * 1024, Qt::Uninitialized);
             random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
             writeBytes(diary, bytes);
         },
         "Merrowin cannot open your diary."},
        {"text file", [&] { writeBytes(diary, "2024-01-01 felt fine\n2024-01-02 slept badly\n"); },
         "Merrowin cannot open your diary."},
        {"folder in its place", [&] { QDir().mkpath(diary + "/inside"); }, "Merrowin cannot open your diary."},
        {"diary of a newer version",
         [&] {
             soundDiary();
             OldDiaryFiles::run(diary, {"UPDATE MerSettings SET DatabaseVersion = 4.0"});
         },
         "The version of your database file is too high.", false, true},
        {"locked by another process", soundDiary, "Your diary is in use by another program."},
        {"read-only support folder",
         [&] {
             soundDiary();
             QFile::setPermissions(support, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
         },
         "Merrowin cannot write to its support folder:", true, false, true},
        {"support folder is a file",
         [&] {
             QDir(support).removeRecursively();
             writeBytes(support, "not a folder");
         },
         "Merrowin could not create its support folder:", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(support).removeRecursively();
        QFile::remove(support);
        QDir().mkpath(support);
        c.make();
        if (c.asUser)
            giveToNobody(home());
        if (c.readOnly && geteuid() == 0) {
            ASSERT_EQ(chown(QFile::encodeName(support).constData(), 0, 0), 0); // not the user's to change
        }
        const QString watched = QFileInfo(support).isDir() ? diary : support;
        const QByteArray before = fingerprint(watched);
        const QString contents = state(diary);

        std::unique_ptr<LockHolder> holder;
        if (QString(c.name).startsWith("locked")) {
            holder = std::make_unique<LockHolder>(diary);
            ASSERT_TRUE(holder->locked());
        }
        const ChildRun::Outcome outcome = startProgram(c.asUser);
        holder.reset();

        ASSERT_TRUE(outcome.finished) << outcome.failure.toStdString();
        const QString shown = outcome.dialogs.join(" / ");
        EXPECT_TRUE(shown.startsWith(QLatin1String(c.told))) << shown.toStdString();
        EXPECT_FALSE(shown.contains("already running")) << shown.toStdString();
        if (c.opens) {
            EXPECT_EQ(state(diary), contents);
        } else {
            EXPECT_EQ(fingerprint(watched), before);
        }
        QFile::setPermissions(support, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// A support folder on a disk that is full: the start says that the disk is full (not that the
// folder cannot be written to), and leaves the diary as it was.
TEST_F(StartUpFileTest, AFullDiskIsToldAsAFullDisk)
{
    const QString support = WritePaths::supportFolder();
    WritePaths::makeCurrentDiary(20);
    const QByteArray diary = fingerprint(WritePaths::diary());
    const QString kept = home() + "/kept.rsd";
    ASSERT_TRUE(QFile::rename(WritePaths::diary(), kept));
    QDir(support).removeRecursively();
    const ScopedTmpfs tmpfs(support, 2 * 1024 * 1024);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "mounting a small disk needs the superuser";
    ASSERT_TRUE(QFile::copy(kept, WritePaths::diary()));
    ASSERT_EQ(fingerprint(WritePaths::diary()), diary);
    ASSERT_TRUE(fillDisk(support));
    const QString contents = state(WritePaths::diary());

    const ChildRun::Outcome outcome = startProgram();
    ASSERT_TRUE(outcome.finished) << outcome.failure.toStdString();
    const QString shown = outcome.dialogs.join(" / ");
    EXPECT_TRUE(shown.startsWith("The disk that holds Merrowin's support folder is full:")) << shown.toStdString();
    EXPECT_EQ(state(WritePaths::diary()), contents);
}

// A support folder with room for the start but not for the chart files it installs: the box of
// the failed charts update says why, in plain words, with the system's words as the detail.
TEST_F(StartUpFileTest, AChartsUpdateThatAFullDiskStopsSaysWhy)
{
    const QString support = WritePaths::supportFolder();
    WritePaths::makeCurrentDiary(20);
    const QString kept = home() + "/kept.rsd";
    ASSERT_TRUE(QFile::rename(WritePaths::diary(), kept));
    QDir(support).removeRecursively();
    const ScopedTmpfs tmpfs(support, 4 * 1024 * 1024);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "mounting a small disk needs the superuser";
    int told = 0;
    for (const qint64 room : {65536, 131072}) {
        SCOPED_TRACE(room);
        QDir(support + "/Charts").removeRecursively();
        QFile::remove(support + "/filler");
        QFile::remove(WritePaths::diary());
        ASSERT_TRUE(QFile::copy(kept, WritePaths::diary()));
        ASSERT_TRUE(fillDisk(support));
        QFile filler(support + "/filler");
        ASSERT_TRUE(filler.resize(filler.size() - room));
        // The start as startProgram runs it, and then the turn of the event loop on which the
        // install, begun beside the start, tells what it found.
        const ChildRun::Outcome outcome = ChildRun::run(
            home(), [] {},
            [] {
                App::RandomDraw = [] { return 0; };
                Dialogs::answerer()->add(QStringLiteral("Quit"));
                App::LockAhead();
                const bool opened = App::Event_Open();
                ChartsShared::WaitForInstall();
                QCoreApplication::sendPostedEvents();
                return opened;
            });
        ASSERT_TRUE(outcome.finished) << outcome.failure.toStdString();
        for (const QString& text : outcome.dialogs) {
            if (!text.startsWith("An error occur when updating Merrowin charts."))
                continue;
            ++told;
            EXPECT_TRUE(text.startsWith("An error occur when updating Merrowin charts. | The disk that holds "
                                        "Merrowin's support folder is full. Make room on that disk, then start "
                                        "Merrowin again; the charts are updated then.\n\nDetails: "))
                << text.toStdString();
        }
    }
    EXPECT_GT(told, 0) << "no start met the charts update on a full disk: the case is not met";
}
