/*
 * Turns the name and value pairs of one downloaded record into a day entry, checks its measures
 * and writes it to the sync database. The base reader drives the steps for each item: NewRecord
 * clears m_record, ReadField fills it pair by pair, RecordProblem judges it, and StoreRecord
 * inserts it. A measure out of range stops the whole download, while a record with an unusable day
 * is only left out.
 */
#include "online/DataReader.h"

#include "online/SyncShared.h"
#include "platform/SqlDatabase.h"

#include <QDate>

QString DataReader::FailedTypeMessage(const QString& reply) const
{
    return QStringLiteral("An internal error has occurred. Failed to get main entries. ") + ShownErrorMessage(reply);
}

void DataReader::ReadField(const QString& name, const ReplyNode& pair)
{
    // A record is taken whatever account the service names in it.
    if (Is(name, "data_user_id"))
        return;
    const QString value = pair.PairValue();
    if (Is(name, "data_date")) {
        m_record.StrDate = value;
    } else if (Is(name, "data_mood")) {
        m_record.intFelt = SyncShared::IntVal(value);
    } else if (Is(name, "data_coped")) {
        m_record.IntThingsWent = SyncShared::IntVal(value);
    } else if (Is(name, "data_sleep_quality")) {
        m_record.IntSleepQuality = SyncShared::IntVal(value);
    } else if (Is(name, "data_sleep_hours")) {
        // No hours sent is no entry; 0 hours is an entry of its own.
        m_record.IntSleepHours = value.trimmed().isEmpty() ? -1 : SyncShared::Val(value);
    } else if (Is(name, "data_exercise")) {
        m_record.IntExercise = SyncShared::IntVal(value);
    } else if (Is(name, "data_medication")) {
        // The stored value is one higher than the one sent: 0 becomes 1 and 1 becomes 2. Any other
        // number becomes 3.
        switch (SyncShared::IntVal(value)) {
        case 0:
            m_record.intmedications = 1;
            break;
        case 1:
            m_record.intmedications = 2;
            break;
        default:
            m_record.intmedications = 3;
            break;
        }
    } else if (Is(name, "data_notes")) {
        m_record.TxtNotes = value;
    } else if (Is(name, "data_demo")) {
        // The flag is turned round: "t" is stored as 0, anything else as 1.
        m_record.DemoRec = Is(value, "t") ? 0 : 1;
    }
}

QString DataReader::RecordProblem() const
{
    // The measures of such a record are not judged, so a bad one among them cannot stop a download
    // that would skip the record anyway.
    if (!SyncShared::IsDayText(m_record.StrDate))
        return QString(); // left out when it is stored
    const struct
    {
        const char* measure;
        double value;
        double low;
        double high;
        bool noneAllowed; // -1 stands for "not entered"
    } measures[] = {
        {"mood", double(m_record.intFelt), 0, 10, false},
        {"coping", double(m_record.IntThingsWent), 0, 10, false},
        {"sleep quality", double(m_record.IntSleepQuality), 0, 10, false},
        {"exercise", double(m_record.IntExercise), 0, 60, true},
        {"hours of sleep", m_record.IntSleepHours, 0, 24, true},
    };
    for (const auto& m : measures) {
        // Both bounds are allowed. Exercise of -1 passes as not entered, but a mood of -1 is
        // refused, and so are 24.5 hours of sleep.
        if ((m.value >= m.low && m.value <= m.high) || (m.noneAllowed && m.value == -1))
            continue;
        return CannotHold(QStringLiteral("a day"),
                          QLatin1String(m.measure) + QLatin1Char(' ') + QString::number(m.value, 'g', 12),
                          m_record.StrDate);
    }
    return QString();
}

bool DataReader::StoreRecord()
{
    // The diary keys its days by their 'YYYY-MM-DD' text: any other text is no day of it.
    if (!SyncShared::IsDayText(m_record.StrDate)) {
        Log(QStringLiteral("a record whose day is not 'YYYY-MM-DD' was left out"));
        // True lets the download go on with the next record; false would make readRecord fail the
        // whole reply.
        return true;
    }
    return m_record.InsertTo(m_db, false);
}
