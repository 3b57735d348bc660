/*
 * Reads and writes the goals of the open diary, kept apart by type. RemoveAll, InsertAll and
 * ReplaceAll pass their statements to inTransaction, which locks, connects, commits or rolls back,
 * and closes; LoadAll follows the same lock, connect and close steps for its query. Both collect
 * failures under the lock and report them after releasing it, so a message box does not keep other
 * threads from the database. InsertTo instead writes a single goal to a database its caller
 * supplies.
 */
#include "record/GoalsData.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/SqlHelpers.h"
#include "platform/SqlDatabase.h"
#include "record/RecordShared.h"

#include <QMutexLocker>
#include <functional>

namespace {

using Locker = QMutexLocker<QRecursiveMutex>;

// The placeholders are bound by position, so this column order must match the value list in
// insert().
const QString kInsert =
    QStringLiteral("INSERT INTO goals (goals_content, goals_status, goals_order, goals_type) VALUES (?, ?, ?, ?)");

// Only executes the statement; connecting and committing are left to the caller, which lets many
// inserts share one transaction.
bool insert(SqlDatabase& db, const GoalsData& goal)
{
    return db.SQLExecute(kInsert, {goal.Content, goal.Status, goal.Order, goal.Type});
}

// Runs `write` on the diary as one transaction; false (rolled back, the message shown with the
// place) when connecting, a statement or the commit fails. Given `refused`, a failed write is
// handed back there instead of being shown.
bool inTransaction(const QString& place, const std::function<bool(SqlDatabase&)>& write,
                   const SqlHelpers::Reach& reach = {}, SqlHelpers::Failure* refused = nullptr)
{
    MerDatabase* db = GlobalFunctions::db.get();
    // Without a diary the answer is a silent false, and reach and refused stay as the caller set
    // them.
    if (!db)
        return false;
    bool connected = false;
    SqlHelpers::Failure failure;
    bool done = false;
    {
        Locker lock(&db->accessMutex());
        connected = db->Connect();
        if (!connected) {
            // Copied while the lock is held, since later work on the database could replace its
            // error state.
            failure = {db->ErrorCode(), db->Error() ? db->ErrorMessage() : QString()};
        } else {
            // The commit is tried only when every statement succeeded. Either kind of failure is
            // rolled back before the connection is closed.
            done = write(*db) && db->Commit();
            if (!done)
                failure = SqlHelpers::RollBack(*db, false);
            db->Close();
        }
    }
    if (reach.connected)
        *reach.connected = connected;
    // Filled only when connecting failed; a failed statement or commit is reported through refused
    // or a message instead.
    if (!connected && reach.failure)
        *reach.failure = failure;
    // The quiet flag silences connection failures only. A failed write is still shown under quiet
    // unless the caller passed refused to receive it.
    if (!connected && !reach.quiet)
        SqlHelpers::ShowConnectFailure(failure, place, QStringLiteral("Your goals were not saved"));
    else if (connected && !done && refused)
        *refused = failure;
    else if (connected && !done && !failure.message.isEmpty())
        SqlHelpers::ShowInternalError(failure, QStringLiteral(" (in ") + place + QStringLiteral(", error code "));
    return done;
}

} // namespace

QString GoalsData::LoadAllPlace()
{
    return QStringLiteral("GoalsData.LoadAll");
}

SqlHelpers::ReadAnswer<QList<GoalsData>> GoalsData::LoadAll(qint32 type, const SqlHelpers::Reach& reach)
{
    using Answer = SqlHelpers::ReadAnswer<QList<GoalsData>>;
    QList<GoalsData> goals;
    // Set first so that the return for a missing diary also leaves a definite answer.
    if (reach.connected)
        *reach.connected = false;
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return Answer::Failed({});
    bool connectFailed = false;
    QString selectError;
    SqlHelpers::Failure failure;
    bool done = false;
    {
        Locker lock(&db->accessMutex());
        if (!db->Connect()) {
            connectFailed = true;
            failure = {db->ErrorCode(), db->Error() ? db->ErrorMessage() : QString()};
        } else {
            if (reach.connected)
                *reach.connected = true;
            auto rs = db->SQLSelect(QStringLiteral("SELECT goals_content, goals_status, goals_order FROM goals "
                                                   "WHERE goals_type = ? ORDER BY goals_order"),
                                    {type});
            // A null result means the query failed. A type without goals still gives a result,
            // already at its end, so done becomes true with an empty list.
            if (rs) {
                for (; !rs->IsEOF(); rs->MoveNext()) {
                    GoalsData goal;
                    goal.Content = rs->Field(QStringLiteral("goals_content")).StringValue();
                    goal.Status = rs->Field(QStringLiteral("goals_status")).StringValue();
                    goal.Order = rs->Field(QStringLiteral("goals_order")).IntegerValue();
                    // The type is not among the selected columns; the WHERE clause guarantees that
                    // it equals the argument.
                    goal.Type = type;
                    goals.append(goal);
                }
                rs->Close();
                done = true;
            } else {
                selectError = db->ErrorMessage();
                failure = {db->ErrorCode(), selectError};
            }
            db->Close();
        }
    }
    if (reach.failure)
        *reach.failure = failure;
    if (!reach.quiet) {
        if (connectFailed)
            SqlHelpers::ShowConnectFailure(failure, LoadAllPlace(), QStringLiteral("Your goals could not be read"));
        if (!selectError.isEmpty())
            SqlHelpers::ShowUnread(failure, LoadAllPlace(), QStringLiteral("Your goals could not be read"));
    }
    // Keeps "could not be read" apart from "no goals", so a caller need not mistake a failed read
    // for an empty list.
    if (!done)
        return Answer::Failed(failure);
    return Answer::Of(goals);
}

bool GoalsData::RemoveAll(qint32 type)
{
    return inTransaction(QStringLiteral("GoalsData.RemoveAll"), [type](SqlDatabase& db) {
        return db.SQLExecute(QStringLiteral("DELETE FROM goals WHERE goals_type = ?"), {type});
    });
}

bool GoalsData::InsertAll(const QList<GoalsData>& goals)
{
    // An empty list returns false without touching the database, whereas ReplaceAll accepts one
    // and simply clears the type.
    if (goals.isEmpty())
        return false;
    return inTransaction(QStringLiteral("GoalsData.InsertAll"), [&goals](SqlDatabase& db) {
        for (const GoalsData& goal : goals)
            if (!insert(db, goal))
                return false;
        return true;
    });
}

// The delete and the inserts form one transaction: if the third of five inserts fails, the
// rollback brings the old goals back. Each goal is stored under its own Type, not the argument, so
// the caller must pass goals of the type being replaced.
bool GoalsData::ReplaceAll(qint32 type, const QList<GoalsData>& goals, const SqlHelpers::Reach& reach,
                           SqlHelpers::Failure* refused)
{
    return inTransaction(
        QStringLiteral("GoalsData.ReplaceAll"),
        [type, &goals](SqlDatabase& db) {
            if (!db.SQLExecute(QStringLiteral("DELETE FROM goals WHERE goals_type = ?"), {type}))
                return false;
            for (const GoalsData& goal : goals)
                if (!insert(db, goal))
                    return false;
            return true;
        },
        reach, refused);
}

bool GoalsData::InsertTo(SqlDatabase* db, bool closeAfter) const
{
    // Goes through the same insert() as the list writers, so both store the same columns.
    return RecordShared::InsertInto(db, closeAfter, QStringLiteral("GoalsData.InsertTo"),
                                    [this](SqlDatabase& target) { return insert(target, *this); });
}
