/*
 * Checks the XML that the database class exports for single tables, settings and templates. A test
 * writes rows with `exec` or sets fields of the objects held by `db`, calls an export method, and
 * passes the text to `parse`, which turns it into a `Document` of nested `Node` values. The checks
 * then compare the order of keys and the text of leaves, so both the layout and the conversion of
 * values are pinned. The item lists in `CoreDataShared` are shared state that the fixture fills
 * before a test, because the template export looks up captions in them.
 */
#include "DatabaseFixture.h"
#include "ScopedTimeZone.h"

#include "database/DBShared.h"
#include "database/MerCoreDefine.h"
#include "database/MerPlanData.h"
#include "database/MerSettings.h"
#include "record/CoreDataShared.h"

#include <QXmlStreamReader>

namespace {

// A parsed export: the envelope and the entries of `data` as nested key → value maps.
struct Node
{
    QString text;                      // a leaf's CDATA
    bool record = false;               // a value holding items
    // A list and not a map, because the tests compare the order of the keys as well as their
    // presence.
    QList<QPair<QString, Node>> items; // the items of a record, in order

    // Gives the first item with this key, or an empty node if there is none, so lookups can be
    // chained without a check at each step. A missing key and an empty leaf therefore both read as
    // "", and only `keys()` tells them apart.
    const Node& operator[](const QString& key) const
    {
        for (const auto& [k, n] : items)
            if (k == key)
                return n;
        // Static, because the function returns a reference that must outlive the call.
        static const Node none;
        return none;
    }
    QStringList keys() const
    {
        QStringList k;
        for (const auto& item : items)
            k << item.first;
        return k;
    }
};

struct Document
{
    // Stays false unless the text was read to its very end without an XML error, so tests assert
    // it before they trust the other fields.
    bool parsed = false;
    QString rootName, tablename, version;
    Node data;
};

// Reads the content of a `value` element (the reader stands on its start).
Node readValue(QXmlStreamReader& xml)
{
    Node node;
    // The inner loop consumes each item up to its end tag, so the first end tag seen here is that
    // of the value itself. The `atEnd` test stops the loop on broken or cut-off text, where that
    // tag never comes.
    while (xml.readNext() != QXmlStreamReader::EndElement && !xml.atEnd()) {
        if (xml.isCharacters()) {
            // Appended, not assigned, because one text can arrive in several pieces. A "]]>"
            // inside CDATA, for example, has to be split over two sections.
            node.text += xml.text();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("item")) {
            node.record = true;
            QString key;
            Node value;
            // Ends on the end tag of the item, which leaves the reader where the outer loop can go
            // on with the next sibling.
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("key"))
                    key = xml.readElementText();
                else if (xml.name() == QLatin1String("value"))
                    value = readValue(xml);
                else
                    xml.skipCurrentElement();
            }
            node.items.append({key, value});
        }
    }
    return node;
}

// Reads a whole export. Text without a root element, such as the empty string of a failed export,
// gives a `Document` with `parsed` false and its other fields empty.
Document parse(const QString& text)
{
    Document d;
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement())
        return d;
    d.rootName = xml.name().toString();
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("tablename"))
            d.tablename = xml.readElementText();
        else if (xml.name() == QLatin1String("version"))
            d.version = xml.readElementText();
        else if (xml.name() == QLatin1String("data"))
            d.data = readValue(xml);
        else
            xml.skipCurrentElement();
    }
    // `data` counts as a record even without items, as in the export of an empty table.
    d.data.record = true;
    // Reading on past the root element brings out errors in whatever follows it; without this,
    // trailing garbage would still count as parsed.
    xml.readNext();
    while (!xml.atEnd())
        xml.readNext();
    d.parsed = !xml.hasError();
    return d;
}

ItemDefinitionPtr item(qint32 id, const QString& caption)
{
    auto d = std::make_shared<ItemDefinition>();
    d->ID = id;
    d->Caption = caption;
    return d;
}

} // namespace

