#include "ProgramRun.h"
#include "QtPrinters.h"
#include "platform/UpdatePackage.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {

// The program's build, installed the way the README tells a user to install it.
const QString kBuild = QStringLiteral(MERROWIN_BUILD_DIR);

struct ProcessResult
{
    bool finished = false;
    int exitCode = -1;
    QString output;
};

ProcessResult run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env, int timeoutMs,
                  const QString& folder = QString())
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    ProcessResult r;
    r.finished = child.waitForStarted(timeoutMs) && child.waitForFinished(timeoutMs);
    if (!r.finished) {
        child.kill();
        child.waitForFinished(10000);
    }
    r.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    r.output = QString::fromLocal8Bit(child.readAll());
    return r;
}

// Splits the raw Exec value into its arguments as the Desktop Entry rules read it.
QStringList execArguments(const QString& raw)
{
    // The value is a string first: "\\" stands for one backslash.
    QString value;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == QLatin1Char('\\') && i + 1 < raw.size() && raw.at(i + 1) == QLatin1Char('\\'))
            ++i;
        value += raw.at(i);
    }
    QStringList args;
    QString current;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < value.size()) {
                current += value.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = any = true;
        } else if (c == QLatin1Char(' ')) {
            if (any || !current.isEmpty())
                args.append(current);
            current.clear();
            any = false;
        } else if (c == QLatin1Char('%') && i + 1 < value.size() && value.at(i + 1) == QLatin1Char('%')) {
            current += value.at(++i);
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        args.append(current);
    return args;
}

// The raw value of a key of the desktop entry's main group.
QString entryValue(const QString& file, const QString& key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return QString();
}

// The files of the build folder that an install writes: the list of the installed files, which
// a user removes an install by, and the desktop entry before it is installed.
const QStringList kWrittenByAnInstall = {QStringLiteral("install_manifest.txt"),
                                         QStringLiteral("resources/merrowin.desktop")};

// What a file is now: absent, or the hash of its bytes and the time of its last change.
QString fileState(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("absent");
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()) +
           QLatin1Char(' ') + QFileInfo(path).fileTime(QFileDevice::FileModificationTime).toString(Qt::ISODateWithMs);
}

// Replaces the one occurrence of `from` in `text`; false when it does not occur exactly once.
bool replaceOnce(QByteArray& text, const QString& from, const QString& to)
{
    if (text.count(from.toUtf8()) != 1)
        return false;
    text.replace(from.toUtf8(), to.toUtf8());
    return true;
}

// The build's install script, the very one `cmake --install` runs, copied into `folder` with what
// it writes into the build folder (kWrittenByAnInstall) written into `folder` instead. Empty when
// the script is not of the expected form.
QString installScriptIn(const QString& folder)
{
    QFile top(kBuild + QStringLiteral("/cmake_install.cmake"));
    QFile resources(kBuild + QStringLiteral("/resources/cmake_install.cmake"));
    if (!top.open(QIODevice::ReadOnly) || !resources.open(QIODevice::ReadOnly))
        return QString();
    QByteArray topText = top.readAll();
    QByteArray resourcesText = resources.readAll();
    const QString resourcesCopy = folder + QStringLiteral("/resources_install.cmake");
    const bool moved = replaceOnce(resourcesText, QStringLiteral("\"%1/resources/merrowin.desktop\"").arg(kBuild),
                                   QStringLiteral("\"%1/merrowin.desktop\"").arg(folder)) &&
                       replaceOnce(topText, QStringLiteral("include(\"%1/resources/cmake_install.cmake\")").arg(kBuild),
                                   QStringLiteral("include(\"%1\")").arg(resourcesCopy)) &&
                       replaceOnce(topText, QStringLiteral("file(WRITE \"%1/${CMAKE_INSTALL_MANIFEST}\"").arg(kBuild),
                                   QStringLiteral("file(WRITE \"%1/${CMAKE_INSTALL_MANIFEST}\"").arg(folder));
    const QString topCopy = folder + QStringLiteral("/cmake_install.cmake");
    QFile topOut(topCopy), resourcesOut(resourcesCopy);
    if (!moved || !topOut.open(QIODevice::WriteOnly) || topOut.write(topText) != topText.size() ||
        !resourcesOut.open(QIODevice::WriteOnly) || resourcesOut.write(resourcesText) != resourcesText.size())
        return QString();
    return topCopy;
}

