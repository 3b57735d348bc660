#include "online/ItemReader.h"

#include "online/SyncShared.h"

namespace {

bool is(const QString& name, const char* key)
{
    return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

} // namespace

QString ItemReader::FailedTypeMessage(const QString& reply) const
{
    return QStringLiteral("An internal error has occurred. Failed to get data of items. ") + GetErrorMessage(reply);
}

void ItemReader::ReadField(const QString& name, const ReplyNode& pair)
{
    // A record is taken whatever account the service names in it.
    if (is(name, "item_user_id"))
        return;
    const QString value = pair.PairValue();
    if (is(name, "item_date")) {
        m_record.NoteDate = value;
    } else if (is(name, "item_id")) {
        m_record.ID = SyncShared::IntVal(value);
    } else if (is(name, "item_value")) {
        const qint32 mark = SyncShared::IntVal(value);
        m_record.Mark = mark == -1 ? 0 : mark;
    } else if (is(name, "item_checked")) {
        m_record.HasChecked = is(value, "t");
    }
}

bool ItemReader::StoreRecord()
{
    // Only what is checked or rated is a row.
    if (!m_record.HasChecked && m_record.Mark <= 0)
        return true;
    if (!SyncShared::IsDayText(m_record.NoteDate)) {
        Log(QStringLiteral("a record whose day is not 'YYYY-MM-DD' was left out"));
        return true;
    }
    return m_record.InsertTo(m_db, false);
}
