#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Reads of the diary that fail as reads that the diary refuses. While an object of this class
// lives, the connections opened in this process meanwhile have SQLite ask, as it prepares each
// statement, for what the statement does; the object answers in one of two forms.
//
// By column: the statement that reads `column` of `table` after `skip` statements that read it
// fails as it is prepared ("access to modfield.mfield_title is prohibited"), or, given `onRead`,
// runs that function first (to have another program take the diary, say) and goes on; every later
// statement reads as before.
//
// By count: every read is counted, and the reads numbered `first` to `last` (from 1) fail as they
// are prepared ("not authorized"), or, given `onRead`, the read numbered `first` runs it and goes
// on; `afterRead`, when given, runs as that read's statement ends (its last step has run, or
// waited and failed, or it was reset or finalized), or, should it never run (it failed as it was
// prepared, reading the tables' list), as the next statement begins to be prepared: so that another
// program can hold the diary for that one read. A statement of another thread that comes while the
// read is still on its way lets it go too soon: given `readMet`, one of another thread runs
// `afterRead` only once `readMet` says that the read has met what `onRead` did (it waited for the
// hold, say). A read is one statement that reads the diary: one whose first
// step, as SQLite asks for them, is a SELECT (a query, a table list from sqlite_master, the check
// that a connection makes as it opens) or a PRAGMA that reads (one without a value, or one that
// lists or checks, such as table_info or quick_check). A write that reads on its way (an UPDATE's
// WHERE, an INSERT of a SELECT) is no read: the statement's first step is its write. A statement
// counts once however many columns and subqueries it reads: each statement's steps are asked for
// before it first runs, which ends them (a statement refused here ends them too). One that SQLite
// prepares again as it runs, because another connection changed the diary's tables meanwhile,
// counts again; one that fails to prepare for a cause of its own (a table that is not there) never
// runs, so the next statement on its connection counts with it. The check of the diary that runs
// ahead of the next backup, beside the user's work, is not counted.
class ReadFault
{
public:
    struct Count
    {
        int first = 0; // 0: none is refused, the reads are only counted
        int last = 0;  // 0: only `first`
        // -1: the reads of every thread are numbered as they come. Otherwise the reads of the
        // start's check of the diary begun ahead (DiaryFile::InspectAhead), which come beside the
        // start's own at no fixed point among them, are numbered first, from 1 in their order, and
        // the others from `ahead` + 1: give as many as that check read in a run that only counted
        // (aheadReads), or 0 in such a run.
        int ahead = -1;
    };

    ReadFault(const QString& table, const QString& column, int skip = 0, std::function<void()> onRead = {});
    explicit ReadFault(Count reads, std::function<void()> onRead = {}, std::function<void()> afterRead = {},
                       std::function<bool()> readMet = {});
    ~ReadFault();
    ReadFault(const ReadFault&) = delete;
    ReadFault& operator=(const ReadFault&) = delete;

    // Whether the statement came (by count: the first of the refused reads).
    bool happened() const;
    // By count: whether the first refused read came while its connection was reading already (a
    // statement of its own under way, such as one whose table function reads, or a transaction
    // that has read or written): it holds the diary's lock, so no other program can take the diary
    // for that read. A transaction begun that has not yet read holds no lock: its first read is
    // not within another.
    bool withinAnother() const;
    // By count: how many reads came so far, and the text of each read that ran, in the order of
    // their numbers ("" for one that was refused, or that never ran).
    int reads() const;
    QStringList statements() const;
    // By count, with `ahead` given: how many reads the check begun ahead made so far.
    int aheadReads() const;
};
