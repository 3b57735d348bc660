/*
 * Gives the preferences tests a main-window fixture in which starting a program only adds its path
 * to a list. SetUp runs the base first and then puts its own recorder in place; TearDown undoes
 * the global state before the base is torn down.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

#include "app/MainWindowFixture.h"
#include "database/GlobalFunctionsDB.h"
#include "platform/Clock.h"
#include "platform/ProgramLauncher.h"
#include "preferences/UpdateShared.h"
#include "support/GlobalFunctions.h"

// A fresh diary (see MainWindowFixture), the programs that would be opened recorded instead of
// started, and the update's run-time values reset.
class PreferencesFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        GlobalFunctions::TurnOnModule = false; // as the start-up leaves it
        GlobalFunctions::DBBackFilePath = GlobalFunctions::GetBackPath();
        // Returning true makes the caller believe the program started. The arguments are not kept.
        ProgramLauncher::setStarter([this](const QString& program, const QStringList&) {
            opened << program;
            return true;
        });
    }
    void TearDown() override
    {
        // The recorder holds a pointer to this fixture, so it must go before the fixture does.
        ProgramLauncher::setStarter(nullptr);
        Clock::setSource(nullptr);
        App::MuAgent.reset();
        GlobalFunctions::ForgetUserDatabaseFolder();
        UpdateShared::CheckedOnStartup = false;
        UpdateShared::IsDownloadNew = false;
        UpdateShared::NotImdQuit = false;
        UpdateShared::LastVersion.clear();
        UpdateShared::DownloadAddress.clear();
        UpdateShared::PackageDigest.clear();
        UpdateShared::NewVersionDesc.clear();
        UpdateShared::DownloadFile.clear();
        UpdateShared::DownloadFilePath.clear();
        MainWindowFixture::TearDown();
    }

    // A failed ASSERT leaves only this function; the calling test goes on.
    static void write(const QString& file, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // A missing file and an empty one both give an empty array.
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString support(const QString& name) const { return supportPath() + '/' + name; }

    QStringList opened;
};
