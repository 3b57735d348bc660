#pragma once

#include "MerTest.h"
#include "OldDiaryFiles.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "support/GlobalFunctions.h"

#include <QDir>
#include <QLocale>
#include <QVariant>

// The program's own short dates ("1/28/21") while it lives, whatever language the machine names;
// a test that wants a user's form sets a locale of its own.
class ProgramDateForm
{
public:
    ProgramDateForm() { QLocale::setDefault(QLocale::c()); }
    ~ProgramDateForm() { QLocale::setDefault(m_saved); }
    ProgramDateForm(const ProgramDateForm&) = delete;
    ProgramDateForm& operator=(const ProgramDateForm&) = delete;

private:
    QLocale m_saved;
};

// A fresh diary for each test, with builders that insert days, item definitions and items
// directly, as the record page stores them.
class ChartsTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        reset();
        QDir().mkpath(supportPath());
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        exec({QStringLiteral("DELETE FROM RecordItemDefine"), QStringLiteral("DELETE FROM Merdate"),
              QStringLiteral("DELETE FROM RecordItem")});
    }
    void TearDown() override
    {
        reset();
        MerTest::TearDown();
    }
    static void reset()
    {
        GlobalFunctions::db.reset();
        GlobalFunctions::FPath.clear();
        GlobalFunctions::UserDefinedFilePath.clear();
        GlobalFunctions::DBBackFilePath.clear();
        GlobalFunctions::UnreachableDatabaseFolder.clear();
    }

    QString dbFile() const { return GlobalFunctions::DatabaseFilePath(); }

    // Runs the statements at once, or, while a batch is open, keeps them for its end.
    void exec(const QStringList& statements)
    {
        if (m_batching)
            m_batch += statements;
        else
            ASSERT_TRUE(OldDiaryFiles::run(dbFile(), statements));
    }
    void beginBatch() { m_batching = true; }
    void endBatch()
    {
        m_batching = false;
        exec(m_batch);
        m_batch.clear();
    }

    static QString quoted(const QVariant& v)
    {
        if (v.isNull())
            return QStringLiteral("NULL");
        if (v.typeId() == QMetaType::QString)
            return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
        return v.toString();
    }

    // One recorded day: mood, coped, sleep quality, sleep hours (NULL allowed), exercise,
    // medication (1 yes, 2 no, 3 n/a) and notes.
    void day(const QString& date, int mood = 5, int coped = 5, int quality = 5, const QVariant& hours = 7,
             int exercise = 30, int medication = 3, const QString& notes = QString())
    {
        exec({QStringLiteral("INSERT INTO Merdate (DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, "
                             "IntSleepHours, IntExercise, intmedications, TxtNotes, Demo) VALUES (%1, %2, %3, %4, "
                             "%5, %6, %7, %8, 1)")
                  .arg(quoted(date))
                  .arg(mood)
                  .arg(coped)
                  .arg(quality)
                  .arg(quoted(hours))
                  .arg(exercise)
                  .arg(medication)
                  .arg(quoted(notes))});
    }
    // An item definition of group type 0 (stay well), 1 (trigger) or 2 (symptom), shown on the
    // record page unless hidden.
    void define(int id, const QString& caption, int type, bool shown = true)
    {
        static const QStringList uiTypes = {QStringLiteral("Stay"), QStringLiteral("Trigger"),
                                            QStringLiteral("Symptom")};
        exec({QStringLiteral("INSERT INTO RecordItemDefine (Caption, ID, CanBeShowed, CanBeMarked, Used, UIType, "
                             "Type, Number) VALUES (%1, %2, %4, 1, 1, %5, %3, %2)")
                  .arg(quoted(caption))
                  .arg(id)
                  .arg(type)
                  .arg(shown ? 1 : 0)
                  .arg(quoted(uiTypes.value(type)))});
    }
    void item(const QString& date, int id, int value)
    {
        exec({QStringLiteral("INSERT INTO RecordItem (NoteDate, ItemID, ItemValue, IsCheck) VALUES (%1, %2, %3, 1)")
                  .arg(quoted(date))
                  .arg(id)
                  .arg(value)});
    }

    // The fixture diary of the chart tests: 28 January to 6 February 2021, with a day without
    // values, a day with notes holding quotes, '&', '<' and non-ASCII letters, and items of every
    // group (one whose definition was deleted).
    void fixtureDiary()
    {
        beginBatch();
        define(1, QStringLiteral("Walk"), 0);
        define(2, QStringLiteral("Long Walk"), 0);
        define(3, QStringLiteral("Stress <work>"), 1);
        define(4, QStringLiteral("Low \"mood\""), 2);
        define(5, QStringLiteral("Tea & cake"), 0);
        day(QStringLiteral("2021-01-28"), 7, 6, 5, 7.5, 30, 1,
            QStringLiteral("Said \"hi\" & <left>\r\nCaf\u00e9 na\u00efve\rback\\slash\nend"));
        item(QStringLiteral("2021-01-28"), 2, 3);
        item(QStringLiteral("2021-01-28"), 3, 0);
        item(QStringLiteral("2021-01-28"), 4, 7);
        item(QStringLiteral("2021-01-28"), 99, 4); // definition deleted
        day(QStringLiteral("2021-01-30"), 0, 0, 0, QVariant(), -1, 3);
        day(QStringLiteral("2021-01-31"), 3, 4, 8, -1, 0, 2);
        item(QStringLiteral("2021-01-31"), 1, 0);
        item(QStringLiteral("2021-01-31"), 5, 10);
        day(QStringLiteral("2021-02-01"), 9, 8, 7, 8, 45, 1, QStringLiteral("   "));
        day(QStringLiteral("2021-02-06"), 2, 2, 2, 5.25, 15, 2);
        endBatch();
    }

private:
    ProgramDateForm m_dateForm;
    bool m_batching = false;
    QStringList m_batch;
};
