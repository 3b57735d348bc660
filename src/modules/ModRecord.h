#pragma once

#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "platform/Date.h"

#include <QString>
#include <optional>

class SqlDatabase;
namespace ModShared {
class Reports;
}

// One row of table modrecord in memory: a row of a module on a day. Its kind is told by ReferID
// and RemovedAlias: an own record (ReferID -1) holds values of its own; an alias (ReferID X,
// RemovedAlias 1) shows the values of own record X on its day; a marker (ReferID X, any other
// RemovedAlias, Order -1) records that the alias of X was removed or replaced on its day and is
// never shown. A new record is an own record of today that is not stored (ID -1).
class ModRecord
{
public:
    ModRecord();
    // A record of the given day: no clock is read.
    explicit ModRecord(const std::optional<Date>& atDate);

    std::optional<Date> AtDate; // only its day is stored
    qint32 AtModule = 0;
    qint32 ID = -1;
    qint32 Order = 0;
    qint32 ReferID = -1;
    qint32 RemovedAlias = 1;

    bool IsOwn() const { return ReferID == -1; }
    bool IsAlias() const { return ReferID != -1 && RemovedAlias == 1; }
    bool IsMarker() const { return ReferID != -1 && RemovedAlias != 1; }

    // Deletes every marker for ReferID, on any day and of any module, after the backup copy.
    void DeleteRemovedAlias(bool close);
    // Whether a row with the id ReferID is stored, or why that could not be read (nothing shown:
    // a diary that cannot be opened is the answer's failure, for the caller to tell).
    SqlHelpers::Exists IsOrginalExisted() const;
    // Whether any row of any module is stored on the day of AtDate (false without a day), or why
    // that could not be read, as above.
    SqlHelpers::Exists IsRecordsExistedForTheDay() const;
    // Reads the row of ID into the other members; false, the members unchanged, when none.
    bool Load();
    // Stores the record after the backup copy: a new record (ID -1) gets an id above minID and
    // keeps it in ID; a stored one is rewritten, or written again under its own ID when its row
    // has vanished. False when nothing was written (reported).
    bool Save(qint32 minID, bool close);

    // The same writes on a connected database inside the caller's transaction. A new record's
    // id is the one SQLite gives it, raised above minID and above every id that stale values,
    // aliases or markers still name, so that it never takes over what they point at; a record
    // written again under its own ID takes a new id instead when stale values still name it.
    // A failed write is reported to `reports` (not shown).
    bool SaveOn(SqlDatabase& db, qint32 minID, ModShared::Reports& reports);
    // Deletes the markers of `referID` on the connected database.
    static bool DeleteMarkersOn(SqlDatabase& db, qint32 referID);
    // The id that SaveOn would give a new record now (above minID and above every id that
    // values, aliases or markers name); the next new records of the same transaction take the
    // ids after it. -1 when it cannot be read.
    static qint64 NextIDOn(SqlDatabase& db, qint32 minID);
};
