#pragma once

#include "MerTest.h"
#include "OldDiaryFiles.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "platform/SqlDatabase.h"
#include "support/GlobalFunctions.h"

#include <QDir>

// The database object with its internal operations opened up for tests.
class ProbeDatabase : public MerDatabase
{
public:
    using MerDatabase::CreateModulesAndGoalsTables;
    using MerDatabase::GetAllTemplates;
    using MerDatabase::InsertItemDefineToDB;
    using MerDatabase::UpdateDBToV3;
    using MerDatabase::WriteOutResourceFile;
};

// A fresh, empty SQLite file in the test's home folder behind `db`, for the object store.
class StoreFileTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        db.setDatabaseFile(QDir(home()).filePath("Merrowin.rsd"));
        ASSERT_TRUE(db.CreateDatabaseFile());
        db.Close();
    }
    SqlDatabase db;
};

// Each test starts with a fresh support folder and the program-wide database state cleared.
class DatabaseTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        reset();
        GlobalFunctions::TurnOnModule = false;
        QDir().mkpath(supportPath());
    }
    void TearDown() override
    {
        reset();
        MerTest::TearDown();
    }
    static void reset()
    {
        GlobalFunctions::db.reset();
        GlobalFunctions::V2DB.reset();
        GlobalFunctions::FPath.clear();
        GlobalFunctions::UserDefinedFilePath.clear();
        GlobalFunctions::DBBackFilePath.clear();
        GlobalFunctions::UnreachableDatabaseFolder.clear();
        GlobalFunctions::NoBackupTold = false;
    }

    QString dbFile() const { return supportPath() + QStringLiteral("/Merrowin.rsd"); }

    // Runs statements on the diary file through a connection of the test's own.
    void exec(const QStringList& statements) { ASSERT_TRUE(OldDiaryFiles::run(dbFile(), statements)); }

    QString value(const QString& sql)
    {
        SqlDatabase conn(dbFile());
        if (!conn.Connect())
            return QStringLiteral("<no connection>");
        auto rs = conn.SQLSelect(sql);
        const QString v = (rs && !rs->IsEOF()) ? rs->IdxField(1).StringValue() : QStringLiteral("<no row>");
        conn.Close();
        return v;
    }

    // The texts of the dialogs shown so far (message and explanation joined).
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const Dialogs::Shown& s : dialogs.shown)
            texts << (s.explanation.isEmpty() ? s.message : s.message + QStringLiteral(" | ") + s.explanation);
        return texts;
    }
};