// Ends every process that runs a program from under `folder` (the installed diary program and
// any agent it started), by its id.
void endProcessesUnder(const QString& folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool number = false;
        const int id = pid.toInt(&number);
        if (!number)
            continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (exe.startsWith(root))
            ::kill(pid_t(id), SIGKILL);
    }
}

class InstallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        for (const QString& file : kWrittenByAnInstall)
            m_buildFilesBefore.append(fileState(kBuild + QLatin1Char('/') + file));
        // A space in the prefix: the desktop entry must quote the program's path.
        m_prefix = m_tmp.path() + QStringLiteral("/my prefix");
        // What `cmake --install build --prefix PREFIX` does, with the build folder left as it was.
        const QString script = installScriptIn(m_tmp.path());
        ASSERT_FALSE(script.isEmpty()) << "the build's install script has changed its form";
        const ProcessResult install =
            run(QStringLiteral(MERROWIN_CMAKE),
                {QStringLiteral("-DCMAKE_INSTALL_PREFIX=") + m_prefix, QStringLiteral("-P"), script},
                QProcessEnvironment::systemEnvironment(), 300000, m_tmp.path());
        ASSERT_TRUE(install.finished) << install.output.toStdString();
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    }
    void TearDown() override { endProcessesUnder(m_prefix); }

    QString entry() const { return m_prefix + QStringLiteral("/share/applications/merrowin.desktop"); }

    QTemporaryDir m_tmp;
    QString m_prefix;
    QStringList m_buildFilesBefore;
};

