#pragma once

#include <QObject>

class QEventLoop;

// The end of a run with nobody there to answer: a signal (a logout, a shutdown, kill) or the end
// of the desktop session asked the program to end. From its beginning to the end of the run no
// dialog is shown (the dialog service tells the system log which one it was and takes the answer
// that lets the run end), and every nested wait (a fetch, a wait for a reply or for work on
// another thread) ends at once, so that the program ends while it still may.
namespace UnattendedEnd {

// True from begin() on, on every thread.
bool active();
// True once the end was asked for: from the signal itself (its handler arms the last resort), before
// the event loop has heard of it, or from begin(). Work that holds the event loop's thread asks
// this to give up before the event loop can begin the end.
bool asked();

// Begins the unattended end: ends the nested waits and the dialogs that are open now. Called on
// the event loop's thread; a second call does nothing.
void begin();

// Ends it again, for a test that goes on with the same program afterwards.
void reset();

// Has `loop` quit at the beginning of the unattended end. False when it has begun already: the
// loop is not to be run.
bool endsLoop(QEventLoop& loop);

// The last resort, for when the event loop cannot end the run (its thread waits where no loop
// turns, or a handler never returns): `ms` after the end was armed the process ends, whatever
// still runs, with a line in the system log and exit status 1. Made once, before any signal
// handler can arm it; a second call does nothing.
void prepareLastResort(int ms);
// Starts the last resort's count (begin() does too), and asked() is true from then on. Safe in a
// signal handler: it only sets a flag and posts a semaphore; nothing happens until
// prepareLastResort() has made its thread.
void armLastResort();

// Tells of the beginning: began() is emitted on the thread that calls begin().
class Notice : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void began();
};

Notice* notice();

} // namespace UnattendedEnd
