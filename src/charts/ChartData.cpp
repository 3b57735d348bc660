#include "charts/ChartData.h"
#include "charts/ChartsShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/SqlHelpers.h"
#include "support/GlobalFunctions.h"
#include "support/StoredDay.h"

#include <QMutexLocker>

namespace {

// Every recorded day of the range, one row each, with its items joined into the column Items:
// "type value caption" per item (the caption in hexadecimal UTF-8, so that no caption can look
// like a separator), joined by commas. An item whose definition is gone has no type and is left
// out. The day is compared as text on both sides, which lets SQLite look the items up through an
// index of its own instead of scanning RecordItem once per day.
const QString kRangeQuery = QStringLiteral(
    "SELECT m.DatMerrowin, m.intFelt, m.IntThingsWent, m.IntSleepQuality, m.IntSleepHours, m.IntExercise, "
    "m.intmedications, m.TxtNotes, group_concat(CAST(d.Type AS INTEGER) || ' ' || CAST(ifnull(r.ItemValue, 0) AS "
    "INTEGER) || ' ' || hex(ifnull(d.Caption, '')), ',') AS Items "
    "FROM Merdate AS m LEFT JOIN RecordItem AS r ON r.NoteDate = CAST(m.DatMerrowin AS TEXT) "
    "LEFT JOIN RecordItemDefine AS d ON d.ID = r.ItemID "
    "WHERE m.DatMerrowin BETWEEN ? AND ? GROUP BY m.DatMerrowin ORDER BY m.DatMerrowin");

// The days of the range as kRangeQuery gives them, with their core values only.
const QString kValuesQuery = QStringLiteral(
    "SELECT m.DatMerrowin, m.intFelt, m.IntThingsWent, m.IntSleepQuality, m.IntSleepHours, m.IntExercise, "
    "m.intmedications, NULL AS TxtNotes, NULL AS Items FROM Merdate AS m "
    "WHERE m.DatMerrowin BETWEEN ? AND ? GROUP BY m.DatMerrowin ORDER BY m.DatMerrowin");

// A value text that is emptied when its number is below 0 (not entered).
QString enteredValue(const SqlField& field)
{
    return field.DoubleValue() < 0 ? QString() : field.StringValue();
}

} // namespace

QString ChartData::itemLines(const QList<Item>& items)
{
    QString lines;
    for (const Item& item : items) {
        lines += EscapeHtml(item.caption);
        if (item.value != 0)
            lines += QStringLiteral(" (") + QString::number(item.value) + QLatin1Char(')');
        lines += QStringLiteral("<br>");
    }
    return lines;
}

ChartData::ChartData()
{
    InitSelf();
}

void ChartData::InitSelf()
{
    Coped.clear();
    Exercise.clear();
    Mood.clear();
    ShortDate.clear();
    SleepHours.clear();
    SleepQuality.clear();
    Strategies.clear();
    Symptoms.clear();
    Triggers.clear();
    MedicationTaken = false;
    NotesWritten = false;
    m_strategies.clear();
    m_triggers.clear();
    m_symptoms.clear();
}