// A user who installed, then ran the tests, still removes the install by the build's manifest.
TEST_F(InstallTest, TheInstallLeavesTheBuildAsItWasAndListsEveryFileItPut)
{
    QStringList buildFilesNow;
    for (const QString& file : kWrittenByAnInstall)
        buildFilesNow.append(fileState(kBuild + QLatin1Char('/') + file));
    EXPECT_EQ(buildFilesNow, m_buildFilesBefore) << kWrittenByAnInstall.join(QLatin1Char(' ')).toStdString();

    QFile manifest(m_tmp.filePath(QStringLiteral("install_manifest.txt")));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    QStringList listed = QString::fromUtf8(manifest.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList installed;
    QDirIterator files(m_prefix, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext())
        installed.append(files.next());
    listed.sort();
    installed.sort();
    EXPECT_EQ(listed, installed);
    EXPECT_TRUE(listed.contains(entry()));
}

TEST_F(InstallTest, PrefixHoldsBothProgramsTheResourcesAValidDesktopEntryAndTheIcons)
{
    for (const char* program : {"Merrowin", "MerrowinAgent"}) {
        const QFileInfo exe(m_prefix + QStringLiteral("/bin/") + QLatin1String(program));
        EXPECT_TRUE(exe.isFile() && exe.isExecutable()) << program;
    }
    EXPECT_TRUE(QFileInfo(m_prefix + QStringLiteral("/lib/merrowin/webview.so")).isFile());
    // A whole install of its own: an update may replace it.
    EXPECT_EQ(UpdatePackage::LayoutProblem(m_prefix), QString());
    const QString resources = m_prefix + QStringLiteral("/share/merrowin/resources");
    for (const char* item : {"Charts/js/jquery.flot.js", "Charts/js/jquery.js", "merrowin_help/help_osx.pdf",
                             "dataicon.png", "app_icon_128.png", "appicon/merrowin-48.png"})
        EXPECT_TRUE(QFileInfo(resources + QLatin1Char('/') + QLatin1String(item)).isFile()) << item;
    // Nothing of the sources that only the build reads.
    EXPECT_FALSE(QFileInfo::exists(resources + QStringLiteral("/pictures")));
    EXPECT_FALSE(QFileInfo::exists(resources + QStringLiteral("/desktop")));
    EXPECT_FALSE(QFileInfo::exists(resources + QStringLiteral("/CMakeLists.txt")));

    const ProcessResult validate =
        run(QStringLiteral("desktop-file-validate"), {entry()}, QProcessEnvironment::systemEnvironment(), 60000);
    ASSERT_TRUE(validate.finished) << "desktop-file-validate (package desktop-file-utils) did not run";
    EXPECT_EQ(validate.exitCode, 0) << validate.output.toStdString();
    EXPECT_EQ(validate.output.trimmed(), QString()) << validate.output.toStdString();

    EXPECT_EQ(execArguments(entryValue(entry(), QStringLiteral("Exec"))),
              QStringList{m_prefix + QStringLiteral("/bin/Merrowin")});
    EXPECT_EQ(entryValue(entry(), QStringLiteral("TryExec")), m_prefix + QStringLiteral("/bin/Merrowin"));
    EXPECT_EQ(entryValue(entry(), QStringLiteral("Icon")), QStringLiteral("merrowin"));
    EXPECT_EQ(entryValue(entry(), QStringLiteral("Name")), QStringLiteral("Merrowin"));

    const QString hicolor = m_prefix + QStringLiteral("/share/icons/hicolor");
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QImageReader icon(hicolor + QStringLiteral("/%1x%1/apps/merrowin.png").arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size << " " << icon.errorString().toStdString();
    }
    QFile svg(hicolor + QStringLiteral("/scalable/apps/merrowin.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
}

TEST_F(InstallTest, InstalledProgramStartedFromItsDesktopEntryFindsItsResourcesAndOpensItsWindow)
{
    const QStringList command = execArguments(entryValue(entry(), QStringLiteral("Exec")));
    ASSERT_EQ(command.size(), 1);

    // A new user: a home of its own, nothing of the build in the environment.
    const QString home = m_tmp.path() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(home));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "MERROWIN_RESOURCES", "MERROWIN_SMALL_SCREEN"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The program closes its main window once it has been painted, as a user closing it would.
    env.insert(QStringLiteral("MERROWIN_QUIT_WHEN_SHOWN"), QStringLiteral("1"));

    // Started from elsewhere than its folder: it finds its resources by its own place.
    const ProcessResult started = run(command.first(), {}, env, 240000, home);
    const std::string output = started.output.toStdString();
    ASSERT_TRUE(started.finished) << "still running (a message box in the way?): " << output;
    EXPECT_EQ(started.exitCode, 0) << output;

    const QString support = home + QStringLiteral("/.local/share/Merrowin");
    // The main window opened on a new diary...
    EXPECT_TRUE(QFileInfo(support + QStringLiteral("/Merrowin.rsd")).isFile()) << output;
    // ...after the chart component was copied from the installed resources.
    EXPECT_TRUE(QFileInfo(support + QStringLiteral("/Charts/js/jquery.flot.js")).isFile()) << output;
}

// The installed program finds its web viewer from its own place and shows the report with it.
TEST_F(InstallTest, InstalledProgramShowsTheReportWithItsOwnWebViewer)
{
    const QString home = m_tmp.path() + QStringLiteral("/viewer-home");
    ASSERT_TRUE(QDir().mkpath(home));
    ProgramRun program({QStringLiteral("main"), QStringLiteral("type:EditField1:7"),
                        QStringLiteral("action:ViewReport"), QStringLiteral("web"), QStringLiteral("action:FileQuit")},
                       home + QStringLiteral("/driver.log"));
    program.setProgram(m_prefix + QStringLiteral("/bin/Merrowin"));
    program.setVariable(QStringLiteral("HOME"), home);
    program.setVariable(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    program.setVariable(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    program.setVariable(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.waitForStep(QStringLiteral("action:FileQuit"))) << program.report().toStdString();
    ASSERT_TRUE(program.waitForEnd()) << program.report().toStdString();
    EXPECT_TRUE(program.endedNormally()) << program.report().toStdString();
    EXPECT_FALSE(program.driverLog().filter(QStringLiteral("/MerrowinReport.html")).isEmpty())
        << program.report().toStdString();
}

} // namespace
