/*
 * Runs real child processes through runChild and checks the ChildRun that comes back: how the
 * child ended, how long it took, its peak memory and the files its streams were sent to. Most
 * tests take a spec from the shell helper, alter it if they need to, and then run it.
 * SqliteTool::run reports through the same ChildRun, so its test reads the result in the same way.
 */
#include "ChildProcess.h"
#include "SqliteTool.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

ChildSpec shell(const QString& script)
{
    ChildSpec spec;
    spec.program = QStringLiteral("sh");
    spec.arguments = {QStringLiteral("-c"), script};
    spec.environment = environmentWith({});
    return spec;
}

// A file that can't be opened reads as empty, so missing output shows up as a failed comparison.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ChildProcessTest, ReportsHowTheChildEnded)
{
    // With kill -9 $$ the shell kills itself, so it has no exit code: exitCode is then -1 and
    // signal is 9.
    struct Case
    {
        const char* script;
        int exitCode;
        int signal;
    } const cases[] = {
        {"exit 0", 0, 0},
        {"exit 3", 3, 0},
        {"kill -9 $$", -1, 9},
    };
    for (const Case& c : cases) {
        const ChildRun run = runChild(shell(QString::fromLatin1(c.script)));
        EXPECT_TRUE(run.started) << c.script;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.script;
        EXPECT_EQ(run.signal, c.signal) << c.script;
        EXPECT_EQ(run.succeeded(), c.exitCode == 0) << c.script;
        EXPECT_GT(run.seconds, 0) << c.script;
    }

    // A program that can't be started differs from one that fails: started is false and error
    // holds a text.
    ChildSpec missing;
    missing.program = QStringLiteral("/nonexistent/program");
    const ChildRun run = runChild(missing);
    EXPECT_FALSE(run.started);
    EXPECT_FALSE(run.succeeded());
    EXPECT_FALSE(run.error.isEmpty());
}

TEST(ChildProcessTest, FeedsInputAndKeepsOutputAndEnvironment)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in"));
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello\n");
    f.close();

    ChildSpec spec = shell(QStringLiteral("tr a-z A-Z; echo \"$BENCH_PROBE\"; echo oops >&2"));
    // The value itself holds an equals sign and a space, so only the first equals sign may end the
    // name.
    spec.environment = environmentWith({QStringLiteral("BENCH_PROBE=a=b c")});
    spec.stdinFile = in;
    spec.stdoutFile = dir.filePath(QStringLiteral("out"));
    spec.stderrFile = dir.filePath(QStringLiteral("err"));
    ASSERT_TRUE(runChild(spec).succeeded());
    // The second run tells a file that is replaced from one that is appended to; after a single
    // run both would look alike.
    ASSERT_TRUE(runChild(spec).succeeded());
    EXPECT_EQ(readAll(spec.stdoutFile), QByteArray("HELLO\na=b c\n")); // output starts afresh
    EXPECT_EQ(readAll(spec.stderrFile), QByteArray("oops\noops\n"));   // the log adds up
}

TEST(ChildProcessTest, KillsAChildThatOverrunsItsTime)
{
    ChildSpec spec = shell(QStringLiteral("sleep 30"));
    // The child asks for 30 seconds and gets 0.2. The 10 second bound below leaves room for a slow
    // machine yet still proves the sleep was cut short.
    spec.timeoutMs = 200;
    const ChildRun run = runChild(spec);
    EXPECT_TRUE(run.timedOut);
    EXPECT_FALSE(run.succeeded());
    EXPECT_LT(run.seconds, 10);
}

TEST(ChildProcessTest, PeakMemoryIsTheChildsOwn)
{
    // dd holds its whole 64 MB block in memory; sleep holds almost nothing, however large the
    // process that started it.
    const ChildRun big =
        runChild(shell(QStringLiteral("exec dd if=/dev/zero of=/dev/null bs=64M count=1 2>/dev/null")));
    // exec puts sleep in the shell's place, so the figure is for sleep itself.
    const ChildRun small = runChild(shell(QStringLiteral("exec sleep 0.2")));
    ASSERT_TRUE(big.succeeded());
    ASSERT_TRUE(small.succeeded());
    // The block is 65536 KiB and the bound 61440, which leaves a little slack.
    EXPECT_GT(big.peakResidentKiB, 60 * 1024);
    EXPECT_GT(small.peakResidentKiB, 0);
    EXPECT_LT(small.peakResidentKiB, 10 * 1024);
}

TEST(SqliteToolTest, RunsTheSqlOnTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.db"));
    const QString out = dir.filePath(QStringLiteral("out"));
    const ChildRun run = SqliteTool::run(
        file,
        QStringLiteral("CREATE TABLE t (x);\nINSERT INTO t VALUES ('café'), ('<b>');\nSELECT x FROM t ORDER BY x;\n"),
        dir.path(), out);
    ASSERT_TRUE(run.succeeded()) << run.describe(QStringLiteral("sqlite3")).toStdString();
    // In SQLite's default byte order '<' (0x3C) comes before 'c' (0x63), so the row inserted
    // second is printed first.
    EXPECT_EQ(QString::fromUtf8(readAll(out)), QStringLiteral("<b>\ncafé\n"));

    // Bad SQL still counts as started; the failure shows in the exit code.
    const ChildRun bad = SqliteTool::run(file, QStringLiteral("SELECT nothing FROM nowhere;\n"), dir.path());
    EXPECT_TRUE(bad.started);
    EXPECT_NE(bad.exitCode, 0);
}
