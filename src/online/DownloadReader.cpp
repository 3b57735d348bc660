/*
 * Reads a service reply as an XML stream and hands its records to a derived reader, which fills
 * and stores them one at a time. Read walks the children of the document element, checks
 * "function" and "type", and sends each "data" through streamData or ReadData; both pass its
 * children to recordsOf and readRecord. Commits are held from the first record on, so the rows
 * stay provisional until Finish releases them. A refusal, a fault or a stop closes the database
 * instead, which drops the rows of the reply. Progress, yielding and stopping come from the
 * caller's hooks.
 */
#include "online/DownloadReader.h"

#include "online/SyncShared.h"
#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"
#include "support/KestrinAssert.h"

#include <QXmlStreamReader>

DownloadReader::DownloadReader(SqlDatabase* syncDB, ReaderHooks hooks) : m_db(syncDB), m_hooks(std::move(hooks)) {}

// Searches the plain text instead of parsing it, so it also works on a reply that is not valid
// XML. The message runs from the first opening tag to the next opening or closing tag, whichever
// comes first, or to the end of the reply when neither follows. "<error_msg>No<error_msg>x" gives
// "No".
QString DownloadReader::GetErrorMessage(const QString& reply)
{
    static const QString open = QStringLiteral("<error_msg>");
    static const QString close = QStringLiteral("</error_msg>");
    const qsizetype start = reply.indexOf(open);
    if (start < 0)
        return QString();
    QStringView part = QStringView(reply).sliced(start + open.size());
    const qsizetype next = part.indexOf(open);
    if (next >= 0)
        part.truncate(next);
    const qsizetype end = part.indexOf(close);
    if (end >= 0)
        part.truncate(end);
    return part.toString();
}

QString DownloadReader::ShownErrorMessage(const QString& reply, const QString& location)
{
    return SyncShared::ServiceText(GetErrorMessage(reply), location);
}

