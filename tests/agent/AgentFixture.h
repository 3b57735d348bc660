#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "MerTest.h"
#include "agent/AgentControlFiles.h"
#include "platform/Clock.h"
#include "platform/ProgramLauncher.h"
#include "platform/SysLog.h"

// A support folder with its "Agent" folder, the clock set by the test, and the programs that
// would be opened and the log lines that would be written, recorded.
class AgentFixture : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        QDir().mkpath(agentFolder());
        ProgramLauncher::setStarter([this](const QString& program, const QStringList&) {
            opened << program;
            return true;
        });
        SysLog::setObserver([this](int, const QString& text) { log << text; });
    }
    void TearDown() override
    {
        ProgramLauncher::setStarter(nullptr);
        SysLog::setObserver(nullptr);
        Clock::setSource(nullptr);
        MerTest::TearDown();
    }

    QString agentFolder() const { return supportPath() + QStringLiteral("/Agent"); }
    QString agentProgram() const { return agentFolder() + QStringLiteral("/MerrowinAgent"); }

    static void write(const QString& file, const QByteArray& content)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    void writeSupport(const QString& name, const QString& text) { write(supportPath() + '/' + name, text.toUtf8()); }

    // An executable file named `name` in a folder of its own under the home folder.
    QString makeProgram(const QString& folder, const QString& name = QStringLiteral("Merrowin"),
                        const QByteArray& script = "#!/bin/sh\n")
    {
        const QString dir = home() + '/' + folder;
        QDir().mkpath(dir);
        const QString path = dir + '/' + name;
        write(path, script);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Sets the clock to a local date and time.
    static void setNow(const QDateTime& local)
    {
        Clock::setSource([local] { return local; });
    }

    QStringList opened;
    QStringList log;
};
