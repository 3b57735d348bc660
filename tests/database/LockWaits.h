#pragma once

#include <functional>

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
    explicit LockWaits(std::function<void()> onWait);
    ~LockWaits();
    LockWaits(const LockWaits&) = delete;
    LockWaits& operator=(const LockWaits&) = delete;

    // How many times a connection has waited for a lock so far, and for how long in all, as SQLite
    // counts it (the sleeps it asked for).
    int count() const;
    int waitedMs() const;
};
