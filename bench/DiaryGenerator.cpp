/*
 * Fills a diary database with invented days, a plan, goals, saved templates and, as a separate
 * step, module rows, all repeatable from a seed. Generate creates the database object, then writes
 * days, plan, goals and templates in that order, stopping at the first failure. GenerateModules
 * comes after the days, because it reads its date range from them. The functions share
 * GlobalFunctions::db, take its access mutex where they run statements on it directly, and report
 * failure by returning false with a text in the optional error string.
 */
#include "DiaryGenerator.h"

#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerPlanData.h"
#include "isolate/IsolateShared.h"
#include "isolate/TemplateRecord.h"
#include "modules/ModData.h"
#include "modules/ModDaySave.h"
#include "modules/ModField.h"
#include "modules/ModGeneral.h"
#include "modules/ModProperty.h"
#include "modules/ModShared.h"
#include "record/GoalsData.h"
#include "record/RecordDataItem.h"
#include "record/RecordShared.h"
#include "support/GlobalFunctions.h"

#include <QDate>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace DiaryGenerator {

const QString IsolateTemplateName = QStringLiteral("Every kind of criterion");

namespace {

// Draws that depend only on the seed, the same with every standard library. Each part of the
// diary has a stream of its own, so changing one part leaves the others as they were.
class Random
{
public:
    // The numbers are part of the seed, so a new stream belongs at the end: inserting one in the
    // middle would renumber the later ones and change their data.
    enum Stream : quint64 { Days = 1, Plan, Goals, Modules };

    // The product wraps modulo 2^64, which is well defined for unsigned numbers. Seed 0 gives the
    // engine seeds 1 to 4, so the streams still differ, and the large multiplier keeps
    // neighbouring seeds from sharing a stream.
    Random(quint64 seed, Stream stream) : m_engine(seed * 0x9E3779B97F4A7C15ULL + stream) {}

