/*
 * Gives the figures their shared means of measuring: timed child processes, date ranges taken from
 * the diary, memory readings from /proc and a watch on the GUI event loop. Child runs go through a
 * ChildSpec, and their error output lands in the workspace's scratch folder, from where runChecked
 * quotes it on failure. What makes a measurement meaningless is thrown as BenchFailure, while side
 * readings such as memory and page counts fall back to 0. FileAnswers and FreezeWatch work by
 * lifetime, so they must be alive around the work they cover.
 */
#include "FigureTools.h"

#include "SqliteTool.h"
#include "Workspace.h"

#include "database/GlobalFunctionsDB.h"
#include "platform/ConfinedWebView.h"
#include "record/MerDate.h"
#include "support/GlobalFunctions.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProgressBar>
#include <QStringList>
#include <QTimer>

#include <malloc.h>
#include <optional>

namespace FigureTools {

namespace {

QString lastLines(const QString& path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The lower bound of 0 keeps a short log whole: 25 lines with a count of 20 start at index 5,
    // 5 lines at index 0.
    return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(QLatin1Char('\n'));
}

} // namespace

ChildRun runChecked(const ChildSpec& spec)
{
    const ChildRun run = runChild(spec);
    if (!run.succeeded()) {
        QString message = run.describe(spec.program);
        const QString log = lastLines(spec.stderrFile, 20);
        if (!log.isEmpty())
            message += QStringLiteral("; the end of its error output:\n") + log;
        throw BenchFailure(message);
    }
    return run;
}

// Both casts give nullptr for a null pointer or another type, so callers may pass a viewer that
// does not exist.
QWebEngineView* engineOf(QWidget* viewer)
{
    auto* confined = qobject_cast<ConfinedWebView*>(viewer);
    return confined ? qobject_cast<QWebEngineView*>(confined->engineView()) : nullptr;
}

ChildSpec startupSpec(const BenchContext& context, const QString& program, const QString& home, const QString& logName,
                      const QString& display)
{
    ChildSpec spec;
    spec.program = QDir(context.programFolder).filePath(program);
    const QStringList platform =
        display.isEmpty() ? QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")}
                          : QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + display};
    spec.environment = environmentWith(Workspace::homeEnvironment(home) + platform +
                                       QStringList{QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"),
                                                   QStringLiteral("MERROWIN_QUIT_WHEN_SHOWN=1")});
    spec.stderrFile = QDir(context.workspace.scratch()).filePath(logName + QStringLiteral(".log"));
    spec.timeoutMs = 60000;
    return spec;
}

double copyThenSync(const BenchContext& context, const QString& file, const QString& copy)
{
    auto tool = [&context](const QString& program, const QStringList& arguments) {
        ChildSpec spec;
        spec.program = program;
        spec.arguments = arguments;
        spec.environment = environmentWith({});
        spec.stderrFile = QDir(context.workspace.scratch()).filePath(QStringLiteral("cp-sync.log"));
        return runChecked(spec).seconds;
    };
    // An earlier copy is removed outside the timing, so that cp has to create the file anew
    // instead of overwriting it.
    QFile::remove(copy);
    return tool(QStringLiteral("cp"), {file, copy}) + tool(QStringLiteral("sync"), {copy});
}

std::pair<Date, Date> recordedSpan()
{
    std::optional<Date> first;
    std::optional<Date> last;
    qint32 count = 0;
    if (!MerDate::GetDataInfo(first, last, count) || !first || !last)
        throw BenchFailure(QStringLiteral("The measured diary has no recorded day."));
    return {*first, *last};
}

Date daysBefore(const Date& last, int days, const Date& first)
{
    Date from = last;
    from.setDay(from.Day() - (days - 1));
    // The range counts the last day itself, so 1 day gives `last`; a short diary gives a shorter
    // range.
    return from < first ? first : from;
}

SwitchDays switchDays(const QString& figure)
{
    std::optional<Date> first;
    std::optional<Date> last;
    qint32 count = 0;
    if (!MerDate::GetDataInfo(first, last, count) || !first || !last || count < 2)
        throw BenchFailure(figure + QStringLiteral(" needs a diary of at least two days."));
    // 31 days including the last leave 30 steps to the next day, fewer when the diary starts
    // later.
    return {daysBefore(*last, 31, *first), *last};
}

