#pragma once

#include <QString>

#include <functional>

struct sqlite3;

// A test that hands a lock over from one connection to another acts at the moment the program
// waits for it, never after a guessed time. While an object of this class lives, the connections
// opened in this process use a file system layer that is SQLite's own except for its sleep: a
// connection that waits for another's lock runs `onWait` (on the waiting thread) each time it
// would sleep, and then goes on at once. SQLite counts the time of a lock wait by the sleeps it
// asks for, so a wait gives up after as many turns as before, however busy the machine is.
// `onWait` may close or commit other connections; it must not use the waiting one.
class LockWaits
{
public:
    explicit LockWaits(std::function<void()> onWait = {});
    ~LockWaits();
    LockWaits(const LockWaits&) = delete;
    LockWaits& operator=(const LockWaits&) = delete;

    // How many times a connection has waited for a lock so far, and for how long in all, as SQLite
    // counts it (the sleeps it asked for).
    int count() const;
    int waitedMs() const;
    // Whether a connection waited on the event loop's thread, where the wait freezes the windows.
    bool waitedOnTheEventLoop() const;
};

// Another program's hold on a diary, as the sqlite3 tool's BEGIN EXCLUSIVE holds it: from its
// making until release() (or its end) no other connection reads or writes the file. A reader of
// the program's own that is under way as it is made (the check that runs ahead of the next backup,
// say) is waited for up to `waitMs`, as another program would wait for it; 0 takes the diary at
// once or not at all.
class HeldDiary
{
public:
    explicit HeldDiary(const QString& file, int waitMs = 5000);
    ~HeldDiary();
    HeldDiary(const HeldDiary&) = delete;
    HeldDiary& operator=(const HeldDiary&) = delete;

    bool held() const { return m_db != nullptr; }
    void release();

private:
    sqlite3* m_db = nullptr;
};
