#include "MerTest.h"
#include "WaitFor.h"

#include "app/App.h"
#include "charts/ChartsShared.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

class ProbeApp : public App
{
public:
    using App::InstallAnyChart;
    using App::InstallAnyChartAhead;
};

// A resources folder of the test's own, holding a chart component set.
class ChartsSharedTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        resources = home() + "/resources";
        qputenv("MERROWIN_RESOURCES", resources.toUtf8());
        for (const QString& file : ChartsShared::ComponentFiles())
            write(resources + "/Charts/" + file, "source " + file.toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("MERROWIN_RESOURCES");
        MerTest::TearDown();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString charts() const { return supportPath() + "/Charts"; }

    QString resources;
};

TEST_F(ChartsSharedTest, UpdateReplacesEverySetFileAndLeavesThePageFiles)
{
    EXPECT_TRUE(ChartsShared::UpdateAnyCharts());
    for (const QString& file : ChartsShared::ComponentFiles())
        EXPECT_EQ(read(charts() + "/" + file), "source " + file.toUtf8());
    write(charts() + "/images/pen.gif", "changed");
    write(charts() + "/popcharts.html", "page");
    EXPECT_TRUE(ChartsShared::UpdateAnyCharts());
    EXPECT_EQ(read(charts() + "/images/pen.gif"), "source images/pen.gif");
    EXPECT_EQ(read(charts() + "/popcharts.html"), "page");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ChartsSharedTest, CheckCopiesOnlyWhatIsMissing)
{
    ASSERT_TRUE(ChartsShared::UpdateAnyCharts());
    write(charts() + "/js/jquery.js", "kept");
    QDir(charts() + "/styles").removeRecursively();
    ChartsShared::CheckAnyChart();
    EXPECT_EQ(read(charts() + "/js/jquery.js"), "kept");
    EXPECT_EQ(read(charts() + "/styles/style.css"), "source styles/style.css");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ChartsSharedTest, VersionMarkerFollowsTheContentOfTheSet)
{
    // A source without the renderer: the update leaves it missing and the marker unwritten.
    QFile::remove(resources + "/Charts/js/merrowincharts.js");
    ProbeApp::InstallAnyChart();
    EXPECT_FALSE(QFileInfo::exists(charts() + "/js/merrowincharts.js"));
    EXPECT_TRUE(QFileInfo::exists(charts() + "/js/jquery.js"));
    EXPECT_FALSE(QFileInfo::exists(charts() + "/version"));

    // The next start updates again; once every file is in place the marker names the set.
    write(resources + "/Charts/js/merrowincharts.js", "renderer");
    ProbeApp::InstallAnyChart();
    EXPECT_EQ(read(charts() + "/js/merrowincharts.js"), "renderer");
    const QByteArray first = read(charts() + "/version");
    EXPECT_EQ(first, ChartsShared::ComponentSetMarker().toUtf8());
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(QString::fromUtf8(first)).hasMatch()) << first.data();

    // The same set at the next start: only what went missing is copied back.
    write(charts() + "/js/jquery.js", "kept");
    QFile::remove(charts() + "/images/pen.gif");
    ProbeApp::InstallAnyChart();
    EXPECT_EQ(read(charts() + "/js/jquery.js"), "kept");
    EXPECT_EQ(read(charts() + "/images/pen.gif"), "source images/pen.gif");
    EXPECT_EQ(read(charts() + "/version"), first);

    // A program with a changed renderer replaces the whole set, whatever stamp the marker held.
    for (const QByteArray& marker : {first, QByteArray("20100601"), QByteArray("20300101\n"), QByteArray("")}) {
        SCOPED_TRACE(marker.toStdString());
        write(charts() + "/version", marker);
        const QByteArray renderer = "renderer after " + marker;
        write(resources + "/Charts/js/merrowincharts.js", renderer);
        ProbeApp::InstallAnyChart();
        EXPECT_EQ(read(charts() + "/js/merrowincharts.js"), renderer);
        EXPECT_EQ(read(charts() + "/js/jquery.js"), "source js/jquery.js");
        EXPECT_EQ(read(charts() + "/version"), ChartsShared::ComponentSetMarker().toUtf8());
        EXPECT_NE(read(charts() + "/version"), first);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ChartsSharedTest, ResourcesWithoutChartsMakeTheFoldersOnly)
{
    QDir(resources + "/Charts").removeRecursively();
    EXPECT_FALSE(ChartsShared::UpdateAnyCharts());
    for (const char* folder : {"images", "js", "styles"})
        EXPECT_TRUE(QFileInfo(charts() + "/" + folder).isDir()) << folder;
    EXPECT_TRUE(QDir(charts() + "/js").isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ChartsSharedTest, TheInstallAheadIsWaitedForAndTellsOnTheEventLoop)
{
    // A start installs beside its other steps; the charts wait for the files before they read them.
    ProbeApp::InstallAnyChartAhead();
    ChartsShared::WaitForInstall();
    for (const QString& file : ChartsShared::ComponentFiles())
        EXPECT_EQ(read(charts() + "/" + file), "source " + file.toUtf8());
    // The marker is written on the event loop's thread, once the install has come back to it.
    EXPECT_TRUE(
        WaitFor::state([&] { return read(charts() + "/version") == ChartsShared::ComponentSetMarker().toUtf8(); }));

    // A failed update is told there too, and leaves no marker.
    QDir(charts()).removeRecursively();
    write(charts() + "/js", "a file where the folder goes");
    ProbeApp::InstallAnyChartAhead();
    ChartsShared::WaitForInstall();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    ASSERT_TRUE(WaitFor::state([&] { return !dialogs.shown.isEmpty(); }));
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "An error occur when updating Merrowin charts.");
    EXPECT_EQ(read(charts() + "/version"), "<missing>");
}

} // namespace
