#include "charts/ChartData.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/SqlHelpers.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QMutexLocker>
#include <QRegularExpression>

namespace {

// Every recorded day of the range with its items joined: one row per item, or one row with
// empty item columns for a day without items. An item whose definition is gone has no type.
// The day is compared as text on both sides, which lets SQLite look the items up through an
// index of its own instead of scanning RecordItem once per day.
const QString kRangeQuery = QStringLiteral(
    "SELECT m.DatMerrowin AS DatMerrowin, m.intFelt AS intFelt, m.IntThingsWent AS IntThingsWent, "
    "m.IntSleepQuality AS IntSleepQuality, m.IntSleepHours AS IntSleepHours, m.IntExercise AS IntExercise, "
    "m.intmedications AS intmedications, m.TxtNotes AS TxtNotes, d.Type AS ItemType, d.Caption AS Caption, "
    "r.ItemValue AS ItemValue "
    "FROM Merdate AS m LEFT JOIN RecordItem AS r ON r.NoteDate = CAST(m.DatMerrowin AS TEXT) "
    "LEFT JOIN RecordItemDefine AS d ON d.ID = r.ItemID "
    "WHERE m.DatMerrowin BETWEEN ? AND ? ORDER BY m.DatMerrowin, r.rowid");

// A value text that is emptied when its number is below 0 (not entered).
QString enteredValue(const SqlField& field)
{
    return field.DoubleValue() < 0 ? QString() : field.StringValue();
}

QString itemLines(const QList<QPair<QString, qint32>>& items)
{
    QString lines;
    for (const auto& [caption, value] : items) {
        lines += ChartData::EscapeHtml(caption);
        if (value != 0)
            lines += QStringLiteral(" (") + QString::number(value) + QLatin1Char(')');
        lines += QStringLiteral("<br>");
    }
    return lines;
}

} // namespace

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
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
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
    ShortDate = day.ShortDate();
    return true;
}

QList<ChartData> ChartData::LoadRange(const Date& first, const Date& last, const QString& place)
{
    QList<ChartData> rows;
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return rows;
    std::unique_ptr<RecordSet> rs;
    {
        QMutexLocker<QRecursiveMutex> lock(&db->accessMutex());
        if (!SqlHelpers::ConnectOrShow(*db, SqlHelpers::At(place)))
            return rows;
        rs = db->SQLSelect(kRangeQuery, {GlobalFunctions::SQLDateStr(first), GlobalFunctions::SQLDateStr(last)});
        db->Close();
    }
    if (!rs)
        return rows;

    // The rows come ordered by day; a day's item rows follow each other. Columns by position, in
    // the order of the query.
    enum Column { Day = 1, Felt, Things, Quality, Hours, Exercise, Medication, Notes, Type, Caption, Value };
    std::optional<Date> day; // one date of the call, reused by every parse
    QString current;
    bool firstRow = true;
    bool skipping = false;
    QList<QPair<QString, qint32>> groups[3];
    const auto finish = [&] {
        if (rows.isEmpty() || skipping)
            return;
        ChartData& row = rows.last();
        row.Triggers = itemLines(groups[1]);
        row.Symptoms = itemLines(groups[2]);
        row.Strategies = itemLines(groups[0]);
        for (int type = 0; type < 3; ++type)
            for (const auto& [caption, value] : groups[type])
                row.addItem(type, caption, value);
    };
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString text = rs->IdxField(Day).StringValue();
        if (firstRow || text != current) {
            firstRow = false;
            finish();
            current = text;
            for (auto& g : groups)
                g.clear();
            if (!day)
                day = Date();
            skipping = !KestrinShared::ParseDateExt(text, *day, QStringLiteral("-"));
            if (skipping)
                continue;
            ChartData row;
            row.CurrDate = *day;
            row.SQLData = GlobalFunctions::SQLDateStr(*day);
            row.Coped = rs->IdxField(Things).StringValue();
            row.Exercise = enteredValue(rs->IdxField(Exercise));
            row.Mood = rs->IdxField(Felt).StringValue();
            row.SleepHours = enteredValue(rs->IdxField(Hours));
            row.SleepQuality = rs->IdxField(Quality).StringValue();
            row.ShortDate = day->ShortDate();
            const QString notes = rs->IdxField(Notes).StringValue();
            if (!notes.isEmpty()) {
                row.NotesWritten = true;
                static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
                row.NotesText = EscapeHtml(notes).replace(lineEnd, QStringLiteral("<br>"));
            }
            row.MedicationTaken = rs->IdxField(Medication).IntegerValue() == 1;
            rows.append(std::move(row));
        }
        if (skipping)
            continue;
        const SqlField type = rs->IdxField(Type);
        if (type.IsNull())
            continue;
        const int t = type.IntegerValue();
        if (t >= 0 && t <= 2)
            groups[t].append({rs->IdxField(Caption).StringValue(), rs->IdxField(Value).IntegerValue()});
    }
    finish();
    return rows;
}