// Gives each test a fresh `ProbeDatabase` and known item lists. The base class is set up before
// the database is created and torn down after it is released.
class ExportTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db = std::make_unique<ProbeDatabase>();
        // Two captions that differ only in case, so that a search without regard to case has two
        // candidates and the templates test can tell which one wins.
        CoreDataShared::StayItems = {item(7, "Walking"), item(8, "walking")};
        CoreDataShared::TiggersItems = {item(40, "Noise")};
        CoreDataShared::SymptomsItems.clear();
    }
    void TearDown() override
    {
        // These lists are static and outlive the fixture, so they are emptied to keep the items
        // from reaching later tests.
        CoreDataShared::StayItems.clear();
        CoreDataShared::TiggersItems.clear();
        db.reset();
        DatabaseTest::TearDown();
    }
    std::unique_ptr<ProbeDatabase> db;
};

TEST_F(ExportTest, TableDocumentsCarryServiceKeysAndConvertedValues)
{
    // The notes hold a "]]>", three control characters and a line feed. The table export is
    // expected to space out the first to "] ] >", drop the control characters and keep the line
    // feed.
    exec({"INSERT INTO Merdate VALUES ('2010-01-01', 5, 6, 7, 7.5, 30, 2, 'a ]]> b' || char(8) || char(16) || "
          "char(1) || char(10) || 'line', 0)",
          "INSERT INTO Merdate VALUES ('2010-01-02', 1, 1, 1, NULL, -1, NULL, NULL, NULL)",
          "INSERT INTO Merdate VALUES ('2010-01-03', 1, 1, 1, 8, 0, 3, '<&>', 1)",
          "INSERT INTO RecordItem VALUES ('2010-01-01', 3, 0, 1)",
          "INSERT INTO RecordItem VALUES ('2010-01-01', 4, 9, 1)",
          "INSERT INTO RecordItem VALUES ('2010-01-02', 5, NULL, 1)"});

    const Document days = parse(db->ExportTableAsXML("data", "Merdate"));
    ASSERT_TRUE(days.parsed);
    EXPECT_EQ(days.rootName, "merrowin");
    EXPECT_EQ(days.tablename, "data");
    EXPECT_EQ(days.version, MerDatabase::VersionText());
    ASSERT_EQ(days.data.keys(), QStringList({"0", "1", "2"}));
    const Node& first = days.data["0"];
    EXPECT_EQ(first.keys(),
              QStringList({"data_date", "data_mood", "data_coped", "data_sleep_quality", "data_sleep_hours",
                           "data_exercise", "data_medication", "data_notes", "data_demo"}));
    EXPECT_EQ(first["data_date"].text, "2010-01-01");
    EXPECT_EQ(first["data_sleep_hours"].text, "7.5");
    // Medication 2 is exported as "1", while the NULL and the 3 of the next two rows both become
    // "-1".
    EXPECT_EQ(first["data_medication"].text, "1");
    EXPECT_EQ(first["data_notes"].text, "a ] ] > b\nline");
    // The flag comes out reversed: a stored 0 or NULL reads "true" and a stored 1 reads "false".
    EXPECT_EQ(first["data_demo"].text, "true");
    EXPECT_EQ(days.data["1"]["data_medication"].text, "-1");
    EXPECT_EQ(days.data["1"]["data_demo"].text, "true");
    EXPECT_EQ(days.data["1"]["data_notes"].text, "");
    EXPECT_EQ(days.data["2"]["data_medication"].text, "-1");
    EXPECT_EQ(days.data["2"]["data_demo"].text, "false");
    EXPECT_EQ(days.data["2"]["data_notes"].text, "<&>");

    const Document items = parse(db->ExportTableAsXML("item", "RecordItem"));
    ASSERT_TRUE(items.parsed);
    EXPECT_EQ(items.data["0"].keys(), QStringList({"item_date", "item_id", "item_value", "item_checked"}));
    // An item value of 0 and one of NULL both become "-1"; the 9 passes through unchanged.
    EXPECT_EQ(items.data["0"]["item_value"].text, "-1");
    EXPECT_EQ(items.data["1"]["item_value"].text, "9");
    EXPECT_EQ(items.data["2"]["item_value"].text, "-1");

    const Document defines = parse(db->ExportTableAsXML("define", "RecordItemDefine"));
    // This test inserts no definitions, so the 62 rows were in the table before it began.
    EXPECT_EQ(defines.data.items.size(), 62);
    EXPECT_EQ(defines.data["0"].keys(), QStringList({"define_caption", "define_id", "define_displayable",
                                                     "define_rateable", "define_type", "define_number"}));

    const Document goals = parse(db->ExportTableAsXML("goals", "goals"));
    ASSERT_TRUE(goals.parsed);
    EXPECT_TRUE(goals.data.items.isEmpty());

    db->Plan->Signs = "signs";
    // The table export reads stored rows, so the changed object must be saved first.
    DBShared::SaveObject(db.get(), db->Plan.get(), QString(), true, true);
    const Document plan = parse(db->ExportTableAsXML("plan", "MerPlanData"));
    ASSERT_EQ(plan.data.items.size(), 1);
    EXPECT_FALSE(plan.data["0"].keys().contains("ID"));
    EXPECT_EQ(plan.data["0"]["plan_signs"].text, "signs");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Covers a day table with fewer columns, whose `TxtTriggers` gets no key in the export, and a
// table exported under its own column names. There `ID` is kept, unlike in the plan export, but
// the secret columns are left out.
TEST_F(ExportTest, UpgradedDayTableAndUnknownTablesAndSecrets)
{
    exec({"ALTER TABLE Merdate RENAME TO Old",
          "CREATE TABLE Merdate (DatMerrowin date, intFelt integer, "
          "TxtTriggers varchar, demo integer)",
          "INSERT INTO Merdate VALUES ('2010-01-01', 4, 'Arguing,', 1)"});
    const Document days = parse(db->ExportTableAsXML("data", "Merdate"));
    EXPECT_EQ(days.data["0"].keys(), QStringList({"data_date", "data_mood", "data_demo"}));
    EXPECT_EQ(days.data["0"]["data_demo"].text, "false");

    db->Setting->PwAnswer = "answer";
    db->Setting->PwQuestion = "question";
    db->Setting->WebPassword = "password";
    DBShared::SaveObject(db.get(), db->Setting.get(), QString(), true, true);
    const QString text = db->ExportTableAsXML("settings", "MerSettings");
    const Document settings = parse(text);
    ASSERT_TRUE(settings.parsed);
    const QStringList keys = settings.data["0"].keys();
    EXPECT_TRUE(keys.contains("StayTitle"));
    EXPECT_TRUE(keys.contains("ID"));
    for (const char* secret : {"PwAnswer", "PwQuestion", "WebPassword"})
        EXPECT_FALSE(keys.contains(secret)) << secret;
    // Searches the raw text, so a secret would also be found under another key. The search is
    // case-sensitive, so a name such as `PwAnswer` would not match by itself.
    EXPECT_FALSE(text.contains("answer"));
    EXPECT_FALSE(text.contains("password"));
}

TEST_F(ExportTest, FailedTableExportIsEmptyAndReported)
{
    // A failure shows up in two ways: the result is an empty string, and exactly one dialog names
    // the SQL error and the method.
    EXPECT_EQ(db->ExportTableAsXML("x", "no_such_table"), "");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().message,
              "Internal error occurred: no such table: no_such_table (MerDatabase.ExportTableAsXML)");
}

