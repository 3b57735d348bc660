#pragma once

#include <QDir>
#include <QMap>

#include "MerTest.h"
#include "OldDiaryFiles.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "modules/ModController.h"
#include "support/GlobalFunctions.h"

// A module whose records are given per day ('YYYY-MM-DD' → rows of cell texts).
class FixtureModule : public ModOutput
{
public:
    FixtureModule(const QString& name, const QList<QPair<QString, int>>& fields)
    {
        Name = name;
        for (const auto& f : fields) {
            ModFieldOutput field;
            field.Title = f.first;
            field.Width = f.second;
            Fields << field;
        }
    }
    QMap<QString, QList<QStringList>> days;
    int loads = 0;
    SqlHelpers::Exists Load(bool) override { return SqlHelpers::Exists::Of(true); }
    void LoadValues(const Date& day) override
    {
        ++loads;
        Values = days.value(day.SQLDate());
    }
};

// A fresh diary behind GlobalFunctions::db, with helpers to record days and items, and a
// module controller whose modules the test gives.
class ReportTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        GlobalFunctions::db.reset();
        GlobalFunctions::FPath.clear();
        GlobalFunctions::UserDefinedFilePath.clear();
        GlobalFunctions::DBBackFilePath.clear();
        QDir().mkpath(supportPath());
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        controller = std::make_unique<ModController>(nullptr, lists, nullptr);
        controller->ModuleSource = [this] { return modules; };
        dialogs.shown.clear(); // the controller's complaint that it has no window
    }
    void TearDown() override
    {
        controller.reset();
        GlobalFunctions::db.reset();
        MerTest::TearDown();
    }

    void exec(const QStringList& statements)
    {
        ASSERT_TRUE(OldDiaryFiles::run(supportPath() + "/Merrowin.rsd", statements));
    }
    static QString quoted(const QString& s) { return "'" + QString(s).replace("'", "''") + "'"; }
    // A recorded day: mood, coping, sleep quality, sleep hours ("NULL" for none), exercise,
    // medication and notes.
    void addDay(const QString& day, int mood, int coped, int quality, const QString& hours, int exercise,
                int medication, const QString& notes = QString())
    {
        exec({QString("INSERT INTO Merdate (DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, IntSleepHours, "
                      "IntExercise, intmedications, TxtNotes, Demo) VALUES ('%1', %2, %3, %4, %5, %6, %7, %8, 1)")
                  .arg(day)
                  .arg(mood)
                  .arg(coped)
                  .arg(quality)
                  .arg(hours)
                  .arg(exercise)
                  .arg(medication)
                  .arg(quoted(notes))});
    }
    // A checked item of the day (an item of the empty diary's list, or one added here).
    void checkItem(const QString& day, int id, int value)
    {
        exec({QString("INSERT INTO RecordItem (NoteDate, ItemID, ItemValue, IsCheck) VALUES ('%1', %2, %3, 1)")
                  .arg(day)
                  .arg(id)
                  .arg(value)});
    }
    void defineItem(int id, const QString& caption, int type)
    {
        exec({QString("INSERT INTO RecordItemDefine (Caption, ID, CanBeShowed, CanBeMarked, Used, UIType, Type, "
                      "Number) VALUES (%1, %2, 1, 1, 1, 'Stay', %3, %2)")
                  .arg(quoted(caption))
                  .arg(id)
                  .arg(type)});
    }
    static Date day(const QString& text)
    {
        Date d;
        d.setSQLDate(text);
        return d;
    }

    QList<ModulesListBox*> lists;
    std::unique_ptr<ModController> controller;
    QList<std::shared_ptr<ModOutput>> modules;
};
