#include "online/DownloadReader.h"

#include "online/SyncShared.h"
#include "platform/SqlDatabase.h"
#include "support/KestrinAssert.h"

DownloadReader::DownloadReader(SqlDatabase* syncDB, ReaderHooks hooks) : m_db(syncDB), m_hooks(std::move(hooks)) {}

QString DownloadReader::GetErrorMessage(const QString& reply)
{
    static const QString open = QStringLiteral("<error_msg>");
    static const QString close = QStringLiteral("</error_msg>");
    const qsizetype start = reply.indexOf(open);
    if (start < 0)
        return QString();
    QString part = reply.mid(start + open.size());
    const qsizetype next = part.indexOf(open);
    if (next >= 0)
        part.truncate(next);
    const qsizetype end = part.indexOf(close);
    if (end >= 0)
        part.truncate(end);
    return part;
}

QString DownloadReader::WrongFunctionMessage(const QString&) const
{
    return QStringLiteral("An internal error has occurred. Function name is incorrect.");
}

QString DownloadReader::NotItemMessage() const
{
    return QStringLiteral("An internal error has occurred. Item node is not named 'item'.");
}

QString DownloadReader::StoreFailure() const
{
    return QStringLiteral("Failed to insert record to sync temp database.");
}

bool DownloadReader::StopRequested() const
{
    return HeedsStop() && m_hooks.stopRequested && m_hooks.stopRequested();
}

DownloadReader::Step DownloadReader::Refuse(const QString& message)
{
    SyncShared::ShowMessage(message);
    return Step::Fail;
}

void DownloadReader::Log(const QString& what) const
{
    KestrinAssert::OutputLog(
        false, LogLocation(), QString(),
        QStringLiteral("%1: %2 (a reply of %3 characters)").arg(FunctionName(), what).arg(m_reply.size()), false);
}

bool DownloadReader::failed()
{
    if (m_db)
        m_db->Close(); // undoes the rows of this reply
    return false;
}

bool DownloadReader::Read(const QString& reply)
{
    m_reply = reply;
    m_stopped = false;
    const auto same = [](const QString& text, const QString& expected) {
        return text.compare(expected, Qt::CaseInsensitive) == 0;
    };
    if (reply.isEmpty()) {
        SyncShared::ShowMessage(QStringLiteral("Failed to parse data returned by the server."));
        Log(QStringLiteral("an empty reply"));
        return false;
    }
    const std::optional<ReplyNode> root = ReplyNode::Parse(reply);
    if (!root) {
        SyncShared::ShowMessage(QStringLiteral("Failed to parse data returned by the server."));
        Log(QStringLiteral("the reply is no well-formed XML document"));
        return false;
    }
    if (!root->HasChildren()) {
        SyncShared::ShowMessage(QStringLiteral("Failed to parse data returned by the server (no node found)."));
        return false;
    }
    if (m_db)
        m_db->HoldCommits();
    bool sawFunction = false;
    bool sawType = false;
    try {
        for (const ReplyNode& child : root->Children) {
            if (StopRequested()) {
                m_stopped = true;
                failed();
                return true;
            }
            Step step = Step::Go;
            if (child.Is("function")) {
                sawFunction = true;
                if (!same(child.Text(), FunctionName()))
                    step = Refuse(WrongFunctionMessage(reply));
            } else if (child.Is("type")) {
                sawType = true;
                if (!same(child.Text(), QStringLiteral("S")))
                    step = Refuse(FailedTypeMessage(reply));
            } else if (child.Is("data")) {
                step = ReadData(child);
            }
            if (step == Step::Stop) {
                m_stopped = true;
                failed();
                return true;
            }
            if (step == Step::Fail)
                return failed();
        }
    } catch (const ReplyFault& fault) {
        SyncShared::ShowMessage(QStringLiteral("Failed to parse data returned by the server."));
        Log(QString::fromLatin1(fault.what()));
        return failed();
    }
    // A reply that does not say which call it answers, or that the call succeeded, is refused.
    if (!sawFunction) {
        Refuse(WrongFunctionMessage(reply));
        return failed();
    }
    if (!sawType) {
        Refuse(FailedTypeMessage(reply));
        return failed();
    }
    if (!Finish())
        return failed();
    return true;
}

DownloadReader::Child DownloadReader::ChildOfData(const ReplyNode& child) const
{
    return child.Is("item") ? Child::Record : Child::Refuse;
}

QString DownloadReader::RefusalOf(const ReplyNode&) const
{
    return NotItemMessage();
}

DownloadReader::Step DownloadReader::ReadData(const ReplyNode& data)
{
    const qint32 total = qint32(data.Children.size());
    qint32 count = 0;
    for (const ReplyNode& child : data.Children) {
        if (StopRequested())
            return Step::Stop;
        switch (ChildOfData(child)) {
        case Child::Skip:
            continue;
        case Child::Refuse:
            return Refuse(RefusalOf(child));
        case Child::Record:
            break;
        }
        const Step step = readRecord(child, count, total);
        if (step != Step::Go)
            return step;
    }
    return Step::Go;
}

DownloadReader::Step DownloadReader::ReadPairs(const ReplyNode& data)
{
    for (const ReplyNode& pair : data.Children) {
        if (StopRequested())
            return Step::Stop;
        if (!pair.HasChildren() || !pair.First().HasChildren())
            continue;
        ReadField(pair.PairName(), pair);
    }
    return Step::Go;
}

DownloadReader::Step DownloadReader::readRecord(const ReplyNode& item, qint32& count, qint32 total)
{
    bool made = false;
    for (const ReplyNode& child : item.Children) {
        if (StopRequested())
            return Step::Stop;
        if (!child.Is("value") || !child.HasChildren())
            continue;
        NewRecord();
        made = true;
        for (const ReplyNode& pair : child.Children)
            ReadField(pair.PairName(), pair);
    }
    if (!made)
        return Step::Go;
    ++count;
    if (ReportsRecords() && m_hooks.progress)
        m_hooks.progress(count, total);
    if (!StoreRecord()) {
        Log(StoreFailure());
        return Refuse(StoreFailure());
    }
    if (ReportsRecords() && m_hooks.yield)
        m_hooks.yield();
    return Step::Go;
}

bool DownloadReader::Finish()
{
    if (!m_db)
        return true;
    if (m_db->IsConnected() && !m_db->ReleaseCommits()) {
        Log(QStringLiteral("the rows could not be committed: ") + m_db->ErrorMessage());
        SyncShared::ShowMessage(StoreFailure());
        return false;
    }
    m_db->Close();
    return true;
}