    // A plain remainder instead of a standard distribution, whose results may differ between
    // libraries. The slight bias does not matter for ranges this small. n must not be 0.
    quint64 below(quint64 n) { return m_engine() % n; }
    // Both ends are included: between(2, 8) adds a draw of 0 to 6 to 2. high must not be below
    // low.
    int between(int low, int high) { return low + int(below(quint64(high - low + 1))); }
    // Takes the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // result is at least 0 and always below 1.
    double unit() { return double(m_engine() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    // The list must not be empty. The result refers into it, so the list has to outlive its use.
    template <typename T> const T& pick(const std::vector<T>& from) { return from[below(from.size())]; }

private:
    std::mt19937_64 m_engine;
};

// Sentences of the notes, with the characters that exports, reports and searches have to get
// right: quotes, commas, angle brackets and ampersands, non-ASCII letters.
const std::vector<QString>& sentences()
{
    // Built once and kept, so references returned by pick stay valid. Changing the number or order
    // of sentences changes the texts a seed gives; because notes draws until its length is
    // reached, it can shift the later draws of the days too. The notes criteria in IsolateCriteria
    // search for "café" and "again" in quotes, which occur here.
    static const std::vector<QString> list = {
        QStringLiteral("Woke up at 6, slept badly, \"again\"."),
        QStringLiteral("Talked with Zoë about the café plans <3"),
        QStringLiteral("Mood went up -> then down after lunch."),
        QStringLiteral("Ran 5 km in the park; felt great & calm."),
        QStringLiteral("Tried grandma's crème brûlée recipe, a naïve attempt."),
        QStringLiteral("Kraków trip planning, Łukasz said \"why not?\""),
        QStringLiteral("Therapy session: 'small steps', she said."),
        QStringLiteral("Anxious before the meeting (worry > 7), better after."),
        QStringLiteral("Read a chapter of Гоголь before bed."),
        QStringLiteral("日記を書いた。少し落ち着いた。"),
        QStringLiteral("Ate too much sugar, <b>not</b> great."),
        QStringLiteral("Weather: 12°C, grey and windy."),
        QStringLiteral("Took the tablets at 8:00, 14:00 & 22:00."),
        QStringLiteral("Søren called; we argued about money, again."),
        QStringLiteral("Walked the dog in the rain, then tea with honey."),
        QStringLiteral("Felt tired all day, couldn't focus at work."),
        QStringLiteral("Good day overall. Cooked dinner for friends."),
        QStringLiteral("Long day at work, the deadline moved to Friday."),
        QStringLiteral("Headache in the afternoon, took a nap."),
        QStringLiteral("Quiet evening, a film and an early night."),
        QStringLiteral("Couldn't get out of bed until ten; everything felt heavy."),
        QStringLiteral("Yoga class at 7 — hard, but worth it."),
        QStringLiteral("Meeting with the doctor: dose stays the same for now."),
        QStringLiteral("Lunch with Ana in the sun, first time in weeks."),
        QStringLiteral("Noticed the old pattern: a < b, then blame myself."),
        QStringLiteral("Kids were loud, I snapped, apologised later."),
        QStringLiteral("Garden work for two hours, back aches but mind is clear."),
        QStringLiteral("Stayed off coffee today, mostly."),
        QStringLiteral("Wrote three things I'm grateful for: sun, soup, silence."),
        QStringLiteral("Bad news from home, cried a bit, called Mum."),
    };
    return list;
}

// A notes text: often empty or a line, sometimes a page, never over MaxNotesLength.
QString notes(Random& random)
{
    // One draw decides the size class: 15% empty, 50% up to 250 characters, 25% up to 900, and the
    // last 10% up to MaxNotesLength.
    const double r = random.unit();
    int length = 0;
    if (r < 0.15)
        return {};
    if (r < 0.65)
        length = random.between(20, 250);
    else if (r < 0.90)
        length = random.between(250, 900);
    else
        length = random.between(900, MaxNotesLength);
    QString text;
    while (text.size() < length) {
        // Sentences are joined by a space 85% of the time; the rest is shared equally between a
        // line break and a blank line. The second draw is made only when the first calls for a
        // break.
        if (!text.isEmpty())
            text += random.chance(0.15) ? (random.chance(0.5) ? QStringLiteral("\n\n") : QStringLiteral("\n"))
                                        : QStringLiteral(" ");
        text += random.pick(sentences());
    }
    // The loop stops at or past the wanted length, so the surplus is cut, often in mid-sentence.
    // With a length of 20, the first sentence would end up as "Woke up at 6, slept ".
    text.truncate(length);
    return text;
}

QString paragraph(Random& random, int sentenceCount)
{
    QStringList parts;
    for (int i = 0; i < sentenceCount; ++i)
        parts << random.pick(sentences());
    return parts.join(QLatin1Char(' '));
}

// Filled by position from the columns ID, Type and CanBeShowed, so the order of the fields has to
// match that query.
struct ItemDefinition
{
    int id = 0;
    int type = 0; // 0 stay-well strategies, 1 triggers, 2 symptoms
    bool shown = true;
};

// How likely an item is checked on a day of the given mood: strategies often, triggers now
// and then (the hidden ones seldom), symptoms more on low days.
double checkChance(const ItemDefinition& item, int mood)
{
    switch (item.type) {
    case 0:
        return 0.30;
    case 1:
        return item.shown ? 0.10 : 0.02;
    default:
        // Mood 10 gives 0.04, mood 5 gives 0.215 and mood 1 gives 0.355.
        return 0.04 + 0.035 * (10 - mood);
    }
}

// The item definitions of the diary as the program keeps them, in the order of their IDs.
std::vector<ItemDefinition> itemDefinitions(MerDatabase& db)
{
    std::vector<ItemDefinition> items;
    QMutexLocker lock(&db.accessMutex());
    // A failed connection gives the same empty list as a table without rows; GenerateDays treats
    // both as an error. The lock ends with this function, before GenerateDays takes it for
    // writing.
    if (!db.Connect())
        return items;
    if (auto rs = db.SQLSelect(QStringLiteral("SELECT ID, Type, CanBeShowed FROM RecordItemDefine ORDER BY ID"))) {
        // IdxField counts columns from 1, not 0.
        for (; !rs->IsEOF(); rs->MoveNext())
            items.push_back(
                {rs->IdxField(1).IntegerValue(), rs->IdxField(2).IntegerValue(), rs->IdxField(3).IntegerValue() != 0});
        rs->Close();
    }
    db.Close();
    return items;
}

// The plan's five texts, through the object store as the plan page saves them.
bool generatePlan(quint64 seed, QString* error)
{
    Random random(seed, Random::Plan);
    MerDatabase& db = *GlobalFunctions::db;
    // A reference to the plan object the database holds, so the texts are changed in place before
    // that same object is saved.
    MerPlanData& plan = *db.Plan;
    for (QString* text : {&plan.Triggers, &plan.Symptoms, &plan.Signs, &plan.StayWell, &plan.GettingHelp})
        *text = paragraph(random, random.between(2, 8));
    if (DBShared::SaveObject(&db, &plan, QString(), true, true))
        return true;
    if (error)
        *error = QStringLiteral("The plan could not be saved: ") + db.ErrorMessage();
    return false;
}

// Both goal lists, saved as the goals panel saves them: one row per line of a list.
bool generateGoals(quint64 seed, QString* error)
{
    Random random(seed, Random::Goals);
    static const std::vector<QString> statuses = {QStringLiteral("started"), QStringLiteral("half way"),
                                                  QStringLiteral("done"), QString()};
    // Both lists draw from one stream, so the second depends on how many draws the first one used.
    // Each list is complete before it is handed to ReplaceAll, and a failure on the first leaves
    // the second unwritten.
    for (int type = 0; type < 2; ++type) {
        QList<GoalsData> goals;
        const int count = random.between(3, 6);
        for (int order = 0; order < count; ++order) {
            GoalsData goal;
            goal.Content = random.pick(sentences());
            goal.Status = random.pick(statuses);
            goal.Order = order;
            goal.Type = type;
            goals.append(goal);
        }
        if (!GoalsData::ReplaceAll(type, goals)) {
            if (error)
                *error = QStringLiteral("The goals could not be saved: ") + GlobalFunctions::db->ErrorMessage();
            return false;
        }
    }
    return true;
}

// Fills in only what is tested. The group number, the links and the relation are set afterwards by
// grouped.
QueryData criterion(const QString& target, int op, const QVariant& value, const QString& item = QString())
{
    QueryData q;
    q.Target = target;
    q.Criteria = op;
    q.Value = value;
    q.TargetSub = item;
    return q;
}

// Initialised by position in generateTemplates. relation and sort have the same type, so swapping
// them here would compile and silently exchange their values.
struct SavedTemplate
{
    QString name;
    qint32 relation;
    qint32 sort;
    QList<QueryData> criteria;
};

// Numbers a criteria list the way the criteria box hands it over: main criteria first, each
// its own group, its linked criteria after them.
QList<QueryData> grouped(QList<QueryData> mains, const QList<std::pair<int, QueryData>>& before,
                         const QList<std::pair<int, QueryData>>& after, qint32 relation)
{
    // Group numbers are given before any linked criterion is appended, so at this point a
    // criterion's ID equals its index in the list.
    for (int i = 0; i < mains.size(); ++i)
        mains[i].ID = i;
    // linked.first is the index of a main criterion. The linked one takes over its ID, and the
    // main one records the position the linked one is about to get, which is the list's size
    // before the append. With one main and one criterion before it, SubLastIdx becomes 1 and both
    // have ID 0. A main has room for one link on each side; a second would overwrite the index of
    // the first.
    auto link = [&mains](const std::pair<int, QueryData>& linked, bool isBefore) {
        QueryData sub = linked.second;
        sub.IsSub = true;
        sub.ID = linked.first;
        (isBefore ? mains[linked.first].SubLastIdx : mains[linked.first].SubNextIdx) = int(mains.size());
        mains.append(sub);
    };
    for (const auto& l : before)
        link(l, true);
    for (const auto& l : after)
        link(l, false);
    // Runs after the linking so that the appended criteria get the relation too.
    for (QueryData& q : mains)
        q.Relation = relation;
    return mains;
}

// The saved templates with their criteria rows, through the template save's own code.
bool generateTemplates(const QDate& lastDay, QString* error)
{
    // The last template shows a link: its main criterion is Anxiety checked, with under 6 hours of
    // sleep linked before it, which makes two criteria rows in one group.
    const QList<SavedTemplate> templates = {
        {IsolateTemplateName, 1, 0, IsolateCriteria()},
        {QStringLiteral("Low mood"), 0, 1, {criterion(QStringLiteral("MOOD"), 3, 4)}},
        {QStringLiteral("Good days"), 0, 0,
         grouped({criterion(QStringLiteral("MOOD"), 2, 7), criterion(QStringLiteral("EXERCISE"), 2, 20)}, {}, {}, 0)},
        {QStringLiteral("Poor sleep, then anxiety"), 0, 0,
         grouped({criterion(QStringLiteral("SYMPTOM"), 0, -2, QStringLiteral("Anxiety"))},
                 {{0, criterion(QStringLiteral("SLEEP_HOURS"), 3, 6.0)}}, {}, 0)},
    };
    MerDatabase& db = *GlobalFunctions::db;
    for (int t = 0; t < templates.size(); ++t) {
        const SavedTemplate& saved = templates[t];
        TemplateRecord record;
        record.Name = saved.name;
        record.Relation = saved.relation;
        record.Sort = saved.sort;
        record.Order = t;
        // Built from lastDay and the loop index instead of the clock, so the templates have
        // different times and a later run with the same arguments gives the same ones.
        record.DateTime = Date(lastDay.year(), lastDay.month(), lastDay.day(), 12, t, 0);
        if (!record.InsertTo(&db, true)) {
            if (error)
                *error = QStringLiteral("The template could not be saved: ") + db.ErrorMessage();
            return false;
        }
        // The criteria are handed over with the template's name, not a number, so the name must be
        // the one in the record just inserted.
        if (!IsolateShared::SaveQueryItems(saved.criteria, saved.name, &db, true, false)) {
            if (error)
                *error = QStringLiteral("The template criteria could not be saved: ") + db.ErrorMessage();
            return false;
        }
    }
    return true;
}

} // namespace

QList<QueryData> IsolateCriteria()
{
    // generateTemplates saves this same list under IsolateTemplateName, so a change here changes
    // the stored template as well. Item names such as "Anxiety" are plain text and have to match
    // the diary's definitions exactly.
    const QString mood = QStringLiteral("MOOD");
    const QString exercise = QStringLiteral("EXERCISE");
    const QString hours = QStringLiteral("SLEEP_HOURS");
    const QString meds = QStringLiteral("MED_TAKEN");
    const QString stay = QStringLiteral("STAYWELL");
    const QString trigger = QStringLiteral("TRIGGER");
    const QString symptom = QStringLiteral("SYMPTOM");
    // Operators: 0 is, 1 is not, 2 greater than, 3 less than, 4 contains. Item values: -2
    // checked, -3 not checked, 0 not rated, 1 to 10 a rating.
    const QList<QueryData> mains = {
        criterion(mood, 0, 5),
        criterion(QStringLiteral("COPED"), 1, 5),
        criterion(QStringLiteral("SLEEP_QU"), 2, 6),
        criterion(mood, 3, 4),
        criterion(exercise, 0, 30),
        criterion(exercise, 1, 0),
        criterion(exercise, 2, 40),
        criterion(exercise, 3, 15),
        criterion(hours, 0, 7.0),
        criterion(hours, 1, 8.0),
        criterion(hours, 2, 8.5),
        criterion(hours, 3, 5.5),
        criterion(meds, 0, 0),
        criterion(meds, 1, 1),
        criterion(meds, 2, 0),
        criterion(meds, 3, 2),
        criterion(stay, 0, -2, QStringLiteral("Exercise")),
        criterion(trigger, 1, -2, QStringLiteral("Stress at Home")),
        criterion(trigger, 0, -3, QStringLiteral("Arguing")),
        criterion(symptom, 0, 0, QStringLiteral("Anxiety")),
        criterion(symptom, 2, 5, QStringLiteral("Sadness")),
        criterion(stay, 3, 4, QStringLiteral("Healthy Meals")),
        criterion(QStringLiteral("NUM_STAYWELL"), 0, 3),
        criterion(QStringLiteral("NUM_STAYWELL"), 1, 3),
        criterion(QStringLiteral("NUM_TRIGGER"), 2, 2),
        criterion(QStringLiteral("NUM_SYMPTOM"), 3, 3),
        criterion(QStringLiteral("NOTES"), 4, QStringLiteral("café")),
        criterion(QStringLiteral("NOTES"), 4, QStringLiteral("\"again\"")),
        criterion(mood, 3, 4),
    };
    // The last of the 29 main criteria, index 28, carries both links. The sleep criterion before
    // it lands at index 29 and the trigger after it at index 30, all three with ID 28. Taking the
    // index from the size keeps this right when criteria are added, as long as the one to be
    // linked stays last.
    const int linked = int(mains.size()) - 1;
    return grouped(mains, {{linked, criterion(hours, 3, 6.0)}},
                   {{linked, criterion(trigger, 0, -2, QStringLiteral("Lack of Sleep"))}}, 1);
}

bool GenerateDays(int days, quint64 seed, const QDate& lastDay, QString* error)
{
    MerDatabase& db = *GlobalFunctions::db;
    const std::vector<ItemDefinition> definitions = itemDefinitions(db);
    // Read before the write connection is opened. Without definitions the days would hold no
    // checked items at all, so this counts as a failure.
    if (definitions.empty()) {
        if (error)
            *error = QStringLiteral("The diary holds no item definitions: ") + db.ErrorMessage();
        return false;
    }

    Random random(seed, Random::Days);
    // The items of a day in the groups of the record page, in the order it saves them.
    std::array<QList<RecordDataItem>, 3> groups;
    // Maps a group's position to an item type: group 0 holds strategies, group 1 symptoms and
    // group 2 triggers. A trigger, type 1, is found at position 2 and so goes into groups[2].
    const std::array<int, 3> saveOrder = {0, 2, 1};
    // Points at the three lists themselves. They are cleared and refilled for each day, never
    // replaced, so the pointers stay good for the whole loop.
    const QList<const QList<RecordDataItem>*> groupList = {&groups[0], &groups[1], &groups[2]};
    // Mood drifts over weeks and months rather than jumping from day to day.
    double level = 6;
    // The last day counts as one of the days: 3 days ending on the 10th start on the 8th.
    const QDate first = lastDay.addDays(-(days - 1));

    QMutexLocker lock(&db.accessMutex());
    if (!db.Connect()) {
        if (error)
            *error = db.ErrorMessage();
        return false;
    }
    // Empty while all goes well; otherwise it names what failed, ends the loop and decides the
    // return value.
    QString failed;
    for (int n = 0; n < days && failed.isEmpty(); ++n) {
        // Moves by at most 0.4 a day and stays within 2 and 9.
        level = std::clamp(level + (random.unit() - 0.5) * 0.8, 2.0, 9.0);
        // The day's own scatter of up to 2 either way can leave the scale, hence the second clamp:
        // a level of 9 plus 2 gives 11, stored as 10.
        const int mood = std::clamp(int(level + random.between(-2, 2)), 1, 10);
        // The order of the draws below is part of the result: adding, dropping or moving one
        // changes the rest of the diary for the same seed.
        RecordShared::DayValues values;
        values.Felt = mood;
        values.ThingsWent = std::clamp(mood + random.between(-2, 2), 1, 10);
        values.SleepQuality = std::clamp(mood + random.between(-3, 3), 1, 10);
        // Two draws of 0 to 6, less 6, give -6 to 6 with the middle most likely, so sleep runs
        // from 4 to 10 hours in half-hour steps around 7. The language leaves open which draw is
        // made first, but their sum is the same either way.
        values.SleepHours = std::clamp(7.0 + 0.5 * (random.between(0, 6) + random.between(0, 6) - 6), 3.0, 12.0);
        values.Exercise = 5 * random.between(0, 12);
        values.Medications = random.chance(0.8) ? 1 : random.between(2, 3);
        values.Notes = notes(random);

        for (auto& group : groups)
            group.clear();
        for (const ItemDefinition& definition : definitions) {
            // The type is tested first, so an item of another type uses up no draw. Mood affects
            // the chance for symptoms only.
            if (definition.type < 0 || definition.type > 2 || !random.chance(checkChance(definition, mood)))
                continue;
            RecordDataItem item;
            item.HasChecked = true;
            item.ID = definition.id;
            // Half of the checked items stay unrated, which is stored as 0; the others get 1 to
            // 10.
            item.Mark = random.chance(0.5) ? random.between(1, 10) : 0;
            groups[std::size_t(std::find(saveOrder.begin(), saveOrder.end(), definition.type) - saveOrder.begin())]
                .append(item);
        }
        // The record page's own statements for a new day; a year of days goes in per commit, as
        // a save per day with its disk syncs would take minutes for twenty years.
        failed = RecordShared::WriteDayRows(db, first.addDays(n).toString(Qt::ISODate), false, values, groupList);
        // With 400 days the commits come after n = 364 and n = 399. The test for the last day is
        // what saves an incomplete final year.
        if (failed.isEmpty() && (n % 365 == 364 || n == days - 1) && !db.Commit())
            failed = QStringLiteral("COMMIT");
    }
    if (!failed.isEmpty()) {
        // The message is taken before Rollback and Close, so neither can replace it. The rollback
        // undoes only the days since the last commit; full years committed earlier stay in the
        // diary.
        if (error)
            *error = db.ErrorMessage() + QStringLiteral(" (") + failed + QLatin1Char(')');
        db.Rollback();
    }
    db.Close();
    return failed.isEmpty();
}

bool StoreModProperty(int type, qint32 owner, const QString& name, const QString& value, bool close)
{
    ModProperty property;
    property.Type = type;
    property.BelongsTo = owner;
    property.Name = name;
    property.Value = value;
    return property.Update(close);
}

bool GenerateModules(int modules, int rows, quint64 seed, QString* error)
{
    // Sets the text if the caller wants one and returns false, so that each failure below is a
    // single return.
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // A given diary's own modules are hidden in the copy measured, so that the page shows these.
    const SqlHelpers::ReadAnswer<QList<qint32>> own = ModGeneral::ListVisibleModIDs();
    if (own.failed())
        return fail(QStringLiteral("The modules of the diary could not be read."));
    // The value reads opposite to the name: "0" under Hide takes a module off the page, and the
    // new modules below get "1" to be shown.
    for (const qint32 id : own.value())
        if (!StoreModProperty(0, id, QStringLiteral("Hide"), QStringLiteral("0")))
            return fail(QStringLiteral("A module of the diary could not be hidden."));
    // The definitions as the module editor saves them.
    QList<qint32> moduleIds;
    // Runs parallel to moduleIds: entry m holds the field IDs of module m in the order What, Done,
    // When. The rows below pick them by positions 0, 1 and 2, so the order must not change.
    QList<QList<qint32>> fieldIds;
    for (int m = 0; m < modules; ++m) {
        ModData module;
        module.Name = QStringLiteral("Module %1").arg(m + 1);
        module.Order = m;
        module.Hide.Value = QStringLiteral("1");
        // The first module differs from the others, so with two or more modules both settings
        // occur.
        module.ShowLastRecords.Value = m == 0 ? QStringLiteral("0") : QStringLiteral("1");
        // Saved before its fields, which need the module's ID to belong to it.
        if (!module.Save())
            return fail(QStringLiteral("A module could not be saved."));
        QList<qint32> ids;
        int order = 0;
        for (const auto& [title, type] : {std::pair{QStringLiteral("What"), int(ModField::Text)},
                                          std::pair{QStringLiteral("Done"), int(ModField::CheckBox)},
                                          std::pair{QStringLiteral("When"), int(ModField::DateTime)}}) {
            ModField field;
            field.ModuleID = module.ID;
            field.Title = title;
            field.Type = type;
            field.Order = order++;
            if (!field.Save())
                return fail(QStringLiteral("A module field could not be saved."));
            ids << field.ID;
        }
        moduleIds << module.ID;
        fieldIds << ids;
    }

    MerDatabase& db = *GlobalFunctions::db;
    QStringList days;
    {
        QMutexLocker lock(&db.accessMutex());
        // The connection stays open past this block and serves the writes below; only the lock is
        // released and taken again.
        if (!db.Connect())
            return fail(db.ErrorMessage());
        // Every day from the first recorded one to the last, the days a diary skipped included:
        // the Modules page figures step through days one by one.
        auto rs = db.SQLSelect(QStringLiteral("SELECT min(DatMerrowin), max(DatMerrowin) FROM Merdate"));
        // ISO dates sort as text in calendar order, so min and max find the first and last day. If
        // either text does not parse, no days are listed, nothing is written and the function
        // still returns true.
        const QDate first =
            rs && !rs->IsEOF() ? QDate::fromString(rs->IdxField(1).StringValue(), Qt::ISODate) : QDate();
        const QDate last = rs && !rs->IsEOF() ? QDate::fromString(rs->IdxField(2).StringValue(), Qt::ISODate) : QDate();
        for (QDate day = first; day.isValid() && day <= last; day = day.addDays(1))
            days << day.toString(Qt::ISODate);
    }
    Random random(seed, Random::Modules);
    QMutexLocker lock(&db.accessMutex());
    ModShared::Reports reports;
    // Each day gets one grid per module with the same number of rows, so the total is days times
    // modules times rows.
    for (qsizetype d = 0; d < days.size(); ++d) {
        Date day;
        day.setSQLDate(days.at(d));
        for (int m = 0; m < modules; ++m) {
            ModGridDay grid;
            grid.ModuleID = moduleIds.at(m);
            grid.Day = day;
            grid.NeedSave = true;
            const QList<qint32>& fields = fieldIds.at(m);
            for (int r = 0; r < rows; ++r) {
                Date at = day;
                // Times fall between 6:00 and 22:55 in five-minute steps. They are drawn
                // independently, so a day's rows are not in time order.
                at.setHour(random.between(6, 22));
                at.setMinute(5 * random.between(0, 11));
                // Values in braces are evaluated from left to right, so the sentence is always
                // drawn before the check box. As arguments of an ordinary call they could be drawn
                // in either order, and a seed would no longer give the same rows everywhere.
                grid.Rows << ModGridRow{-1,
                                        -1,
                                        false,
                                        {{fields.at(0), random.pick(sentences())},
                                         {fields.at(1), random.chance(0.7) ? QStringLiteral("0") : QStringLiteral("1")},
                                         {fields.at(2), ModShared::ConvertDateToText(at)}}};
            }
            if (!ModDaySave::WriteOn(db, grid, reports)) {
                // Kept before Rollback and Close, so that the reason for the failed write is what
                // gets reported.
                const QString why = db.ErrorMessage();
                db.Rollback();
                db.Close();
                return fail(QStringLiteral("The module rows could not be written: ") + why);
            }
        }
        // Commits once per 365 days and after the last one, as GenerateDays does, so a failure
        // later on leaves the earlier batches in place.
        if ((d % 365 == 364 || d == days.size() - 1) && !db.Commit()) {
            const QString why = db.ErrorMessage();
            db.Close();
            return fail(why);
        }
    }
    db.Close();
    return true;
}

bool Generate(int days, quint64 seed, const QDate& lastDay, QString* error)
{
    // The diary as the program makes it at start-up, without the module tables.
    GlobalFunctions::TurnOnModule = false;
    // Replaces any database object held before, so references to the old one must not be used
    // after this. GenerateDays and the steps after it fetch the new one themselves.
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    const QString file = GlobalFunctions::DatabaseFilePath();
    // The file's presence is the check that the diary was really made; without it the steps below
    // are not attempted.
    if (!QFileInfo(file).isFile()) {
        if (error)
            *error = QStringLiteral("The empty diary was not created at ") + file;
        return false;
    }
    // Each step runs only if the one before succeeded. A failure does not undo earlier steps, so
    // the diary may be left partly filled.
    return GenerateDays(days, seed, lastDay, error) && generatePlan(seed, error) && generateGoals(seed, error) &&
           generateTemplates(lastDay, error);
}

} // namespace DiaryGenerator
