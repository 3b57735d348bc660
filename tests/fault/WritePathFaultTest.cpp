// Every write path of the table in WritePaths.cpp, broken in a child process by each kind of
// fault: a kill -9 before a seeded sample of the changes of each file it writes, a full disk at a
// seeded sample of file sizes, and (for the writes that back the diary up first) a full disk
// under the backup copy only. After each fault the next start must open a sound diary holding
// the old or the new state of what was being written (never a mix, never fewer days), the diary
// as it was must still be found (in the diary, the backup or the copy a restore keeps), a backup
// that was there must still be there and sound, a diary changed over a backup must have the
// diary as it was in that backup, and a write that ended must have left no temporary file; a
// write that failed must have told the user.
#include "FaultFixture.h"
#include "WritePaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

enum class Fault { Kill, FullDisk, BackupDiskFull };

struct Case
{
    const char* path;
    Fault fault;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    static const char* const kinds[] = {"_Kill", "_FullDisk", "_BackupDiskFull"};
    return std::string(info.param.path) + kinds[int(info.param.fault)];
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << caseName({c, 0});
}

constexpr int kKillPoints = 20;
constexpr int kKillPointsPerFile = 3;
constexpr int kSizeLimits = 8;
// The files beside a database in which SQLite keeps a transaction.
const QLatin1String kJournals[] = {QLatin1String("-journal"), QLatin1String("-wal")};
// The question by which a write asks the user whether to go on without a backup copy, and the
// notice by which a write that goes on without one tells the user.
const QLatin1String kGoOnWithoutBackup("Failed to backup database file. Do you still want to continue?");
const QLatin1String kWentOnWithoutBackup("No backup copy of your diary could be made.");

// The file each change of the log was part of, by name: a temporary file counts as the file it
// was renamed or linked into, a journal as the journal of its database.
QStringList filesOfChanges(const QList<ChildRun::Change>& log)
{
    QHash<QString, QString> becomes;
    for (const ChildRun::Change& c : log)
        if (!c.to.isEmpty())
            becomes.insert(c.path, c.to);
    std::function<QString(QString)> fileOf = [&](QString path) {
        for (int hops = 0; becomes.contains(path) && hops < 16; ++hops)
            path = becomes.value(path);
        for (const QLatin1String suffix : kJournals)
            if (path.endsWith(suffix))
                return fileOf(path.chopped(suffix.size())) + suffix;
        const QString name = QFileInfo(path).fileName();
        // A file made without a name (O_TMPFILE) shows as its inode, which differs from run to run.
        if (name.startsWith(QLatin1Char('#')) && name.endsWith(QLatin1String(" (deleted)")))
            return QStringLiteral("(a file without a name)");
        return name;
    };
    QStringList files;
    for (const ChildRun::Change& c : log)
        files << fileOf(c.to.isEmpty() ? c.path : c.to);
    return files;
}

class WritePathFaultTest : public FaultTest, public ::testing::WithParamInterface<Case>
{
protected:
    void TearDown() override
    {
        server.reset();
        FaultTest::TearDown();
    }
    void SetUp() override
    {
        FaultTest::SetUp();
        path = WritePaths::find(QString::fromLatin1(GetParam().path));
        ASSERT_TRUE(path);
        ASSERT_EQ(ChildRun::threadCount(), 1);
        path->prepare();
        // The program as it is when the user starts the write, set up once for every run; a write
        // into a folder of the user's has its changes there counted too.
        server = std::make_unique<ChildRun::Server>(path->elsewhere ? home() : WritePaths::supportFolder(), path->setUp,
                                                    path->write);
        snapshot(path->elsewhere ? QStringList{WritePaths::elsewhereFolder()} : QStringList());
        const QString asPrepared = watchedState();
        hadBackup = QFileInfo::exists(WritePaths::backup());
        QStringList names = writtenFolders();

        // The old state: the files as they are, after the next start.
        QStringList shown;
        ASSERT_TRUE(startAgain(&shown)) << shown.join('\n').toStdString();
        oldState = watchedState();
        oldDays = days(WritePaths::diary());
        oldDiary = state(WritePaths::diary());
        names += writtenFolders();

        // The new state: the write run to its end, and the next start after it.
        reset();
        whole = run({});
        ASSERT_TRUE(whole.finished && whole.returned) << whole.failure.toStdString() << "\n"
                                                      << whole.dialogs.join('\n').toStdString();
        changedFiles = filesOfChanges(whole.log);
        names += writtenFolders();
        if (path->backsUp) {
            EXPECT_EQ(state(WritePaths::backup()), oldDiary) << "the backup copy is not the diary as it was";
        }
        ASSERT_TRUE(startAgain(&shown)) << shown.join('\n').toStdString();
        newState = watchedState();
        ASSERT_NE(asPrepared, newState) << "the write changed nothing";
        names += writtenFolders();
        knownFiles = QSet<QString>(names.begin(), names.end());
    }

