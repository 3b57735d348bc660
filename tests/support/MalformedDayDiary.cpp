/*
 * Fills a diary with five good days and seven rows whose date text is malformed. write() goes
 * through both lists, giving good days the items they have and each bad row both items, and
 * commits only if every insert succeeded.
 */
#include "MalformedDayDiary.h"

#include "platform/SqlDatabase.h"

namespace MalformedDayDiary {

const QList<Day>& goodDays()
{
    // The last two numbers are walk and ache: 2026-11-30 has -1 and 6, so write() stores an ache
    // item for it and no walk item.
    static const QList<Day> days{
        {QStringLiteral("2024-02-29"), 1, 2, 3, 4.5, 10, 1, 0, -1},
        {QStringLiteral("2024-03-01"), 2, 3, 4, 5, 20, 2, 2, -1},
        {QStringLiteral("2026-01-05"), 3, 4, 5, 6, 30, 3, -1, 5},
        {QStringLiteral("2026-11-03"), 4, 5, 6, 7, 40, 1, 4, -1},
        {QStringLiteral("2026-11-30"), 5, 6, 7, 8, 50, 2, -1, 6},
    };
    return days;
}

const QVariantList& badDays()
{
    static const QVariantList days{QStringLiteral(" 2026-11-30"),
                                   QStringLiteral("2024-02-30"),
                                   QStringLiteral("garbage"),
                                   QStringLiteral(""),
                                   QVariant(),
                                   QStringLiteral("2026-1-5"),
                                   QStringLiteral("2026-11-30 ")};
    return days;
}

bool write(const QString& file, bool withDefinitions)
{
    SqlDatabase db(file);
    if (!db.Connect())
        return false;
    const auto run = [&db](const QString& sql, const QVariantList& values) {
        if (db.SQLExecute(sql, values))
            return true;
        qWarning("%s: %s", qPrintable(sql), qPrintable(db.ErrorMessage()));
        return false;
    };
    const QString define = QStringLiteral("INSERT INTO RecordItemDefine (Caption, ID, CanBeShowed, CanBeMarked, Used, "
                                          "UIType, Type, Number) VALUES (?, ?, 1, 1, 1, ?, ?, ?)");
    const QString day = QStringLiteral("INSERT INTO Merdate (DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, "
                                       "IntSleepHours, IntExercise, intmedications, TxtNotes, Demo) VALUES (?, ?, ?, "
                                       "?, ?, ?, ?, ?, 1)");
    const QString item =
        QStringLiteral("INSERT INTO RecordItem (NoteDate, ItemID, ItemValue, IsCheck) VALUES (?, ?, ?, 1)");
    // The values follow the placeholders of `define`: caption, ID, UIType, Type, and the ID once
    // more as Number.
    bool ok = !withDefinitions || (run(define, {WalkCaption, WalkId, QStringLiteral("Stay"), 0, WalkId}) &&
                                   run(define, {AcheCaption, AcheId, QStringLiteral("Symptom"), 2, AcheId}));
    for (const Day& d : goodDays()) {
        // Once an insert has failed, `ok &&` keeps the later ones from running, so the first error
        // is the only one logged.
        ok = ok && run(day, {d.text, d.mood, d.coped, d.quality, d.hours, d.exercise, d.medication, d.notes()});
        if (d.walk >= 0)
            ok = ok && run(item, {d.text, WalkId, d.walk});
        if (d.ache >= 0)
            ok = ok && run(item, {d.text, AcheId, d.ache});
    }
    for (const QVariant& text : badDays()) {
        // Mood, coped, quality and hours are 9, exercise is 99 and medication 1. The items carry
        // the same malformed text as their NoteDate.
        ok = ok && run(day, {text, 9, 9, 9, 9, 99, 1, BadNotes}) && run(item, {text, WalkId, 9}) &&
             run(item, {text, AcheId, 9});
    }
    ok = ok && db.Commit();
    db.Close();
    return ok;
}

// Begins "2024-02-29 2024-03-01", in the order of goodDays().
QString goodDayTexts()
{
    QStringList texts;
    for (const Day& d : goodDays())
        texts << d.text;
    return texts.join(QLatin1Char(' '));
}

} // namespace MalformedDayDiary
