#pragma once

#include "online/ReplyNode.h"

#include <QString>
#include <functional>

class QXmlStreamReader;
class SqlDatabase;

// What a reply reader asks of the wizard that runs it.
struct ReaderHooks
{
    std::function<bool()> stopRequested;                     // the wizard is closing (ForceClose)
    std::function<void()> yield;                             // one pass over the pending events
    std::function<void(qint32 done, qint32 total)> progress; // records stored so far of the reply's
};

// The reader of one download reply: checks it and stores its records into the sync working copy.
// The common steps: the reply must be an XML document whose "function" names the reader's call
// and whose "type" is "S" (both required); "data" holds one "item" per record, whose "value"
// holds the record's field pairs. Any failure shows its message and answers false; the rows of
// the reply go into the working copy as one transaction, committed only when the whole reply
// was read. A close request (stopRequested) ends the reading with true and stores nothing.
class DownloadReader
{
public:
    DownloadReader(SqlDatabase* syncDB, ReaderHooks hooks);
    virtual ~DownloadReader() = default;
    DownloadReader(const DownloadReader&) = delete;
    DownloadReader& operator=(const DownloadReader&) = delete;

    bool Read(const QString& reply);
    // Reading ended at a close request.
    bool Stopped() const { return m_stopped; }

    // The service's error text of a raw reply: what stands between the first "<error_msg>" and
    // the next "</error_msg>" (or the next "<error_msg>", or the end), unchanged; "" when the
    // reply holds no "<error_msg>".
    static QString GetErrorMessage(const QString& reply);
    // That text as a message shows it (SyncShared::ServiceText), a cut logged at `location`; this
    // reader's own location when none is given.
    static QString ShownErrorMessage(const QString& reply, const QString& location);
    QString ShownErrorMessage(const QString& reply) const;

    // Whether a name, key or text is `literal`, letter case not counting.
    static bool Is(const QString& text, const char* literal)
    {
        return text.compare(QLatin1String(literal), Qt::CaseInsensitive) == 0;
    }

protected:
    enum class Step { Go, Stop, Fail };

    virtual QString FunctionName() const = 0;
    virtual QString LogLocation() const = 0;
    virtual QString WrongFunctionMessage(const QString& reply) const;
    virtual QString FailedTypeMessage(const QString& reply) const = 0;
    virtual QString NotItemMessage() const;

    // The content of "data"; by default one record per "item" (ChildOfData decides each child).
    virtual Step ReadData(const ReplyNode& data);
    enum class Child { Record, Skip, Refuse };
    virtual Child ChildOfData(const ReplyNode& child) const;
    // What a refused child of "data" shows.
    virtual QString RefusalOf(const ReplyNode& child) const;
    // One record: made anew for a "value" with child nodes, then given its field pairs.
    virtual void NewRecord() {}
    virtual void ReadField(const QString& /*name*/, const ReplyNode& /*pair*/) {}
    // What makes the record one that the diary cannot hold, in the user's words; empty when
    // nothing does. Such a record refuses the whole reply.
    virtual QString RecordProblem() const { return QString(); }
    // The words of such a problem: `what` (as "a day") was sent with `value` on `day`.
    static QString CannotHold(const QString& what, const QString& value, const QString& day);
    // Stores the record; false (with StoreFailure()) when it cannot be stored.
    virtual bool StoreRecord() { return true; }
    virtual QString StoreFailure() const;
    // Whether the reader reports progress and lets the event loop run after each record.
    virtual bool ReportsRecords() const { return true; }
    // After a reply read without failure: commits the rows (or saves what was gathered).
    virtual bool Finish();
    // Whether a close request ends the reading (the settings are read to their end).
    virtual bool HeedsStop() const { return true; }
    // Whether "data" is read record by record as the reply is read (the one-record replies
    // read it whole, through ReadData).
    virtual bool StreamsRecords() const { return true; }

    // The content of a "data" that holds one record's field pairs directly: each child with a
    // named first child goes to ReadField; the others are passed over.
    Step ReadPairs(const ReplyNode& data);

    bool StopRequested() const;
    // Shows the message; the reply is refused.
    Step Refuse(const QString& message);
    // Writes the reader's log entry: the call, what went wrong and the reply's length, never the reply.
    void Log(const QString& what) const;

    SqlDatabase* m_db = nullptr;
    ReaderHooks m_hooks;
    QString m_reply;

private:
    Step readRecord(const ReplyNode& item, qint32& count, qint32 total);
    Step recordsOf(const ReplyNode& child, qint32& count, qint32 total);
    // The records of the `index`-th "data" as the reader goes through it.
    Step streamData(QXmlStreamReader& xml, int index);
    // The number of child nodes of the `index`-th "data" of the reply: the total of the progress.
    qint32 childrenOfData(int index) const;
    bool failed();

    bool m_stopped = false;
};
