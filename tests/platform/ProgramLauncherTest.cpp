#include "platform/ProgramLauncher.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>

namespace {

// Waits until `done` holds, for at most half a minute.
template <typename Done> bool waitFor(Done done)
{
    QDeadlineTimer deadline(30000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// A started program runs as a detached process: its arguments reach it as given, never through a
// shell; it runs in the home folder and a session of its own, its streams on the null device,
// with no signal ignored or blocked because the program that started it ignores or blocks it;
// and once it ends it leaves no zombie behind.
TEST(ProgramLauncherTest, AProgramStartsDetachedWithItsArgumentsAsGiven)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out"));
    // The shell reads its masks itself, before it starts any other program: a program it starts
    // would see the shell's mask while it waits (every signal blocked), and once one has ended
    // the shell clears its own.
    const QString script = QStringLiteral("o=\"$1\"; shift\n"
                                          "while read -r key value; do\n"
                                          "  case $key in SigBlk:) blocked=$value ;; SigIgn:) ignored=$value ;; esac\n"
                                          "done < /proc/$$/status\n"
                                          "streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                                          "{ echo \"$$\"; pwd -P\n"
                                          "  for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
                                          "  echo \"$streams\"\n"
                                          "  cut -d' ' -f6 /proc/$$/stat\n"
                                          "  echo \"$blocked\"; echo \"$ignored\"\n"
                                          "} > \"$o.part\" && mv \"$o.part\" \"$o\"\n");

    // The caller ignores SIGPIPE and blocks SIGUSR1; neither may reach the child.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous = {};
    sigaction(SIGPIPE, &ignore, &previous);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &usr1, &previousMask);
    const bool started = ProgramLauncher::open(
        QStringLiteral("sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"), out, QStringLiteral("two words"),
                               QStringLiteral("$(touch pwned) ; \"quoted\""), QString()});
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGPIPE, &previous, nullptr);
    ASSERT_TRUE(started);

    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(out); }));
    const QStringList lines = linesOf(out);
    ASSERT_EQ(lines.size(), 11) << lines.join(QLatin1Char('\n')).toStdString();
    const QString pid = lines[0];
    EXPECT_EQ(lines[1], QDir(QDir::homePath()).canonicalPath());
    EXPECT_EQ(lines.mid(2, 3), (QStringList{QStringLiteral("[two words]"),
                                            QStringLiteral("[$(touch pwned) ; \"quoted\"]"), QStringLiteral("[]")}));
    EXPECT_FALSE(QFileInfo::exists(QDir::home().filePath(QStringLiteral("pwned"))));
    EXPECT_EQ(lines.mid(5, 3), QStringList(3, QStringLiteral("/dev/null")));
    EXPECT_EQ(lines[8], pid) << "the child leads a session of its own";
    // The masks of the first 31 signals: the ones above are the C library's own.
    EXPECT_EQ(lines[9].toULongLong(nullptr, 16) & 0x7fffffff, 0u) << "blocked: " << lines[9].toStdString();
    EXPECT_EQ(lines[10].toULongLong(nullptr, 16) & 0x7fffffff, 0u) << "ignored: " << lines[10].toStdString();

    // Ended and collected: no entry is left for it.
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(QStringLiteral("/proc/") + pid); }));
}

TEST(ProgramLauncherTest, AProgramThatCannotRunIsReportedAsNotStarted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notRunnable = dir.filePath(QStringLiteral("not-runnable"));
    QFile file(notRunnable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho\n");
    file.close(); // no leave to run it

    for (const QString& program : {dir.filePath(QStringLiteral("missing")), notRunnable,
                                   QStringLiteral("merrowin-no-such-program-anywhere"), dir.path()})
        EXPECT_FALSE(ProgramLauncher::open(program)) << program.toStdString();
}
