#pragma once

#include <QString>

class SqlDatabase;

// Checks and copies of diary files: what start-up, the backup copy, the restore and the sync
// working copy look at before they use a file, and the copies they make of one.
namespace DiaryFile {

enum class State {
    Sound,      // a diary of a version this program can open, undamaged
    Missing,    // no file there
    Empty,      // a file of no bytes: what a failed copy or a full disk leaves
    NotSqlite,  // something other than an SQLite database file
    Damaged,    // SQLite finds it damaged
    Locked,     // another program holds it and does not let go
    Unreadable, // it cannot be read (its permissions)
    ReadOnly,   // it can be read but not changed (asked for when writing)
    NotADiary,  // an SQLite file without the diary's settings
    TooNew,     // a diary of a later version of the program (4.0 or more)
};

struct Check
{
    State state = State::Missing;
    double version = 0; // the stored schema version, for Sound and TooNew
    QString detail;     // SQLite's findings or message; for Locked, the holder when known
    int code = 0;       // for Unreadable, the database's code when a reading of it failed

    bool sound() const { return state == State::Sound; }
};

// How long a check waits for another program's lock before it calls the file locked.
constexpr int LockWaitMs = 2000;

// Looks at a file without changing it: its first bytes, SQLite's quick integrity check and the
// stored version, and with `forWriting` whether it can be locked for writing and changed.
Check Inspect(const QString& file, bool forWriting);

// Starts SQLite's check of the whole file on a thread of its own, for a start-up that has other
// work to do before it needs the result. Until FinishInspection has found the file sound, every
// write to it waits for the check, and a file that fails the check takes no write.
void InspectAhead(const QString& file);
// The name of the thread that the check begun ahead runs on.
inline constexpr char kInspectAheadThread[] = "merrowin-check";
// Inspect(file, forWriting), but for a file whose check was started ahead (when writing) only the
// rest is looked at now: the check itself is FinishInspection's.
Check TakeInspection(const QString& file, bool forWriting);
// The result of the check of the whole file started ahead, waiting for it: Sound when the file
// passed it or no check was started for it.
Check FinishInspection(const QString& file);

// The schema version stored in a diary: the 'DatabaseVersion' row of the old key/value table
// MerSysSet (a version-1 file has none: 1.0), else the settings table's value (3.0 when its row
// is missing). `known` is false when the file has neither table; `readOk` false when a query
// failed (see the connection's error).
double StoredVersion(SqlDatabase& conn, bool* known, bool* readOk);

// Why a copy failed: the copy could not be written where it goes (`writing`, with the system's
// error number when one is known: ENOSPC for a full disk), or the file copied could not be read
// whole and sound.
struct CopyFailure
{
    bool writing = false;
    int code = 0;         // writing: the system's error number; reading: the database's code, if it has one
    bool damaged = false; // the source read whole, but its bytes are not a sound diary
};

// Copies a diary's bytes, read under a reader's lock, into a new private file beside `target`,
// checks the copy with SQLite's quick check (while it is written), and only once it is whole
// on the disk and sound puts it in the place of `target`. A copy for which the target's disk has
// no room is not begun. A failure leaves `target` as it was and gives false with the reason in
// `error` and what failed in `failure`. The reader's lock waits for another program's hold for
// `lockWaitMs` (-1: as long as every operation of a connection waits).
bool CopyChecked(const QString& source, const QString& target, QString* error = nullptr, CopyFailure* failure = nullptr,
                 int lockWaitMs = -1);

// Checks the file on a thread of its own, so that a copy of it made later (CopyChecked), while
// its bytes are still the same, needs no check of its own: what the program does after a write
// of the diary, while its user goes on. One such check runs at a time; nothing is reported.
void CheckAhead(const QString& file);
// The name of the thread that a check ahead runs on.
inline constexpr char kCheckAheadThread[] = "merrowin-ahead";

// A byte-for-byte private copy of the diary, taken while no connection can commit to it, and
// compared with the original afterwards. A failure gives false with the reason in `error`.
bool CopyExact(const QString& source, const QString& target, QString* error = nullptr);

// The state in the user's words, completing "The file ...": "is damaged", "is empty", ...
QString Describe(const Check& check);

} // namespace DiaryFile
