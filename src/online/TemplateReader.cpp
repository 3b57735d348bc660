/*
 * Turns the fields of a saved search, as the service sends them, into a record with its criteria
 * and writes them to the database. The fields gather in members, so NewRecord has to come before a
 * record's first ReadField and StoreRecord after its last. The query field is split into two
 * lists, the main criteria and the linked ones for the day before or after, which the main ones
 * refer to by index.
 */
#include "online/TemplateReader.h"

#include "isolate/IsolateShared.h"
#include "online/SyncShared.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace {

// A criterion's value by its target: the text for notes, else the number, where -1 stands for
// "not applicable" (medication) or "not rated" (the item groups).
QVariant typedValue(const QString& target, const QString& text)
{
    const auto is = [&target](const char* literal) { return DownloadReader::Is(target, literal); };
    if (is("NOTES"))
        return text;
    const double number = SyncShared::Val(text);
    // The fraction is cut off first, so -1.5 counts as -1 too. "-1" becomes 2 for MED_TAKEN and 0
    // for the three item groups; for other targets it stays -1.
    if (std::trunc(number) == -1) {
        if (is("MED_TAKEN"))
            return qint32(2);
        if (is("STAYWELL") || is("SYMPTOM") || is("TRIGGER"))
            return qint32(0);
    }
    return number;
}

} // namespace

QString TemplateReader::FailedTypeMessage(const QString& reply) const
{
    return QStringLiteral("An internal error has occurred. Failed to get data from saved searches. ") +
           ShownErrorMessage(reply);
}

QString TemplateReader::NotItemMessage() const
{
    return QStringLiteral("An internal error occurs. Item node is not named 'item'.");
}

void TemplateReader::NewRecord()
{
    m_template = TemplateRecord();
    m_main.clear();
    m_linked.clear();
    m_nextLinked = 0;
}

void TemplateReader::ReadField(const QString& name, const ReplyNode& pair)
{
    // A record is taken whatever account the service names in it.
    if (Is(name, "template_user_id"))
        return;
    if (Is(name, "template_name")) {
        m_template.Name = pair.PairValue();
    } else if (Is(name, "template_date")) {
        // Seconds after 1970-01-01 00:00:00 GMT, as the local date and time of that moment
        // (with the offset in force on that date).
        const double seconds = SyncShared::Val(pair.PairValue());
        const QDateTime moment =
            QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), QTimeZone::utc()).toLocalTime();
        m_template.DateTime = Date::fromQDateTime(moment);
    } else if (Is(name, "template_relation")) {
        // Any text other than AND gives 1, as does any sort other than ASC below, so an unknown
        // word does not stop the record.
        m_template.Relation = Is(pair.PairValue(), "AND") ? 0 : 1;
    } else if (Is(name, "template_sort")) {
        m_template.Sort = Is(pair.PairValue(), "ASC") ? 0 : 1;
    } else if (Is(name, "template_order")) {
        m_template.Order = SyncShared::IntVal(pair.PairValue());
    } else if (Is(name, "template_query")) {
        readCriteria(pair.Last());
    }
}

void TemplateReader::readCriteria(const ReplyNode& entries)
{
    const qint32 n = qint32(entries.Children.size());
    // The list has its full length before the loop, so main criteria own the indices 0 to n - 1
    // and linked ones count on from n. With three main criteria, the first linked one gets 3 and
    // the next 4.
    m_main = QList<QueryData>(n);
    m_nextLinked = n;
    for (qint32 i = 0; i < n; ++i) {
        const ReplyNode& fields = entries.Children.at(i).Last();
        for (const ReplyNode& pair : fields.Children) {
            const QString name = pair.PairName();
            if (Is(name, "dayBefore") || Is(name, "dayAfter")) {
                QueryData linked;
                const ReplyNode& linkedFields = pair.Last();
                for (const ReplyNode& linkedPair : linkedFields.Children)
                    readCriterionField(linked, linkedPair.PairName(), linkedPair, i, true);
                // An empty dayBefore or dayAfter is not stored, and the main criterion's link to
                // it keeps its default.
                if (!linkedFields.HasChildren())
                    continue;
                m_linked.append(linked);
                (Is(name, "dayBefore") ? m_main[i].SubLastIdx : m_main[i].SubNextIdx) = linked.ExtraIndex;
            } else {
                readCriterionField(m_main[i], name, pair, i, false);
            }
        }
    }
}

void TemplateReader::readCriterionField(QueryData& criterion, const QString& name, const ReplyNode& pair, qint32 group,
                                        bool linked)
{
    if (Is(name, "target")) {
        criterion.Target = pair.PairValue();
        // A linked criterion shares the ID of its main one; ExtraIndex tells them apart.
        criterion.ID = group;
        criterion.IsSub = linked;
        // Copied at this moment, so the criterion carries the record's relation only if
        // template_relation was read before template_query.
        criterion.Relation = m_template.Relation;
        // The counter moves when a linked target is read, so the index that readCriteria stores as
        // the link comes from this field.
        criterion.ExtraIndex = linked ? m_nextLinked++ : group;
    } else if (Is(name, "subTarget")) {
        criterion.TargetSub = pair.PairValue();
    } else if (Is(name, "criteria")) {
        criterion.Criteria = SyncShared::IntVal(pair.PairValue());
    } else if (Is(name, "value")) {
        // The target decides the type of the value and so has to come before it in the fields.
        criterion.Value = typedValue(criterion.Target, pair.PairValue());
    }
}

// Writes the main criteria, then the linked ones, then the record, and stops at the first failure
// with its text in m_failure. Nothing written before the failure is undone here.
bool TemplateReader::StoreRecord()
{
    if (!IsolateShared::SaveQueryItems(m_main, m_template.Name, m_db, false, true)) {
        m_failure = QStringLiteral("Failed to insert record (main search item) to sync temp database.");
        return false;
    }
    if (!IsolateShared::SaveQueryItems(m_linked, m_template.Name, m_db, false, true)) {
        m_failure = QStringLiteral("Failed to insert record (sub search item) to sync temp database.");
        return false;
    }
    if (!m_template.InsertTo(m_db, false)) {
        m_failure = QStringLiteral("Failed to insert record (template) to sync temp database.");
        return false;
    }
    return true;
}
