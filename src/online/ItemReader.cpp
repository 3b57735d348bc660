/*
 * Turns the pairs of each downloaded item into m_record and decides whether it is stored, passed
 * over or a reason to refuse the reply. Stored() is shared by RecordProblem and StoreRecord, so a
 * record that would not become a row cannot refuse the reply either.
 */
#include "online/ItemReader.h"

#include "online/SyncShared.h"

QString ItemReader::FailedTypeMessage(const QString& reply) const
{
    return QStringLiteral("An internal error has occurred. Failed to get data of items. ") + ShownErrorMessage(reply);
}

void ItemReader::ReadField(const QString& name, const ReplyNode& pair)
{
    // A record is taken whatever account the service names in it.
    if (Is(name, "item_user_id"))
        return;
    const QString value = pair.PairValue();
    if (Is(name, "item_date")) {
        m_record.NoteDate = value;
    } else if (Is(name, "item_id")) {
        m_record.ID = SyncShared::IntVal(value);
    } else if (Is(name, "item_value")) {
        const qint32 mark = SyncShared::IntVal(value);
        // -1 becomes 0, no rating; other negative marks are kept, so that RecordProblem can see
        // them.
        m_record.Mark = mark == -1 ? 0 : mark;
    } else if (Is(name, "item_checked")) {
        m_record.HasChecked = Is(value, "t");
    }
}

bool ItemReader::Stored() const
{
    return m_record.HasChecked || m_record.Mark > 0;
}

QString ItemReader::RecordProblem() const
{
    // A checked item marked -5, or one marked 11, is a problem; an unchecked one marked -5 is not,
    // as it is never stored. A bad day is left to StoreRecord, which logs it and drops just that
    // record.
    if (!Stored() || !SyncShared::IsDayText(m_record.NoteDate) || (m_record.Mark >= 0 && m_record.Mark <= 10))
        return QString();
    return CannotHold(QStringLiteral("an item"), QStringLiteral("rating ") + QString::number(m_record.Mark),
                      m_record.NoteDate);
}

bool ItemReader::StoreRecord()
{
    if (!Stored())
        return true;
    if (!SyncShared::IsDayText(m_record.NoteDate)) {
        Log(QStringLiteral("a record whose day is not 'YYYY-MM-DD' was left out"));
        return true;
    }
    return m_record.InsertTo(m_db, false);
}
