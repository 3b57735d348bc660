#pragma once

#include <gtest/gtest.h>

#include "MerTest.h"
#include "OldDiaryFiles.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "isolate/QueryData.h"
#include "isolate/QueryItem.h"
#include "platform/SqlDatabase.h"
#include "record/CoreDataShared.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"

#include <QDir>
#include <QVariant>

// A criterion built in one line: target, operator code, value, item caption.
inline QueryData criterion(const QString& target, qint32 criteria, const QVariant& value,
                           const QString& item = QString(), qint32 relation = 0)
{
    QueryData q;
    q.Target = target;
    q.Criteria = criteria;
    q.Value = value;
    q.TargetSub = item;
    q.Relation = relation;
    return q;
}

// A criterion as text, every field but the group number (which a template load renumbers).
inline QString describe(const QueryData& q)
{
    return QStringLiteral("%1 %2 %3 '%4' %5 sub=%6 before=%7 after=%8 rel=%9")
        .arg(q.Target)
        .arg(q.Criteria)
        .arg(q.Value.toString(), q.TargetSub, QString::fromLatin1(q.Value.typeName()))
        .arg(q.IsSub)
        .arg(q.SubLastIdx)
        .arg(q.SubNextIdx)
        .arg(q.Relation);
}
inline QStringList describe(const QList<QueryData>& list)
{
    QStringList out;
    for (const QueryData& q : list)
        out << describe(q);
    return out;
}

// Operator codes, as the row editor offers them.
enum Op { Is = 0, IsNot = 1, Greater = 2, Less = 3, Contains = 4 };
// Item value codes.
enum ItemValue { Checked = -2, NotChecked = -3, NotRated = 0 };

// Every test gets a fresh diary database (GlobalFunctions::db on the support folder's
// "Merrowin.rsd"), with its own item definitions in place of the defaults, and builders that
// write days, items and definitions straight into the tables the record page fills.
class IsolateTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        GlobalFunctions::db.reset();
        GlobalFunctions::FPath.clear();
        GlobalFunctions::UserDefinedFilePath.clear();
        GlobalFunctions::DBBackFilePath.clear();
        GlobalFunctions::TurnOnModule = false;
        QDir().mkpath(supportPath());
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        exec({"DELETE FROM RecordItemDefine"});
        CoreDataShared::StayItems.clear();
        CoreDataShared::TiggersItems.clear();
        CoreDataShared::SymptomsItems.clear();
    }
    void TearDown() override
    {
        CoreDataShared::StayItems.clear();
        CoreDataShared::TiggersItems.clear();
        CoreDataShared::SymptomsItems.clear();
        GlobalFunctions::db.reset();
        GlobalFunctions::FPath.clear();
        GlobalFunctions::DBBackFilePath.clear();
        MerTest::TearDown();
    }

    QString dbFile() const { return GlobalFunctions::DatabaseFilePath(); }

    void exec(const QStringList& statements) { ASSERT_TRUE(OldDiaryFiles::run(dbFile(), statements)); }

    // Runs one insert on the open batch connection of buildDiary, or on a connection of its own.
    void insert(const QString& sql, const QVariantList& values)
    {
        if (m_batch) {
            ASSERT_TRUE(m_batch->SQLExecute(sql, values)) << m_batch->ErrorMessage().toStdString();
            return;
        }
        SqlDatabase conn(dbFile());
        ASSERT_TRUE(conn.Connect());
        ASSERT_TRUE(conn.SQLExecute(sql, values)) << conn.ErrorMessage().toStdString();
        ASSERT_TRUE(conn.Commit());
    }

    // One recorded day; a null QVariant writes NULL.
    void day(const QString& date, int mood, int coped, int sleepQuality, const QVariant& hours, int exercise,
             int medication, const QVariant& notes)
    {
        insert("INSERT INTO Merdate (DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, IntSleepHours, "
               "IntExercise, intmedications, TxtNotes, Demo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)",
               {date, mood, coped, sleepQuality, hours, exercise, medication, notes});
    }

    // One item definition; group 0 "Stay", 1 "Trigger", 2 "Symptom". It is also put in the
    // day's item lists, as the main window does when it loads the items.
    void item(int id, const QString& caption, int group, int number, bool shown = true)
    {
        static const char* const uiTypes[] = {"Stay", "Trigger", "Symptom"};
        insert("INSERT INTO RecordItemDefine (Caption, ID, CanBeShowed, CanBeMarked, Used, UIType, Type, Number) "
               "VALUES (?, ?, ?, 1, 1, ?, ?, ?)",
               {caption, id, shown ? QStringLiteral("True") : QStringLiteral("False"),
                QString::fromLatin1(uiTypes[group]), group, number});
        auto def = std::make_shared<ItemDefinition>();
        def->ID = id;
        def->Caption = caption;
        def->Type = group;
        def->Number = number;
        def->CanBeShowed = shown;
        (group == 0   ? CoreDataShared::StayItems
         : group == 1 ? CoreDataShared::TiggersItems
                      : CoreDataShared::SymptomsItems)
            .append(def);
    }

    // One RecordItem row of a day, as the day save writes it ("1" for a checked item).
    void mark(const QString& date, int itemId, int rating, const QVariant& isCheck = QStringLiteral("1"))
    {
        insert("INSERT INTO RecordItem (NoteDate, ItemID, ItemValue, IsCheck) VALUES (?, ?, ?, ?)",
               {date, itemId, rating, isCheck});
    }

    // A few days around a leap day and a new year, with items of every group.
    void buildDiary()
    {
        SqlDatabase batch(dbFile());
        ASSERT_TRUE(batch.Connect());
        m_batch = &batch;
        day("2008-02-28", 2, 5, 3, 7.5, 30, 1, "Walked 50% of the way");
        day("2008-02-29", 6, 0, 0, -1, -1, 2, "rainy_day");
        day("2008-03-01", 0, 7, 8, QVariant(), 0, 3, "It's fine");
        day("2009-02-28", 1, 3, 5, 8.0, 60, 1, "WALK in park, dull day");
        day("2009-03-01", 5, 5, 5, 6.0, 15, 3, QVariant());
        day("2009-12-31", 3, 2, 2, 9.0, 45, 2, "100% done");
        day("2010-01-01", 7, 8, 9, 5.5, 5, 1, "");

        item(1, "Walk", 0, 1);
        item(2, "Friend's call", 0, 2);
        item(3, "Hidden stay", 0, 3, false);
        item(4, "Stress", 1, 1);
        item(5, "Noise", 1, 2);
        item(6, "Walk", 1, 3);
        item(7, "Headache", 2, 1);

        mark("2008-02-28", 1, 0);
        mark("2008-02-28", 4, 0);
        mark("2008-02-29", 1, 4);
        mark("2008-02-29", 4, 0);
        mark("2008-02-29", 5, 6);
        mark("2008-03-01", 2, 0);
        mark("2008-03-01", 6, 0);
        mark("2009-02-28", 1, 8, QStringLiteral("True"));
        mark("2009-02-28", 7, 3);
        mark("2009-03-01", 1, 0, QStringLiteral("0")); // a row of the item, not checked
        mark("2009-12-31", 5, 0, 1);                   // checked, stored as a number
        // 2010-01-01 has no item rows at all.
        m_batch = nullptr;
        ASSERT_TRUE(batch.Commit());
    }

private:
    SqlDatabase* m_batch = nullptr;
};
