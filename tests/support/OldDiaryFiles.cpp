/*
 * Builds small SQLite files in older table layouts and reads files back as names or text. The
 * writers hand a list of SQL statements to one runner, which opens the file, executes them in
 * order and commits once at the end. The version 3 writer stacks a second batch on a finished
 * version 2 file, so a change to the version 2 statements reaches it too. The readers open their
 * own connection by path and give an empty result when it can't be opened.
 */
#include "OldDiaryFiles.h"

#include "platform/SqlDatabase.h"

namespace OldDiaryFiles {

// Stops at the first statement that fails, before the commit, so later statements may rely on the
// tables and rows of earlier ones. It is also called on a file that already has tables, for the
// second batch of version 3.
bool run(const QString& file, const QStringList& statements)
{
    SqlDatabase db(file);
    if (!db.CreateDatabaseFile())
        return false;
    for (const QString& s : statements) {
        if (!db.SQLExecute(s)) {
            // The caller gets only false, so the failing statement and the database's message are
            // printed here.
            qWarning("%s: %s", qPrintable(s), qPrintable(db.ErrorMessage()));
            return false;
        }
    }
    // The result of the commit is kept across Close, because a failed commit must also make the
    // whole run fail.
    const bool ok = db.Commit();
    db.Close();
    return ok;
}

// The version text goes between single quotes as it is, so it must hold no quote itself: "1.5"
// adds the row ('DatabaseVersion', '1.5').
bool writeVersion1(const QString& file, const QString& version)
{
    // There are no day rows here, only settings and one plan, whose Signs is NULL. The title key
    // is spelled STAYTITLE, against StayTitle in the version 2 file, so the two differ for a
    // comparison that minds case.
    QStringList s = {
        "CREATE TABLE MerDate (DatMerrowin Date, intFelt Integer, IntThingsWent Integer, IntSleepQuality Integer, "
        "IntSleepHours Double, IntExercise Integer, intmedications Integer, TxtSymptoms Varchar, TxtStrategies "
        "Varchar, TxtTriggers Varchar, BlnTrig1 Boolean, BlnTrig2 Boolean, BlnSympt1 Boolean, BlnSympt2 Boolean, "
        "BlnStrat1 Boolean, BlnStrat2 Boolean, txtNotes Varchar)",
        "CREATE TABLE MerPref (TxtTrig1 Varchar, TxtTrig2 Varchar, TxtSympt1 Varchar, TxtSympt2 Varchar, TxtStrat1 "
        "Varchar, TxtStrat2 Varchar)",
        "CREATE TABLE MerSysSet (PropName Varchar, PropValue Varchar)",
        "CREATE TABLE MerPlan (EDate Varchar, Triggers Varchar, Symptoms Varchar, Signs Varchar, StayWell Varchar, "
        "GettingHelp Varchar)",
        "INSERT INTO MerSysSet VALUES ('STAYTITLE', 'My Strategies')",
        "INSERT INTO MerSysSet VALUES ('TiggerTitle', 'My Triggers')",
        "INSERT INTO MerSysSet VALUES ('reportdefaultday', '14')",
        "INSERT INTO MerPlan VALUES ('2008-01-01', 'plan triggers', 'plan symptoms', NULL, 'plan stay', 'plan help')",
    };
    if (!version.isEmpty())
        s << QStringLiteral("INSERT INTO MerSysSet VALUES ('DatabaseVersion', '%1')").arg(version);
    return run(file, s);
}

bool writeVersion2(const QString& file)
{
    // The rows cover distinct cases: item 1 is recorded on the first day with value 4, item 2 on
    // the second with value 0, and item 3 has Used = 0 and no record. Columns that the MerDate
    // inserts don't name stay NULL. The doubled quote in the second note is stored as a single
    // one.
    QStringList s = {
        "Create Table MerDate (DatMerrowin Date,intFelt Integer,IntThingsWent Integer,IntSleepQuality "
        "Integer,IntSleepHours Double,IntExercise Integer,TxtTriggers Varchar,TxtSymptoms Varchar,TxtStraTegies "
        "Varchar,bLntrig1 Boolean,bLntrig2 Boolean,bLnSympt1 Boolean, bLnSympt2 Boolean,bLnstrat1 Boolean,bLnstrat2 "
        "Boolean,intmedications Integer,TxtNotes Varchar)",
        "Create Table RecordItem (NoteDate Varchar,ItemID Integer,ItemValue Integer,IsCheck Boolean)",
        "Create Table RecordItemDefine (Caption Varchar,ID Integer,CanBeShowed Boolean,CanBeMarked Boolean,Used "
        "Boolean,UIType Varchar,Type Integer,Number Integer)",
        "CREATE TABLE MerSysSet (PropName Varchar, PropValue Varchar)",
        "CREATE TABLE MerPlan (EDate Varchar, Triggers Varchar, Symptoms Varchar, Signs Varchar, StayWell Varchar, "
        "GettingHelp Varchar)",
        "CREATE TABLE MerPref (TxtTrig1 Varchar, TxtTrig2 Varchar, TxtSympt1 Varchar, TxtSympt2 Varchar, TxtStrat1 "
        "Varchar, TxtStrat2 Varchar)",
        "INSERT INTO MerSysSet VALUES ('DatabaseVersion', '2.0')",
        "INSERT INTO MerSysSet VALUES ('StayTitle', 'Keeping Well')",
        "INSERT INTO MerSysSet VALUES ('TiggerTitle', 'Set-offs')",
        "INSERT INTO MerSysSet VALUES ('LastModification', '3300000000')",
        "INSERT INTO MerSysSet VALUES ('ResearchOn', 'True')",
        "INSERT INTO MerPlan VALUES ('2008-01-01', 'T', 'S', 'Sg', 'SW', 'GH')",
        "INSERT INTO RecordItemDefine VALUES ('Walking', 1, 1, 1, 1, 'Stay', 0, 1)",
        "INSERT INTO RecordItemDefine VALUES ('Noise', 2, 1, 1, 1, 'Trigger', 1, 2)",
        "INSERT INTO RecordItemDefine VALUES ('Gone', 3, 1, 1, 0, 'Symptom', 2, 3)",
        "INSERT INTO MerDate (DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, IntSleepHours, IntExercise, "
        "intmedications, TxtNotes) VALUES ('2009-03-05', 6, 7, 8, 7.5, 30, 1, 'first day')",
        "INSERT INTO MerDate (DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, IntSleepHours, IntExercise, "
        "intmedications, TxtNotes) VALUES ('2009-03-06', 3, 4, 5, 6, 0, 2, 'it''s the second')",
        "INSERT INTO RecordItem VALUES ('2009-03-05', 1, 4, 1)",
        "INSERT INTO RecordItem VALUES ('2009-03-06', 2, 0, 1)",
    };
    return run(file, s);
}

bool writeVersion3KeyValue(const QString& file)
{
    // The second batch runs only if the first was committed. Its ALTER finds MerDate although it
    // writes Merdate, since SQLite ignores case in table names, and its UPDATE changes the
    // existing version row, so there is still just one.
    return writeVersion2(file) &&
           run(file,
               {"CREATE TABLE template (template_name varchar PRIMARY KEY, template_date datetime, template_relation "
                "integer, template_sort integer, template_order integer)",
                "CREATE TABLE templateitem (item_id integer PRIMARY KEY, item_template_name varchar, item_query_index "
                "integer, item_query_criteria integer, item_query_id integer, item_query_issub boolean, "
                "item_query_relation integer, item_query_sublastidx integer, item_query_subnextidx integer, "
                "item_query_target varchar, item_query_targetsub varchar, item_value_integer integer, item_value_real "
                "real, item_value_string varchar)",
                "ALTER TABLE  Merdate ADD COLUMN demo integer", "UPDATE Merdate SET demo = 1",
                "CREATE TABLE goals (goals_content varchar, goals_status varchar, goals_order integer, goals_type "
                "integer)",
                "INSERT INTO goals VALUES ('Walk daily', 'Open', 1, 0)",
                "UPDATE MerSysSet SET PropValue = '3.0' WHERE PropName = 'DatabaseVersion'"});
}

QStringList tables(const QString& file)
{
    // Names sort by byte value, SQLite's default, so capitals come first: MerPlan stands before
    // goals.
    SqlDatabase db(file);
    QStringList names;
    if (!db.Connect())
        return names;
    auto rs = db.SQLSelect(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (; rs && !rs->IsEOF(); rs->MoveNext())
        names << rs->IdxField(1).StringValue();
    db.Close();
    return names;
}

QStringList columns(const QString& file, const QString& table)
{
    SqlDatabase db(file);
    QStringList names;
    if (!db.Connect())
        return names;
    // The schema comes as a result set with one row per table column, its name in the ColumnName
    // field.
    auto rs = db.FieldSchema(table);
    for (; rs && !rs->IsEOF(); rs->MoveNext())
        names << rs->Field(QStringLiteral("ColumnName")).StringValue();
    db.Close();
    return names;
}

QString dump(const QString& file)
{
    QString out;
    SqlDatabase db(file);
    if (!db.Connect())
        return out;
    // The table list is fetched once, through a second connection that is closed again before the
    // first table is read.
    for (const QString& table : tables(file)) {
        out += QStringLiteral("== ") + table + QLatin1Char('\n');
        // Sorting by the first two columns makes the text independent of insertion order, except
        // among rows that agree in both. SQLite refuses the position 2 for a table with a single
        // column, so each table needs at least two.
        auto rs = db.SQLSelect(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1, 2"));
        for (; rs && !rs->IsEOF(); rs->MoveNext()) {
            QStringList row;
            for (int c = 1; c <= rs->FieldCount(); ++c) {
                const SqlField f = rs->IdxField(c);
                // Fields are numbered from 1. A settings row reads
                // "PropName=ResearchOn|PropValue=True"; NULL is spelled out so that it differs
                // from an empty string, which leaves nothing after the equals sign.
                row << rs->ColumnName(c) + QLatin1Char('=') + (f.IsNull() ? QStringLiteral("NULL") : f.StringValue());
            }
            out += row.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    db.Close();
    return out;
}

} // namespace OldDiaryFiles
