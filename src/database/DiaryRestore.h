#pragma once

#include <QString>

// Putting another copy of the diary in place of the diary file: the backup (Restore from
// Backup) or the database of a sync download. Logic only: the main window shows the outcome
// and reloads what it shows.
namespace DiaryRestore {

// The file in the support folder that holds the diary being replaced while a restore runs.
QString TempFileName();
// The file beside the backup that keeps the diary a restore replaced, until the next restore.
QString ReplacedFileName();

enum class Outcome {
    Restored,        // the diary file holds the source's diary now
    NoSupportFolder, // the support folder cannot be used; nothing changed
    NoSource,        // there is no file to restore; nothing changed
    Locked,          // another program holds the diary file; nothing changed
    Refused,         // the source is not a sound diary this program can use; nothing changed
    Failed,          // a copy failed; nothing changed
};

struct Result
{
    Outcome outcome = Outcome::NoSource;
    QString message;     // for Refused and Failed: what to tell the user
    QString explanation; // and why
    QString replacedAt;  // for Restored: where the replaced diary was kept, when a copy of it failed
};

// Exchanges the diary file with `source` (the backup file when empty). Every copy is checked
// before anything it was taken from is removed:
//  - the source must be a sound diary (not empty, an SQLite file, undamaged, of a version this
//    program knows), and is opened on a copy as a start opens the diary, so that an older
//    format is brought up to date by the same upgrade as start-up before anything reads it;
//    the source itself is never changed by the check;
//  - the diary file is replaced in one step while no other connection holds it;
//  - the replaced diary goes to the source's path (so restoring twice gives it back) and is
//    kept as ReplacedFileName() beside the backup until the next restore.
// Holds the database object's lock throughout when it exists; shows nothing. Another program
// holding the diary is waited for up to `lockWaitMs`.
constexpr int DefaultLockWaitMs = 20 * 500;
// A restore that a full disk stopped (`folder` on it), as Exchange tells it: the full disk in plain
// words, what helps, and `detail` (what failed on the way).
Result NoRoom(const QString& folder, const QString& detail);
Result Exchange(const QString& source, int lockWaitMs = DefaultLockWaitMs);

} // namespace DiaryRestore