TEST_F(ExportTest, SettingsDocumentHasTheThirtyOneEntries)
{
    // Changed in memory only and never saved, yet expected in the document: this export takes its
    // values from the objects, not from the table. Unlike the table export it keeps "]]>" intact,
    // but it too drops the control character.
    db->Setting->StayTitle = "Stay ]]> well" + QString(QChar(2));
    db->CoreDefine->LabelText = "more";
    const Document doc = parse(db->ExportSettingsAsXML());
    ASSERT_TRUE(doc.parsed);
    EXPECT_EQ(doc.tablename, "setting");
    const QStringList keys = doc.data.keys();
    ASSERT_EQ(keys.size(), 31);
    EXPECT_EQ(keys.mid(0, 9),
              QStringList({"StayTitle", "TriggerTitle", "SymptomTitle", "DefaultChartsView", "ReportDays",
                           "ModificationTime", "slider1_long_title", "slider1_short_title", "slider1_abbr"}));
    EXPECT_EQ(keys.last(), "radio_label3");
    EXPECT_EQ(doc.data["StayTitle"].text, "Stay ]]> well");
    EXPECT_EQ(doc.data["ModificationTime"].text, "-2082844801");
    EXPECT_EQ(doc.data["ReportDays"].text, "7");
    EXPECT_EQ(doc.data["slider2_abbr"].text, "Coped");
    EXPECT_EQ(doc.data["slider4_label2"].text, "more");
    EXPECT_EQ(doc.data["radio_label3"].text, "N/A");
    EXPECT_FALSE(keys.contains("slider3_abbr"));

    // The export subtracts 2082844800 from `LastModification`, so this sum must come out as
    // 1234567890. The value -2082844801 expected earlier corresponds to a `LastModification` of
    // -1.
    db->Setting->LastModification = 2082844800.0 + 1234567890.0;
    EXPECT_EQ(parse(db->ExportSettingsAsXML()).data["ModificationTime"].text, "1234567890");
}