double sqliteReadsReportRows(const BenchContext& context, const Date& from, const Date& to)
{
    // Both queries use the same two dates, since arg replaces every %1 and %2. The rowid as second
    // sort key fixes the order of the items within a day.
    const QString sql =
        QStringLiteral("SELECT * FROM Merdate WHERE DatMerrowin >= '%1' AND DatMerrowin <= '%2' ORDER BY DatMerrowin;\n"
                       "SELECT RecordItem.NoteDate, RecordItemDefine.Caption, RecordItem.ItemValue, "
                       "RecordItemDefine.Type FROM RecordItem LEFT JOIN RecordItemDefine ON RecordItem.ItemID = "
                       "RecordItemDefine.ID WHERE RecordItem.NoteDate >= '%1' AND RecordItem.NoteDate <= '%2' ORDER "
                       "BY RecordItem.NoteDate, RecordItem.rowid;\n")
            .arg(from.SQLDate(), to.SQLDate());
    const QString output = QDir(context.workspace.scratch()).filePath(QStringLiteral("report-rows.txt"));
    const ChildRun run = SqliteTool::run(GlobalFunctions::DatabaseFilePath(), sql, context.workspace.scratch(), output);
    // Only the time counts, so the output goes before the check and is not left behind by a failed
    // run.
    QFile::remove(output);
    if (!run.succeeded())
        throw BenchFailure(run.describe(QStringLiteral("sqlite3")));
    return run.seconds;
}

// The previous answerer is saved before this object's own list takes its place. The program then
// holds a pointer into this object, so nested instances must end in reverse order.
FileAnswers::FileAnswers() : m_previous(Dialogs::answerer())
{
    Dialogs::setAnswerer(&m_answers);
}

FileAnswers::~FileAnswers()
{
    Dialogs::setAnswerer(m_previous);
}

void FileAnswers::add(const QString& path)
{
    m_answers.add(path);
}

void FileAnswers::check() const
{
    // Dialogs are only recorded while the work runs; call this after it, or an unexpected dialog
    // goes unnoticed.
    for (const Dialogs::Shown& shown : m_answers.shown) {
        if (!shown.kind.endsWith(QLatin1String("-file")))
            throw BenchFailure(QStringLiteral("A dialog came up: ") + shown.message + QStringLiteral(" / ") +
                               shown.explanation);
    }
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   51200 kB" loses its 6-character label and the padding, and the
    // first word left is 51200.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

int pdfPages(const BenchContext& context, const QString& file)
{
    ChildSpec spec;
    spec.program = QStringLiteral("pdfinfo");
    spec.arguments = {file};
    spec.environment = environmentWith({});
    spec.stdoutFile = QDir(context.workspace.scratch()).filePath(QStringLiteral("pdfinfo.txt"));
    // Uses runChild and not runChecked, so a missing or failing pdfinfo gives 0 pages instead of
    // ending the benchmark.
    const ChildRun run = runChild(spec);
    QFile out(spec.stdoutFile);
    if (!run.succeeded() || !out.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : out.readAll().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return 0;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    // Work that is already done returns without entering the event loop, so it costs no polling
    // delay.
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // With the loop as its context, a timeout that has not fired yet is dropped when the loop goes
    // out of scope.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(2);
    loop.exec();
    // Asked once more because the loop also ends on timeout; `done` must therefore bear being
    // called again after it held.
    return done();
}

bool resetPeakMemory()
{
    // Free heap pages go back to the system first; otherwise they would still count in the level
    // the peak is set back to.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

namespace {

// An idle loop still shows gaps of about this length, so shorter freezes cannot be told apart.
constexpr int kTurnEveryMs = 5;
// Progress bars on screen are looked for on every so many turns, which costs little.
constexpr int kLookForProgressEvery = 4;

bool progressOnScreen()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        for (const QProgressBar* bar : w->findChildren<QProgressBar*>())
            if (bar->isVisible())
                return true;
    }
    return false;
}

} // namespace

FreezeWatch::FreezeWatch()
{
    m_clock.start();
    // m_last is still 0, the clock's start, so the wait for the first turn counts as a gap too.
    m_timer = startTimer(kTurnEveryMs, Qt::PreciseTimer);
}

FreezeWatch::~FreezeWatch()
{
    killTimer(m_timer);
}

double FreezeWatch::longestGap() const
{
    // A freeze that has not ended has had no turn to record it: with a longest gap of 40 ms, a
    // last turn at 1000 and now 1120, the result is 0.12 s.
    const qint64 now = m_clock.elapsed();
    return double(std::max(m_longest, now - m_last)) / 1000.0;
}

void FreezeWatch::timerEvent(QTimerEvent*)
{
    const qint64 now = m_clock.elapsed();
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
    // Looks on every fourth turn, about every 20 ms, and no more once a bar was seen; a bar shown
    // only between two looks is missed.
    if (!m_progressSeen && ++m_turns % kLookForProgressEvery == 0)
        m_progressSeen = progressOnScreen();
}

} // namespace FigureTools
