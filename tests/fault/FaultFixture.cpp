/*
 * Gives fault tests a diary folder that can be put back as it was, starts of the program in child
 * processes, and texts by which files can be compared. A test takes a snapshot() once its files
 * are ready, then calls reset() between runs to undo what a run did. startAgain() keeps one server
 * child for many quick opens of the database, while startProgram() pays for a new child each time.
 * The remaining functions read the diary's files afterwards, or change the owner, user or free
 * space that a run meets.
 */
#include "FaultFixture.h"

#include "OldDiaryFiles.h"
#include "WritePaths.h"

#include "app/App.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"
#include "support/GlobalFunctions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace {

// Copies recursively and stops at the first failure, leaving what was copied so far. QFile::copy
// does not overwrite, so the callers remove the target first.
bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QFile::setPermissions(to, QFile::permissions(from));
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

void FaultTest::SetUp()
{
    MerTest::SetUp();
    QDir().mkpath(WritePaths::supportFolder());
    m_snapshot = home() + QStringLiteral("/snapshot");
}

void FaultTest::snapshot(const QStringList& also)
{
    // Kept so that reset() restores the same folders in the same order.
    m_also = also;
    QDir(m_snapshot).removeRecursively();
    ASSERT_TRUE(copyTree(WritePaths::supportFolder(), m_snapshot + QStringLiteral("/support")));
    // Numbered rather than named, so two folders with the same last name do not collide: the first
    // goes to "also 0", the second to "also 1".
    for (qsizetype i = 0; i < m_also.size(); ++i)
        ASSERT_TRUE(copyTree(m_also.at(i), m_snapshot + QStringLiteral("/also %1").arg(i)));
}

void FaultTest::reset()
{
    const auto restore = [this](const QString& folder, const QString& kept) {
        QDir dir(folder);
        // Removing the folder first also gets rid of files that the run created, which copying
        // over it would leave.
        ASSERT_TRUE(dir.removeRecursively());
        ASSERT_TRUE(copyTree(m_snapshot + QLatin1Char('/') + kept, dir.path()));
    };
    restore(WritePaths::supportFolder(), QStringLiteral("support"));
    for (qsizetype i = 0; i < m_also.size(); ++i)
        restore(m_also.at(i), QStringLiteral("also %1").arg(i));
}

void FaultTest::TearDown()
{
    // Ends the server child before the base class clears up.
    m_start.reset();
    MerTest::TearDown();
}

bool FaultTest::startAgain(QStringList* shown)
{
    // Forked at the first call and kept until TearDown. It holds the test process's memory as of
    // that call, so variables changed later do not reach it.
    if (!m_start)
        m_start = std::make_unique<ChildRun::Server>(
            WritePaths::supportFolder(), [] {},
            [] {
                // Set in the child, so the test's own value stays as it was.
                GlobalFunctions::TurnOnModule = false;
                const MerDatabase database;
                if (!database.Opened()) {
                    const auto [message, explanation] = database.ProblemText(GlobalFunctions::BackupFilePath());
                    Dialogs::message(message, explanation);
                }
                return database.Opened();
            });
    const ChildRun::Outcome outcome = m_start->run({});
    // The failure text is the last item and is present even when empty, so a quiet start gives a
    // list with one empty string.
    if (shown)
        *shown = outcome.dialogs + QStringList(outcome.failure);
    return outcome.finished && outcome.returned;
}

ChildRun::Outcome FaultTest::startProgram(bool asUser)
{
    return ChildRun::run(
        home(), [] {},
        [asUser] {
            // Done inside the child because it cannot be undone; the test process keeps its
            // rights.
            if (asUser && !becomeNobody())
                return false;
            // A fixed draw makes repeated starts take the same course.
            App::RandomDraw = [] { return 0; };
            Dialogs::answerer()->add(QStringLiteral("Quit"));
            // In the program's order: the lock and the diary's check are begun before the rest.
            App::LockAhead();
            return App::Event_Open();
        });
}