QString ChartData::EscapeHtml(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString ChartData::NotesHtml(const QString& notes)
{
    // Each line end (CR, LF or the pair) becomes one "<br>".
    const QString escaped = EscapeHtml(notes);
    QString out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out += QStringLiteral("<br>");
            if (c == QLatin1Char('\r') && i + 1 < escaped.size() && escaped.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

void ChartData::addItem(int type, const QString& caption, qint32 value)
{
    QList<Item>* group = type == 0 ? &m_strategies : type == 1 ? &m_triggers : type == 2 ? &m_symptoms : nullptr;
    if (group)
        group->append({caption, value});
}

const QList<ChartData::Item>* ChartData::itemsOfKind(const QString& kind) const
{
    if (kind == QLatin1String("Stay"))
        return &m_strategies;
    if (kind == QLatin1String("Trigger"))
        return &m_triggers;
    if (kind == QLatin1String("Symptom"))
        return &m_symptoms;
    return nullptr;
}

bool ChartData::SeartItemIsCheck(const QString& name, const QString& kind) const
{
    if (const QList<Item>* items = itemsOfKind(kind))
        for (const Item& item : *items)
            if (item.caption == name)
                return true;
    return false;
}

qint32 ChartData::SeartItemValue(const QString& name, const QString& kind) const
{
    if (const QList<Item>* items = itemsOfKind(kind))
        for (const Item& item : *items)
            if (item.caption == name)
                return item.value;
    return 0;
}

bool ChartData::LoadData(const Date& day)
{
    InitSelf();
    CurrDate = day;
    const QList<ChartData> rows = LoadRange(day, day, QStringLiteral("ChartData.LoadData"));
    if (rows.isEmpty())
        return false;
    *this = rows.first();
    CurrDate = day;
    ShortDate = ChartsShared::ShortDate(day);
    return true;
}

const QString& ChartData::RangeQuery()
{
    return kRangeQuery;
}

const QString& ChartData::ValuesQuery()
{
    return kValuesQuery;
}

QList<ChartData> ChartData::LoadRange(const Date& first, const Date& last, const QString& place,
                                      const SqlHelpers::Reach& reach)
{
    return load(kRangeQuery, first, last, place, false, reach);
}

QList<ChartData> ChartData::LoadValues(const Date& first, const Date& last, const QString& place,
                                       const SqlHelpers::Reach& reach)
{
    return load(kValuesQuery, first, last, place, true, reach);
}

QList<ChartData> ChartData::load(const QString& query, const Date& first, const Date& last, const QString& place,
                                 bool valuesOnly, const SqlHelpers::Reach& reach)
{
    QList<ChartData> rows;
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return rows;
    std::unique_ptr<RecordSet> rs;
    SqlHelpers::Failure refused;
    {
        QMutexLocker<QRecursiveMutex> lock(&db->accessMutex());
        if (!SqlHelpers::ConnectOrShow(*db, SqlHelpers::At(place), reach))
            return rows;
        rs = db->SQLSelect(query, {GlobalFunctions::SQLDateStr(first), GlobalFunctions::SQLDateStr(last)});
        if (!rs)
            refused = {db->ErrorCode(), db->ErrorMessage()};
        db->Close();
    }
    if (!rs) {
        // A query the diary refused (another program holds it past the wait) is no range
        // without data: noted and told as a diary that cannot be opened.
        if (reach.connected)
            *reach.connected = false;
        if (reach.failure)
            *reach.failure = refused;
        if (!reach.quiet)
            SqlHelpers::ShowConnectFailure(refused, place, QStringLiteral("The charts could not be shown"));
        return rows;
    }

    // Columns by position, in the order of the query.
    enum Column { Day = 1, Felt, Things, Quality, Hours, Exercise, Medication, Notes, Items };
    std::optional<Date> day; // one date of the call, reused by every parse
    StoredDay::Reading reading(place);
    rows.reserve(rs->RecordCount());
    for (; !rs->IsEOF(); rs->MoveNext()) {
        ChartData row;
        if (valuesOnly) {
            // The day as stored, once it is 'YYYY-MM-DD': no date of the local calendar is made.
            row.SQLData = rs->IdxField(Day).StringValue();
            if (!reading.Take(row.SQLData))
                continue;
        } else {
            if (!day)
                day = Date();
            if (!reading.Take(rs->IdxField(Day).StringValue(), *day))
                continue;
            row.CurrDate = *day;
            row.SQLData = GlobalFunctions::SQLDateStr(*day);
            row.ShortDate = ChartsShared::ShortDate(*day);
        }
        row.Coped = rs->IdxField(Things).StringValue();
        row.Exercise = enteredValue(rs->IdxField(Exercise));
        row.Mood = rs->IdxField(Felt).StringValue();
        row.SleepHours = enteredValue(rs->IdxField(Hours));
        row.SleepQuality = rs->IdxField(Quality).StringValue();
        const QString notes = rs->IdxField(Notes).StringValue();
        if (!notes.isEmpty()) {
            row.NotesWritten = true;
            row.NotesText = NotesHtml(notes);
        }
        row.MedicationTaken = rs->IdxField(Medication).IntegerValue() == 1;
        const QString items = rs->IdxField(Items).StringValue();
        for (const QStringView item : QStringView(items).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QList<QStringView> parts = item.split(QLatin1Char(' '));
            if (parts.size() == 3)
                row.addItem(parts.at(0).toInt(), QString::fromUtf8(QByteArray::fromHex(parts.at(2).toLatin1())),
                            parts.at(1).toInt());
        }
        row.Triggers = itemLines(row.m_triggers);
        row.Symptoms = itemLines(row.m_symptoms);
        row.Strategies = itemLines(row.m_strategies);
        rows.append(std::move(row));
    }
    return rows;
}