TEST_F(ExportTest, TemplatesDocument)
{
    EXPECT_TRUE(parse(db->ExportTemplatesAsXML()).data.items.isEmpty());

    const Date noon(2010, 6, 1, 12, 0, 0);
    // The rows are built around the links between criteria: criterion 0 points back to 4 and
    // forward to 9, which does not exist, and criterion 1 points forward to 0. The row with index
    // 4 is inserted first, so the expected order must come from the index and not from insertion.
    exec({QStringLiteral("INSERT INTO template VALUES ('Bad & <days>', '%1', 1, 0, 0)").arg(noon.SQLDateTime()),
          "INSERT INTO template VALUES ('empty', 'not a date', 0, 1, 1)",
          "INSERT INTO template VALUES ('sub first', '2010-01-01 00:00:00', 0, 0, 2)",
          // main criteria 0..3, then the day-before criterion of criterion 0 at 4
          "INSERT INTO templateitem (item_template_name, item_query_index, item_query_criteria, item_query_issub, "
          "item_query_sublastidx, item_query_subnextidx, item_query_target, item_query_targetsub, "
          "item_value_integer, item_value_real, item_value_string) VALUES "
          "('Bad & <days>', 4, 0, 1, -1, -1, 'MED_TAKEN', '', 2, NULL, NULL),"
          "('Bad & <days>', 0, 2, 0, 4, 9, 'SLEEP_HOURS', '', NULL, 8, NULL),"
          "('Bad & <days>', 1, 0, 0, -1, 0, 'STAYWELL', 'WALKING', 0, NULL, NULL),"
          "('Bad & <days>', 2, 0, 0, -1, -1, 'TRIGGER', 'Gone', -2, NULL, NULL),"
          "('Bad & <days>', 3, 4, 0, -1, -1, 'NOTES', '12', NULL, NULL, 'x ]]> y'),"
          "('sub first', 0, 0, 1, -1, -1, 'MOOD', '', 5, NULL, NULL)"});

    const Document doc = parse(db->ExportTemplatesAsXML());
    ASSERT_TRUE(doc.parsed);
    EXPECT_EQ(doc.tablename, "template");
    ASSERT_EQ(doc.data.keys(), QStringList({"0", "1", "2"}));
    const Node& t = doc.data["0"];
    EXPECT_EQ(t.keys(), QStringList({"template_date", "template_name", "template_order", "template_relation",
                                     "template_sort", "template_query"}));
    EXPECT_EQ(t["template_date"].text, QString::number(noon.toUtc().toSecsSinceEpoch()));
    EXPECT_EQ(t["template_name"].text, "Bad & <days>");
    EXPECT_EQ(t["template_relation"].text, "OR");
    EXPECT_EQ(t["template_sort"].text, "ASC");

    const Node& q = t["template_query"];
    // Criterion 4 is marked as a sub-criterion, so it is not listed by itself and appears only
    // inside the `dayBefore` of criterion 0.
    ASSERT_EQ(q.keys(), QStringList({"0", "1", "2", "3"}));
    const Node& sleep = q["0"];
    EXPECT_EQ(sleep.keys(), QStringList({"criteria", "dayBefore", "dayAfter", "target", "subTarget", "value"}));
    EXPECT_EQ(sleep["value"].text, "8.0");
    // A linked criterion has no `dayBefore` or `dayAfter` keys of its own, so nesting stops after
    // one level.
    EXPECT_EQ(sleep["dayBefore"].keys(), QStringList({"criteria", "target", "subTarget", "value"}));
    EXPECT_EQ(sleep["dayBefore"]["target"].text, "MED_TAKEN");
    EXPECT_EQ(sleep["dayBefore"]["value"].text, "-1");
    EXPECT_TRUE(sleep["dayAfter"].items.isEmpty()); // link past the end
    EXPECT_EQ(q["1"]["subTarget"].text, "7");       // first caption match, without regard to case
    EXPECT_EQ(q["1"]["value"].text, "-1");
    EXPECT_EQ(q["1"]["dayAfter"]["target"].text, "SLEEP_HOURS"); // a link to a main criterion
    // "Gone" matches no caption in the trigger list, so the text is exported in place of an ID.
    EXPECT_EQ(q["2"]["subTarget"].text, "Gone");
    EXPECT_EQ(q["2"]["value"].text, "-2");
    EXPECT_EQ(q["3"]["subTarget"].text, "12");
    EXPECT_EQ(q["3"]["value"].text, "x ]]> y");

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The stored text "not a date" cannot be read, so the current time is exported. The margin of
    // five seconds allows for the time between the export and the reading of the clock.
    EXPECT_NEAR(doc.data["1"]["template_date"].text.toLongLong(), now, 5);
    EXPECT_EQ(doc.data["1"]["template_sort"].text, "DESC");
    EXPECT_TRUE(doc.data["1"]["template_query"].items.isEmpty());
    EXPECT_TRUE(doc.data["1"]["template_query"].record || doc.data["1"]["template_query"].text.isEmpty());
    // The only criterion of this template is a sub-criterion at index 0, which leaves the query
    // without entries.
    EXPECT_TRUE(doc.data["2"]["template_query"].items.isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// The stored date text carries no zone, so the same two rows must give different moments in
// different zones. Summer and winter are both tested because the offset must be that of the date
// itself: in a zone one hour ahead of UTC, two in summer, noon is 10:00 UTC in June and 11:00 UTC
// in December.
TEST_F(ExportTest, TemplateDateIsTheMomentOfItsLocalWallClockInEveryZone)
{
    exec({"INSERT INTO template VALUES ('summer', '2010-06-01 12:00:00', 0, 0, 0)",
          "INSERT INTO template VALUES ('winter', '2010-12-01 12:00:00', 0, 0, 1)"});
    for (const QByteArray& zone : ScopedTimeZone::testZones()) {
        ScopedTimeZone tz(zone);
        const Document doc = parse(db->ExportTemplatesAsXML());
        ASSERT_TRUE(doc.parsed);
        // Built after the zone is switched, since `Qt::LocalTime` is resolved with the zone in
        // force at that time.
        const QDateTime summer(QDate(2010, 6, 1), QTime(12, 0), Qt::LocalTime);
        const QDateTime winter(QDate(2010, 12, 1), QTime(12, 0), Qt::LocalTime);
        EXPECT_EQ(doc.data["0"]["template_date"].text, QString::number(summer.toSecsSinceEpoch())) << zone.constData();
        EXPECT_EQ(doc.data["1"]["template_date"].text, QString::number(winter.toSecsSinceEpoch())) << zone.constData();
    }
}