QStringList FaultTest::files()
{
    // Sorted by name, so two lists can be compared directly; folders are left out.
    return QDir(WritePaths::supportFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString FaultTest::state(const QString& file)
{
    QFile f(file);
    if (!f.exists())
        return QStringLiteral("missing");
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    // The 16 bytes include the closing zero. Any other file, an empty one too, is compared by its
    // hash.
    if (f.read(16) != QByteArray("SQLite format 3\0", 16)) {
        f.seek(0);
        QByteArray bytes = f.readAll();
        // A PDF document is stamped with the time it was made and an ID drawn from it.
        if (bytes.startsWith("%PDF-")) {
            static const QRegularExpression pdfStamps(
                QStringLiteral("/(CreationDate|ModDate) *\\([^)]*\\)|/ID *\\[[^]]*\\]"));
            bytes = QString::fromLatin1(bytes).replace(pdfStamps, QStringLiteral("/\\1*")).toLatin1();
        }
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    f.close();
    // Values that change with the time of writing are masked: "LastModification=5|x" becomes
    // "LastModification=*|x".
    static const QRegularExpression stamps(QStringLiteral("(LastModification|template_date)=[^|\\n]*"));
    return OldDiaryFiles::dump(file).replace(stamps, QStringLiteral("\\1=*"));
}

QString FaultTest::integrity(const QString& file)
{
    SqlDatabase conn(file);
    if (!conn.Connect())
        return QStringLiteral("no connection: ") + conn.ErrorMessage();
    // SQLite answers with the single row "ok" for a sound file, otherwise with a row for each
    // finding. A failed query gives the error message instead.
    auto rs = conn.SQLSelect(QStringLiteral("PRAGMA integrity_check"));
    QStringList findings;
    for (; rs && !rs->IsEOF(); rs->MoveNext())
        findings << rs->IdxField(1).StringValue();
    if (!rs)
        findings << conn.ErrorMessage();
    conn.Close();
    return findings.join(QLatin1Char('\n'));
}

// The two texts in angle brackets tell a failed connection from a query that failed or found
// nothing.
QString firstValue(const QString& diary, const QString& sql, const QVariantList& values)
{
    SqlDatabase conn(diary);
    if (!conn.Connect())
        return QStringLiteral("<no connection>");
    auto rs = conn.SQLSelect(sql, values);
    return rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() : QStringLiteral("<no row>");
}

QString noteOf(const QString& diary, const QString& day)
{
    return firstValue(diary, QStringLiteral("SELECT TxtNotes FROM Merdate WHERE DatMerrowin = ?"), {day});
}

void giveToNobody(const QString& folder)
{
    // Changing owners takes root's rights; for another user this does nothing.
    if (geteuid() != 0)
        return;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    [[maybe_unused]] int ignored = chown(QFile::encodeName(folder).constData(), kNobody, kNobody);
    // lchown changes a symbolic link itself and not the file it points to.
    while (it.hasNext())
        ignored = lchown(QFile::encodeName(it.next()).constData(), kNobody, kNobody);
}

bool becomeNobody()
{
    // The group goes first: after setuid the process may no longer change it. A process that is
    // not root counts as done.
    return geteuid() != 0 || (setgid(kNobody) == 0 && setuid(kNobody) == 0);
}

bool fillDisk(const QString& folder)
{
    const int fd =
        ::open(QFile::encodeName(folder + QStringLiteral("/filler")).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(64 * 1024, 'x');
    // Each size is written until a write fails or falls short, then the next smaller one takes
    // what is left, down to single bytes. The filler stays in the folder.
    for (const qsizetype size : {qsizetype(64 * 1024), qsizetype(4096), qsizetype(1)})
        while (::write(fd, block.constData(), size_t(size)) == ssize_t(size)) {
        }
    ::close(fd);
    return true;
}

int FaultTest::days(const QString& file)
{
    SqlDatabase conn(file);
    if (!conn.Connect())
        return -1;
    auto rs = conn.SQLSelect(QStringLiteral("SELECT count(*) FROM Merdate"));
    // -1 stands for a failed connection or query, which keeps it apart from 0 for a diary without
    // days.
    const int n = rs && !rs->IsEOF() ? rs->IdxField(1).IntegerValue() : -1;
    conn.Close();
    return n;
}

std::vector<qint64> FaultTest::sample(const QString& name, qint64 first, qint64 last, int count)
{
    uint h = 0;
    // Turns the name into a number, so each test has its own picks and repeats them on the next
    // run: "ab" gives 97 * 31 + 98 = 3105. The environment variable, 0 when unset, shifts them.
    for (const QChar c : name)
        h = h * 31 + c.unicode();
    std::seed_seq seed{h, uint(qEnvironmentVariableIntValue("MERROWIN_FAULT_SEED"))};
    std::mt19937_64 random(seed);
    // The set drops duplicates and sorts. Both ends are always in it, even for a count of 1.
    // `first` must not exceed `last`.
    std::set<qint64> picked{first, last};
    std::uniform_int_distribution<qint64> draw(first, last);
    // Capped by the size of the range, or the loop would never end: from 3 to 5 with a count of 10
    // it stops at three values.
    while (qint64(picked.size()) < qMin<qint64>(count, last - first + 1))
        picked.insert(draw(random));
    return {picked.begin(), picked.end()};
}