    ChildRun::Outcome run(const ChildRun::Fault& fault) { return server->run(fault); }

    // The names of the files in the folders the write puts files in: the support folder, and the
    // folder of the user's of a write there.
    QStringList writtenFolders() const
    {
        QStringList names = files();
        if (path->elsewhere)
            names +=
                QDir(WritePaths::elsewhereFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        return names;
    }

    QString watchedState() const
    {
        QString all;
        for (const QString& file : path->watched ? path->watched() : QStringList{WritePaths::diary()})
            all += state(file) + QLatin1Char('\n');
        return all;
    }

    // The kill points: for each file the write changes, a seeded sample of its changes (its first
    // and last always among them), so that every file written is broken, however few of the
    // write's changes it takes; and the last change of each transaction (the removal of its
    // journal) and the one after it, so that a write split into transactions is met between them.
    std::vector<qint64> killPoints(const QString& name) const
    {
        QMap<QString, std::vector<qint64>> changesOf;
        for (int i = 0; i < changedFiles.size(); ++i)
            changesOf[changedFiles.at(i)].push_back(i + 1);
        const int wanted = path->killPoints > 0 ? path->killPoints : kKillPoints;
        const int perFile = qMax(kKillPointsPerFile, int(std::ceil(double(wanted) / qMax(1, int(changesOf.size())))));
        std::set<qint64> points;
        for (int i = 0; i < whole.log.size(); ++i) {
            const ChildRun::Change& c = whole.log.at(i);
            if ((c.what == QLatin1String("unlink") || c.what == QLatin1String("remove")) &&
                std::any_of(std::begin(kJournals), std::end(kJournals),
                            [&c](QLatin1String suffix) { return c.path.endsWith(suffix); })) {
                points.insert(i + 1);
                if (i + 2 <= whole.changes)
                    points.insert(i + 2);
            }
        }
        for (auto it = changesOf.cbegin(); it != changesOf.cend(); ++it)
            if (qEnvironmentVariableIsSet("MERROWIN_FAULT_VERBOSE"))
                qInfo("%s: %d changes, %d to %d", qPrintable(it.key()), int(it->size()), int(it->front()),
                      int(it->back()));
        for (auto it = changesOf.cbegin(); it != changesOf.cend(); ++it)
            for (const qint64 i : sample(name + QLatin1Char('/') + it.key(), 0, qint64(it->size()) - 1, perFile))
                points.insert(it->at(size_t(i)));
        return {points.begin(), points.end()};
    }

    // The files in the folders it writes in that a write left behind: every name that is none of
    // the folders' files before or after the write and that the write makes, whole or broken as
    // `broken` was (a file it writes or renames into, such as a working copy under a name of its
    // own, or one named after such a file, such as its temporary copies), and, with `journals`, a
    // database's journal: after a failed write that is SQLite's record for undoing it, which the
    // next opening of the database uses and removes.
    QStringList leftBehind(bool journals, const ChildRun::Outcome* broken = nullptr) const
    {
        QSet<QString> made(changedFiles.begin(), changedFiles.end());
        for (const QList<ChildRun::Change>* log : {&whole.log, broken ? &broken->log : nullptr})
            for (const ChildRun::Change& c : log ? *log : QList<ChildRun::Change>())
                for (const QString& file : {c.path, c.to})
                    if (!file.isEmpty())
                        made << QFileInfo(file).fileName();
        const auto namedAfter = [](const QString& name, QString base) {
            for (const QLatin1String suffix : kJournals)
                if (base.endsWith(suffix))
                    base.chop(suffix.size());
            return name == base || name.startsWith(base + QLatin1Char('.')) || name.startsWith(base + QLatin1Char('-'));
        };
        QStringList left;
        for (const QString& name : writtenFolders()) {
            const bool journal = std::any_of(std::begin(kJournals), std::end(kJournals),
                                             [&name](QLatin1String suffix) { return name.endsWith(suffix); });
            if (journal ? !journals : knownFiles.contains(name))
                continue;
            if (std::any_of(made.cbegin(), made.cend(), [&](const QString& base) { return namedAfter(name, base); }))
                left << name;
        }
        return left;
    }

    // What must hold after the child was broken with `outcome`.
    void checkAfter(const ChildRun::Outcome& outcome)
    {
        const QString diary = WritePaths::diary();
        const QString backup = WritePaths::backup();
        // Right after the fault, before any next start.
        if (hadBackup) {
            EXPECT_TRUE(QFileInfo::exists(backup)) << "no backup copy is left";
        }
        if (QFileInfo::exists(backup)) {
            EXPECT_EQ(integrity(backup), "ok") << "the backup copy";
        }
        if (outcome.finished) {
            EXPECT_EQ(leftBehind(false, &outcome), QStringList()) << "files left behind by a write that ended";
        }
        const QString keptByRestore = QDir(WritePaths::supportFolder()).filePath("Merrowin.before-restore");
        const QStringList copies{state(backup), state(keptByRestore)};

        QStringList shown;
        ASSERT_TRUE(startAgain(&shown)) << "the next start: " << shown.join('\n').toStdString();
        EXPECT_EQ(integrity(diary), "ok");
        const QString now = watchedState();
        EXPECT_TRUE(now == oldState || now == newState) << "neither the old nor the new state";
        if (!path->removesDays) {
            EXPECT_GE(days(diary), oldDays);
        }
        // Unless the write went on without a backup copy when it could not be made (the user
        // chose so, or was told), the diary as it was is kept, and a write over a backup copy
        // has it there.
        const bool wentOnWithoutBackup =
            std::any_of(outcome.dialogs.begin(), outcome.dialogs.end(), [](const QString& text) {
                return text.startsWith(kGoOnWithoutBackup) || text.startsWith(kWentOnWithoutBackup);
            });
        EXPECT_TRUE(state(diary) == oldDiary || copies.contains(oldDiary) || wentOnWithoutBackup)
            << "the diary as it was is lost";
        if (path->backsUp) {
            EXPECT_TRUE(state(diary) == oldDiary || state(backup) == oldDiary || wentOnWithoutBackup)
                << "the diary changed, and the backup copy is not the diary as it was";
        }
        if (outcome.finished && outcome.returned) {
            EXPECT_EQ(now, newState) << "a failed write was reported as done";
        }
        if (outcome.finished && now != newState) {
            EXPECT_FALSE(outcome.dialogs.isEmpty()) << "the user was not told";
        }
    }

    // Runs the write from the state before it once for each value, broken by the fault made of
    // it, and checks what must hold after each run; stops at the first run that fails. `what`
    // describes a run, with %1 for its value.
    void breakEach(const std::vector<qint64>& values, const std::function<ChildRun::Fault(qint64)>& faultAt,
                   const QString& what, const std::function<void(const ChildRun::Outcome&)>& check)
    {
        for (const qint64 value : values) {
            reset();
            const ChildRun::Fault fault = faultAt(value);
            const ChildRun::Outcome outcome = run(fault);
            SCOPED_TRACE((what.arg(value) + QStringLiteral(": ") +
                          (outcome.killed ? outcome.killedBefore
                                          : QStringLiteral("shown: ") + outcome.dialogs.join(QStringLiteral(" / "))))
                             .toStdString());
            if (fault.killAt > 0) {
                ASSERT_TRUE(outcome.killed) << outcome.failure.toStdString();
            } else {
                ASSERT_TRUE(outcome.finished) << outcome.failure.toStdString();
            }
            check(outcome);
            if (HasFailure())
                break;
        }
    }

    const WritePath* path = nullptr;
    std::unique_ptr<ChildRun::Server> server;
    ChildRun::Outcome whole;
    QStringList changedFiles; // the file of each change of the whole write
    QSet<QString> knownFiles; // the support folder's files before and after the write
    bool hadBackup = false;
    QString oldState;
    QString newState;
    QString oldDiary;
    int oldDays = 0;
};

TEST_P(WritePathFaultTest, NextStartFindsTheOldOrTheNewState)
{
    QElapsedTimer clock;
    clock.start();
    const QString name = QString::fromLatin1(caseName({GetParam(), 0}).c_str());
    const auto check = [this](const ChildRun::Outcome& outcome) { checkAfter(outcome); };
    switch (GetParam().fault) {
    case Fault::Kill:
        ASSERT_GT(whole.changes, 0);
        breakEach(
            killPoints(name),
            [](qint64 point) {
                return ChildRun::Fault{int(point), -1};
            },
            QStringLiteral("killed before %1 of ") + QString::number(whole.changes), check);
        break;
    case Fault::FullDisk:
        breakEach(
            sample(name, 0, whole.largestFile, kSizeLimits),
            [](qint64 limit) {
                return ChildRun::Fault{0, limit};
            },
            QStringLiteral("files limited to %1 bytes"), check);
        break;
    case Fault::BackupDiskFull: {
        // The backup copy's disk is full, the diary's is not: the copy and everything named
        // after it (its temporary file, its journal) fail past the limit.
        reset();
        const qint64 size = QFileInfo(WritePaths::diary()).size();
        ASSERT_GT(size, 0);
        // Only the copy failed: the write itself goes on, and the user learns why there is no copy.
        breakEach(
            sample(name, 0, size, kSizeLimits),
            [](qint64 limit) { return ChildRun::fullFiles(WritePaths::backup(), limit); },
            QStringLiteral("the backup's files limited to %1 bytes"),
            [&](const ChildRun::Outcome& outcome) {
                const bool copied = state(WritePaths::backup()) == oldDiary;
                checkAfter(outcome);
                EXPECT_TRUE(outcome.returned) << "the write did not go on";
                if (!copied) {
                    EXPECT_TRUE(outcome.dialogs.join('\n').contains("not enough free space"))
                        << "the user was not told why";
                }
            });
        break;
    }
    }
    RecordProperty("milliseconds", int(clock.elapsed()));
}

// What a killed write leaves beside the diary (a temporary copy half written, a journal) is the
// program's to remove when it next starts as users start it.
TEST_P(WritePathFaultTest, NextStartRemovesWhatAKilledWriteLeft)
{
    if (GetParam().fault != Fault::Kill)
        GTEST_SKIP() << "only a kill leaves files behind";
    if (path->watched && !path->elsewhere)
        GTEST_SKIP() << "an export into the support folder is cleaned up with it; the export elsewhere tells whether "
                        "the start searches the folder that an export wrote into";
    const QString name = QString::fromLatin1(caseName({GetParam(), 0}).c_str());
    breakEach(
        killPoints(name),
        [](qint64 point) {
            return ChildRun::Fault{int(point), -1};
        },
        QStringLiteral("killed before %1 of ") + QString::number(whole.changes),
        [this](const ChildRun::Outcome& killed) {
            const QStringList left = leftBehind(true, &killed);
            const ChildRun::Outcome start = startProgram();
            ASSERT_TRUE(start.finished) << start.failure.toStdString();
            // A journal whose header is zero is no hot journal: the kill came after the commit had
            // finished with it. SQLite ignores it and replaces it at the next write; taking it
            // away by hand would be the one way to lose a journal that is still needed.
            QStringList remaining = leftBehind(true, &killed);
            remaining.removeIf([](const QString& name) {
                QFile journal(QDir(WritePaths::supportFolder()).filePath(name));
                return name.endsWith(QLatin1String("-journal")) && journal.open(QIODevice::ReadOnly) &&
                       journal.read(1) == QByteArray(1, '\0');
            });
            EXPECT_EQ(remaining, QStringList()) << "left by the kill: " << left.join(' ').toStdString();
        });
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const WritePath& p : WritePaths::all()) {
        for (Fault f : {Fault::Kill, Fault::FullDisk})
            cases.push_back({p.name, f});
        if (p.backsUp)
            cases.push_back({p.name, Fault::BackupDiskFull});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Harness, WritePathFaultTest, ::testing::ValuesIn(allCases()), caseName);

} // namespace