QString DownloadReader::ShownErrorMessage(const QString& reply) const
{
    return ShownErrorMessage(reply, LogLocation());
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

// Needs both a reader that heeds stops and a hook that is set; an empty hook counts as no request.
bool DownloadReader::StopRequested() const
{
    return HeedsStop() && m_hooks.stopRequested && m_hooks.stopRequested();
}

// Only shows the message and reports the failure. Closing the database is left to Read, which
// calls failed() for each Step::Fail.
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

// Returns false so that Read can close and report failure in one statement; on a stop Read ignores
// the result and returns true.
bool DownloadReader::failed()
{
    if (m_db)
        m_db->Close(); // undoes the rows of this reply
    return false;
}

// Returns false when the reply failed, after a message has been shown. True means either that all
// was read and committed or that the user's stop was heeded; m_stopped tells the two apart, and
// after a stop no rows are kept.
bool DownloadReader::Read(const QString& reply)
{
    // Kept for the whole run: Log reports its length and childrenOfData scans it.
    m_reply = reply;
    m_stopped = false;
    const auto unreadable = [this](const QString& why) {
        SyncShared::ShowMessage(QStringLiteral("Failed to parse data returned by the server."));
        Log(why);
        return failed();
    };
    if (reply.isEmpty())
        return unreadable(QStringLiteral("an empty reply"));

    // The reply is read as it goes: a record is stored as soon as it has been read, and the
    // event loop gets its turns while a long reply is read.
    QXmlStreamReader xml(reply);
    // Moves past the XML declaration, comments and the like to the document element.
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
    }
    if (!xml.isStartElement())
        return unreadable(QStringLiteral("the reply is no XML document"));
    // From here every way out must go through Finish or failed(), or the held rows would be
    // neither committed nor dropped.
    if (m_db)
        m_db->HoldCommits();
    bool hasChildren = false;
    bool sawFunction = false;
    bool sawType = false;
    int dataIndex = 0;
    try {
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement)
                break; // the document element's end: its children are read whole
            // Bare text counts as content too, so a reply holding only text is refused for its
            // missing function and not as one without nodes.
            if (token == QXmlStreamReader::Characters)
                hasChildren = true;
            if (token != QXmlStreamReader::StartElement)
                continue;
            hasChildren = true;
            if (StopRequested()) {
                m_stopped = true;
                failed();
                return true;
            }
            Step step = Step::Go;
            // The document element is one level; its children hold the rest.
            if (xml.name().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
                if (StreamsRecords()) {
                    step = streamData(xml, dataIndex);
                } else {
                    const ReplyNode data = ReplyNode::ReadElement(xml, ReplyNode::MaxDepth - 1);
                    // Leaves the element loop without a message; the hasError check after the try
                    // block reports the broken XML.
                    if (xml.hasError())
                        break;
                    step = ReadData(data);
                }
                ++dataIndex;
            } else {
                const ReplyNode child = ReplyNode::ReadElement(xml, ReplyNode::MaxDepth - 1);
                if (xml.hasError())
                    break;
                if (child.Is("function")) {
                    sawFunction = true;
                    // The checks run in the order the elements arrive, so "data" may already have
                    // stored rows when a wrong function or type turns up. The failed() that
                    // follows undoes them.
                    if (child.Text().compare(FunctionName(), Qt::CaseInsensitive) != 0)
                        step = Refuse(WrongFunctionMessage(reply));
                } else if (child.Is("type")) {
                    sawType = true;
                    if (!Is(child.Text(), "S"))
                        step = Refuse(FailedTypeMessage(reply));
                }
            }
            if (step == Step::Stop) {
                m_stopped = true;
                failed();
                return true;
            }
            if (step == Step::Fail)
                return failed();
        }
        // The rest of the document, for what is wrong with it.
        while (!xml.atEnd())
            xml.readNext();
    } catch (const ReplyFault& fault) {
        // A fault raised while the XML itself is broken falls through to the check below, so that
        // the user sees one message and the log names the malformed document.
        if (!xml.hasError()) {
            SyncShared::ShowMessage(QStringLiteral("Failed to parse data returned by the server."));
            Log(QString::fromLatin1(fault.what()));
            return failed();
        }
    }
    if (xml.hasError())
        return unreadable(QStringLiteral("the reply is no well-formed XML document"));
    if (!hasChildren) {
        SyncShared::ShowMessage(QStringLiteral("Failed to parse data returned by the server (no node found)."));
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
    // Reached only when the document was well formed to its end and named its function and type,
    // so nothing is committed before the whole reply has been checked.
    if (!Finish())
        return failed();
    return true;
}

