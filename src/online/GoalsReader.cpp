/*
 * Supplies the goal-specific parts of a download: which children of "data" count as goals, how
 * their pairs fill m_record, and what a refused reply shows. NewRecord blanks m_record, ReadField
 * fills it pair by pair and StoreRecord inserts it, so no value carries over from one goal to the
 * next.
 */
#include "online/GoalsReader.h"

#include "online/SyncShared.h"

QString GoalsReader::WrongFunctionMessage(const QString& reply) const
{
    return QStringLiteral("An internal error has occurred. Function name is incorrect. ") + ShownErrorMessage(reply);
}

QString GoalsReader::FailedTypeMessage(const QString&) const
{
    return QStringLiteral("An internal error has occurred. Failed to get goals data.");
}

DownloadReader::Child GoalsReader::ChildOfData(const ReplyNode& child) const
{
    // Tested before the name, so an empty child, or one whose first child is empty, is passed over
    // instead of refusing the reply.
    if (!child.HasChildren() || !child.First().HasChildren())
        return Child::Skip;
    return child.First().Is("key") ? Child::Record : Child::Refuse;
}

QString GoalsReader::RefusalOf(const ReplyNode&) const
{
    return QStringLiteral("An internal error has occurred. Key node is not named 'key'.");
}

void GoalsReader::ReadField(const QString& name, const ReplyNode& pair)
{
    // A record is taken whatever account the service names in it.
    if (Is(name, "goals_user_id"))
        return;
    const QString value = pair.PairValue();
    if (Is(name, "goals_content"))
        m_record.Content = value;
    else if (Is(name, "goals_status"))
        m_record.Status = value;
    else if (Is(name, "goals_order"))
        m_record.Order = SyncShared::IntVal(value);
    else if (Is(name, "goals_type"))
        m_record.Type = SyncShared::IntVal(value);
}
