#pragma once

#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"

#include <QList>
#include <QString>

class SqlDatabase;

// One goal of a goals list (table goals: goals_content, goals_status, goals_order, goals_type)
// and the operations over a whole list. Type 1 is the short-term list, 0 the long-term list.
class GoalsData
{
public:
    QString Content;
    qint32 Order = 0;
    QString Status;
    qint32 Type = 0;

    virtual ~GoalsData() = default;

    // The place that a failed read of a list names: "GoalsData.LoadAll".
    static QString LoadAllPlace();
    // The goals of one list in ascending order (each carrying the type asked for). A list that
    // could not be read whole is a failure, told unless the reach is quiet; the reach notes
    // whether the diary could be opened.
    static SqlHelpers::ReadAnswer<QList<GoalsData>> LoadAll(qint32 type, const SqlHelpers::Reach& reach = {});
    // Deletes one list; true when the deletion was committed.
    static bool RemoveAll(qint32 type);
    // Inserts the goals as they are, in one transaction; false for an empty list or when any
    // insert fails (then nothing is written).
    static bool InsertAll(const QList<GoalsData>& goals);
    // Replaces one list by the goals in one transaction, so a failure leaves the stored list as
    // it was; true when committed. The user is shown the database's message on failure, unless
    // `refused` is given: then the caller tells it, from the failure left there; a diary that
    // cannot be opened goes as the reach says.
    static bool ReplaceAll(qint32 type, const QList<GoalsData>& goals, const SqlHelpers::Reach& reach = {},
                           SqlHelpers::Failure* refused = nullptr);

    // Inserts this goal into `db`; false when there is no database, it cannot be connected or
    // the insert fails (also shown as an assertion).
    virtual bool InsertTo(SqlDatabase* db, bool closeAfter) const;
};
