#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "MerTest.h"
#include "app/App.h"
#include "app/Window_main.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "platform/SysLog.h"
#include "support/GlobalFunctions.h"

// A main window whose saves can be made to fail.
class TestWindow : public Window_main
{
public:
    bool saveResult = true;
    int saves = 0;
    bool planSaveResult = true;
    bool Save(bool) override
    {
        ++saves;
        if (saveResult)
            IsChange = false;
        return saveResult;
    }
    bool PlanStrSave() override { return planSaveResult; }
};

// A fresh diary and a main window opened on it (not shown), with the system log recorded.
class MainWindowFixture : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        // The module switch as the start-up leaves it; a test that starts the program sets it
        // itself, and the switch is given back as it was found.
        m_moduleSwitch = GlobalFunctions::TurnOnModule;
        GlobalFunctions::TurnOnModule = false;
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        App::MainWindowLoaded = false;
        App::IsQuiting = false;
        AppShared::EndingRun = false;
        GlobalFunctions::NoBackupTold = false;
        SysLog::setObserver([this](int, const QString& text) { log << text; });
        m_openUrl = App::OpenUrl;
        m_randomDraw = App::RandomDraw;
    }
    void TearDown() override
    {
        delete window;
        SysLog::setObserver(nullptr);
        GlobalFunctions::db.reset();
        App::RaiseServer.reset();
        App::Mu.reset();
        App::StepObserver = nullptr;
        Window_main::NetworkStepObserver = nullptr;
        App::OpenUrl = m_openUrl;
        App::RandomDraw = m_randomDraw;
        GlobalFunctions::TurnOnModule = m_moduleSwitch;
        MerTest::TearDown();
    }
    TestWindow* open()
    {
        window = new TestWindow;
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }

    TestWindow* window = nullptr;
    QStringList log;

private:
    std::function<bool(const QUrl&)> m_openUrl;
    std::function<int()> m_randomDraw;
    bool m_moduleSwitch = false;
};
