/*
 * Fills one item definition from the pairs of a downloaded record, working on the m_record that
 * NewRecord has just reset and StoreRecord inserts afterwards. Names that match no branch are
 * ignored.
 */
#include "online/DefineReader.h"

#include "online/SyncShared.h"

QString DefineReader::FailedTypeMessage(const QString& reply) const
{
    return QStringLiteral("An internal error has occurred. Failed to get data definitions. ") +
           ShownErrorMessage(reply);
}

void DefineReader::ReadField(const QString& name, const ReplyNode& pair)
{
    // A record is taken whatever account the service names in it.
    if (Is(name, "define_user_id"))
        return;
    // Texts are taken as they come and numbers go through IntVal; the two flags are true only when
    // the value matches "t".
    const QString value = pair.PairValue();
    if (Is(name, "define_caption"))
        m_record.Caption = value;
    else if (Is(name, "define_id"))
        m_record.ID = SyncShared::IntVal(value);
    else if (Is(name, "define_displayable"))
        m_record.CanBeShowed = Is(value, "t");
    else if (Is(name, "define_rateable"))
        m_record.CanBeMarked = Is(value, "t");
    else if (Is(name, "define_type"))
        m_record.Type = SyncShared::IntVal(value);
    else if (Is(name, "define_number"))
        m_record.Number = SyncShared::IntVal(value);
}