// Walks the text once, keeping the depth of open elements: the document element is 1 and its
// children are 2. In "<r><data><item/>x</data></r>" the item counts one and the text "x" another,
// so the result is 2. When the "data" is missing or empty the result is 0.
qint32 DownloadReader::childrenOfData(int index) const
{
    // A quick look at the tags alone (the count only scales the progress display): the child
    // elements and runs of text of the `index`-th "data" under the document element.
    const QString& text = m_reply;
    const qsizetype n = text.size();
    const auto at = [&](qsizetype i, const char* what) {
        return QStringView(text).sliced(i).startsWith(QLatin1String(what));
    };
    const auto skipPast = [&](qsizetype from, const char* end) {
        const qsizetype found = text.indexOf(QLatin1String(end), from);
        // A construct that is never closed skips to the end of the text, which ends the scan.
        return found < 0 ? n : found + qsizetype(qstrlen(end));
    };
    int depth = 0;
    int dataDepth = -1;
    int seen = -1;
    qint32 count = 0;
    bool inText = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c != u'<') {
            // A run of text counts once, at its first character that is not a space. inText stays
            // set until the next tag, so a comment in the middle does not split the run.
            if (dataDepth >= 0 && depth == dataDepth && !inText && !c.isSpace()) {
                ++count;
                inText = true;
            }
            ++i;
            continue;
        }
        if (at(i, "<!--")) {
            i = skipPast(i, "-->");
            continue;
        }
        // CDATA is text as well and joins a run already begun; its content is skipped so that a
        // "<" inside is not taken for a tag.
        if (at(i, "<![CDATA[")) {
            if (dataDepth >= 0 && depth == dataDepth && !inText) {
                ++count;
                inText = true;
            }
            i = skipPast(i, "]]>");
            continue;
        }
        if (at(i, "<?") || at(i, "<!")) {
            i = skipPast(i, ">");
            continue;
        }
        qsizetype end = i + 1;
        QChar quote;
        // Looks for the ">" that closes the tag, passing over any inside a quoted attribute value,
        // as in a="x>y".
        for (; end < n; ++end) {
            const QChar t = text.at(end);
            if (!quote.isNull()) {
                if (t == quote)
                    quote = QChar();
            } else if (t == u'"' || t == u'\'') {
                quote = t;
            } else if (t == u'>') {
                break;
            }
        }
        inText = false;
        if (i + 1 < n && text.at(i + 1) == u'/') {
            // A closing tag at this depth is that of the chosen "data" itself, so the count is
            // complete.
            if (dataDepth >= 0 && depth == dataDepth)
                return count;
            --depth;
        } else {
            ++depth;
            const bool empty = text.at(end - 1) == u'/';
            if (dataDepth < 0 && depth == 2) {
                qsizetype nameEnd = i + 1;
                while (nameEnd < end && !text.at(nameEnd).isSpace() && text.at(nameEnd) != u'/')
                    ++nameEnd;
                // seen goes up only when the name matches, because the comparison comes first. It
                // starts at -1, so the first "data" has index 0, in step with dataIndex in Read.
                if (QStringView(text).mid(i + 1, nameEnd - i - 1).compare(QLatin1String("data"), Qt::CaseInsensitive) ==
                        0 &&
                    ++seen == index) {
                    if (empty)
                        return 0;
                    dataDepth = depth;
                }
            } else if (dataDepth >= 0 && depth == dataDepth + 1) {
                // Only direct children count; elements nested inside an item lie deeper and are
                // passed over.
                ++count;
            }
            // An empty element such as "<item/>" has no closing tag to bring the depth down again.
            if (empty)
                --depth;
        }
        i = end + 1;
    }
    return count;
}

// Starts just after the opening tag of "data" and consumes everything up to its closing tag, so
// Read can go on with the next sibling. Only one child is held in memory at a time.
DownloadReader::Step DownloadReader::streamData(QXmlStreamReader& xml, int index)
{
    // The extra scan of the reply is made only when a progress display will use the total.
    const qint32 total = ReportsRecords() ? childrenOfData(index) : 0;
    qint32 count = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement)
            return Step::Go;
        ReplyNode child;
        if (token == QXmlStreamReader::StartElement) {
            if (StopRequested())
                return Step::Stop;
            // Two levels are already in use, the document element and "data", so a child may nest
            // that much less.
            child = ReplyNode::ReadElement(xml, ReplyNode::MaxDepth - 2);
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) {
            // Stray text is handed on as a node of its own, so that ChildOfData decides whether it
            // is skipped or refused.
            child.IsText = true;
            child.Value = xml.text().toString();
        } else {
            continue;
        }
        // Keeps a child that was cut short from being stored as a record; Read catches the fault
        // and reports the malformed XML.
        if (xml.hasError())
            throw ReplyFault("the reply is cut short");
        const Step step = recordsOf(child, count, total);
        if (step != Step::Go)
            return step;
    }
    return Step::Go;
}

// Lets the derived reader sort each child first: skipped ones neither count nor stop the reading,
// refused ones end it with a message, and the rest are read as records.
DownloadReader::Step DownloadReader::recordsOf(const ReplyNode& child, qint32& count, qint32 total)
{
    switch (ChildOfData(child)) {
    case Child::Skip:
        return Step::Go;
    case Child::Refuse:
        return Refuse(RefusalOf(child));
    case Child::Record:
        break;
    }
    return readRecord(child, count, total);
}

DownloadReader::Child DownloadReader::ChildOfData(const ReplyNode& child) const
{
    // Unless a derived reader decides otherwise, anything but an "item" ends the download, text
    // included.
    return child.Is("item") ? Child::Record : Child::Refuse;
}

QString DownloadReader::RefusalOf(const ReplyNode&) const
{
    return NotItemMessage();
}

// Handles a "data" that is already in memory as a whole, so the total is simply the number of its
// children; otherwise it takes the same path as streamData.
DownloadReader::Step DownloadReader::ReadData(const ReplyNode& data)
{
    const qint32 total = qint32(data.Children.size());
    qint32 count = 0;
    for (const ReplyNode& child : data.Children) {
        if (StopRequested())
            return Step::Stop;
        const Step step = recordsOf(child, count, total);
        if (step != Step::Go)
            return step;
    }
    return Step::Go;
}

// For a "data" whose children are the pairs themselves, with no items around them. No record is
// begun or stored here; ReadField receives each pair directly.
DownloadReader::Step DownloadReader::ReadPairs(const ReplyNode& data)
{
    for (const ReplyNode& pair : data.Children) {
        if (StopRequested())
            return Step::Stop;
        // A pair with no children, or whose first child is empty, is passed over before its name
        // is asked for.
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
        // Each filled "value" starts the record afresh, so if an item holds several, only the last
        // one is stored.
        NewRecord();
        made = true;
        for (const ReplyNode& pair : child.Children)
            ReadField(pair.PairName(), pair);
    }
    // An item without a filled "value" is no error: it is neither counted nor stored.
    if (!made)
        return Step::Go;
    // Judged before the insert, so that a record the diary cannot hold ends the download without
    // being written.
    if (const QString problem = RecordProblem(); !problem.isEmpty()) {
        Log(problem);
        return Refuse(problem);
    }
    ++count;
    // Reported before the record is stored, so the count includes the one in hand.
    if (ReportsRecords() && m_hooks.progress)
        m_hooks.progress(count, total);
    // Comparing the number of boxes before and after shows whether the writer has spoken: 4 before
    // and 5 after means that it has, and the general message is left out.
    const quint64 boxes = Dialogs::boxesAskedHere();
    if (!StoreRecord()) {
        Log(StoreFailure());
        // A writer that has told why it could not store the record needs no second box.
        if (Dialogs::boxesAskedHere() != boxes)
            return Step::Fail;
        return Refuse(StoreFailure());
    }
    // The event loop gets its turn only between records, when the current one is already stored.
    if (ReportsRecords() && m_hooks.yield)
        m_hooks.yield();
    return Step::Go;
}

// Builds the text a derived reader returns from RecordProblem; a mood of 11, for example, reads "a
// day that the diary cannot hold (mood 11 on" and then the day. The three texts are put in by a
// single arg call, so a "%1" within the value sent is not replaced in turn.
QString DownloadReader::CannotHold(const QString& what, const QString& value, const QString& day)
{
    return QStringLiteral("The server sent %1 that the diary cannot hold (%2 on %3). The download was stopped and "
                          "your diary was left as it was.")
        .arg(what, value, day);
}

// Turns the held rows into committed ones and closes the database. A reader without a database has
// nothing to commit and succeeds at once.
bool DownloadReader::Finish()
{
    if (!m_db)
        return true;
    if (m_db->IsConnected() && !m_db->ReleaseCommits()) {
        // The error text is fetched while the database is still open; on false, Read closes it
        // through failed().
        Log(QStringLiteral("the rows could not be committed: ") + m_db->ErrorMessage());
        SyncShared::ShowMessage(StoreFailure());
        return false;
    }
    m_db->Close();
    return true;
}
