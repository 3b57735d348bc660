/*
 * Tests the shared helpers for whole files, folders, archives, hex text, dates, toolbars and
 * property cloning. File tests work under the fixture's home folder: they build input with
 * makeDir, makeTree, makeTar and write, and check results with read, which does not go through the
 * helpers under test. Folder removal runs a tool found through PATH, so a test can put a failing
 * one first; the fixture saves PATH and the resources variable and restores them after each test.
 * Names with quotes, backslashes and shell signs are used so that a quoting mistake shows up.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QToolBar>
#include <sys/stat.h>

#include "MerTest.h"
#include "ScopedTimeZone.h"
#include "ScopedUmask.h"
#include "platform/ShellTools.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

namespace {

// A folder name with characters that a command shell would treat specially.
const QString kOddName = QStringLiteral("odd 'name' \"dq\" \\back $HOME;*");

class KestrinSharedTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        m_path = qgetenv("PATH");
        m_resources = qgetenv("MERROWIN_RESOURCES");
    }
    void TearDown() override
    {
        qputenv("PATH", m_path);
        // qgetenv gives an empty array for an unset variable, so an empty value is restored by
        // unsetting it.
        if (m_resources.isEmpty())
            qunsetenv("MERROWIN_RESOURCES");
        else
            qputenv("MERROWIN_RESOURCES", m_resources);
        MerTest::TearDown();
    }

    QString makeDir(const QString& relative) const
    {
        const QString p = home() + QLatin1Char('/') + relative;
        QDir().mkpath(p);
        return p;
    }

    // A tool of this name, found before the real one, that prints the text and fails.
    void failingTool(const QString& name, const QString& complaint)
    {
        const QString bin = makeDir(QStringLiteral("fakebin"));
        // The text stands in single quotes in the script, so it must not contain one itself. echo
        // adds the newline that later ends the reported message.
        write(bin + QLatin1Char('/') + name, ("#!/bin/sh\necho '" + complaint + "' >&2\nexit 1\n").toUtf8());
        // Without the execute permission the search through PATH would pass over this file and
        // find the real tool.
        QFile::setPermissions(bin + QLatin1Char('/') + name,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Built from the saved PATH, so repeated calls do not pile up entries, and the real tools
        // stay reachable behind the fake one.
        qputenv("PATH", bin.toUtf8() + ':' + m_path);
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // The marker text tells a file that cannot be opened from an empty one, which would also
        // read as no bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // A folder holding a file and a sub-folder with a file.
    QString makeTree(const QString& relative)
    {
        const QString root = makeDir(relative);
        QDir().mkpath(root + QStringLiteral("/sub dir"));
        write(root + QStringLiteral("/top.txt"), "top");
        write(root + QStringLiteral("/sub dir/inner.txt"), "inner");
        return root;
    }

    QString makeTar(const QString& archive, bool gzip)
    {
        const QString src = makeTree(QStringLiteral("tarsrc/Agent App"));
        // -C enters the parent first, so the archive holds paths starting at "Agent App" and
        // unpacks to that folder, not to the whole path of the source.
        const auto r = ShellTools::run(
            QStringLiteral("tar"), {gzip ? QStringLiteral("czf") : QStringLiteral("cf"), archive, QStringLiteral("-C"),
                                    QFileInfo(src).absolutePath(), QStringLiteral("Agent App")});
        EXPECT_TRUE(r.ok()) << r.errors.toStdString();
        return archive;
    }

    QByteArray m_path;
    QByteArray m_resources;
};

} // namespace

using namespace KestrinShared;

TEST_F(KestrinSharedTest, WrittenTextReadsBackWithTheSameBytes)
{
    const QString file = home() + QStringLiteral("/value");
    // The samples cover no text, three kinds of line ending, a character outside the 16-bit range
    // and a leading U+FEFF. None may be translated or dropped: "a\r\nb" has to stay four bytes.
    const QString texts[] = {QString(), QStringLiteral("7"), QStringLiteral("a\r\nb\nc\r"),
                             QStringLiteral("Grüße \u263A \U0001F600"), QStringLiteral("\uFEFFstarts with a mark")};
    for (const QString& text : texts) {
        EXPECT_TRUE(WriteAllText(file, text));
        EXPECT_EQ(read(file), text.toUtf8());
        EXPECT_EQ(ReadAllText(file), text);
    }
    // A longer content replaced by a shorter one leaves nothing of the old.
    ASSERT_TRUE(WriteAllText(file, QStringLiteral("a long first content")));
    ASSERT_TRUE(WriteAllText(file, QStringLiteral("short")));
    EXPECT_EQ(read(file), QByteArray("short"));
}

TEST_F(KestrinSharedTest, ArbitraryBytesPassUnchanged)
{
    QByteArray all;
    // Values 0 to 255 take in NUL, line endings and sequences that are not valid UTF-8, so any
    // text handling on the way would show.
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    const QString file = home() + QStringLiteral("/image.rsd");
    ASSERT_TRUE(WriteAllBytes(file, all));
    EXPECT_EQ(read(file), all);
    EXPECT_EQ(ReadAllBytes(file), all);
}

TEST_F(KestrinSharedTest, ReadingWhatIsNoFileGivesEmptyText)
{
    write(home() + QStringLiteral("/empty"), QByteArray());
    // No path, no file, no content and a folder all read the same, so callers cannot tell a failed
    // read from an empty file.
    for (const QString& path :
         {QString(), home() + QStringLiteral("/missing"), home() + QStringLiteral("/empty"), home()}) {
        EXPECT_EQ(ReadAllText(path), QString()) << path.toStdString();
        EXPECT_TRUE(ReadAllBytes(path).isEmpty());
    }
}

// The program's own files (support folder, temporary folder) are the user's alone; a file saved
// where the user chose follows the umask.
TEST_F(KestrinSharedTest, OwnFilesArePrivateWhateverTheUmask)
{
    // With umask 022 a plain file comes out as 0666 less 022, which is 0644. The first two files
    // must be 0600 all the same, so the umask alone cannot give them their mode.
    const ScopedUmask open(022);
    const QString support = GlobalFunctions::SupportFolder();
    struct Case
    {
        QString file;
        int mode;
    };
    for (const Case& c : {Case{support + QStringLiteral("/LastLaunch"), 0600},
                          Case{QDir::tempPath() + QStringLiteral("/MerrowinReport.html"), 0600},
                          Case{home() + QStringLiteral("/Merrowin.csv"), 0644}}) {
        ASSERT_TRUE(WriteAllText(c.file, QStringLiteral("x")));
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(c.file).constData(), &st), 0);
        EXPECT_EQ(int(st.st_mode & 0777), c.mode) << c.file.toStdString();
    }
}

TEST_F(KestrinSharedTest, FailedWritesReportFalseAndKeepWhatWasThere)
{
    const QString folder = makeDir(QStringLiteral("folder"));
    write(folder + QStringLiteral("/inside"), "kept");
    // A folder at the path must be neither replaced by the new file nor emptied.
    EXPECT_FALSE(WriteAllText(folder, QStringLiteral("x")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(read(folder + QStringLiteral("/inside")), QByteArray("kept"));

    EXPECT_FALSE(WriteAllText(QString(), QStringLiteral("x")));
    EXPECT_FALSE(WriteAllText(home() + QStringLiteral("/no such folder/file"), QStringLiteral("x")));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/no such folder")));

    // A name of the longest length the file system allows leaves no room for the temporary
    // file beside it, so the replacement cannot be written: the old content must survive.
    const QString longName = home() + QLatin1Char('/') + QString(255, QLatin1Char('n'));
    write(longName, "old content");
    // Confirms that the file system takes 255 characters, so the failure below comes from the
    // replacement and not from the name.
    ASSERT_EQ(read(longName), QByteArray("old content"));
    EXPECT_FALSE(WriteAllText(longName, QStringLiteral("new content")));
    EXPECT_EQ(read(longName), QByteArray("old content"));
}

// A symbolic link planted where a whole file is written is replaced by the file; what it points
// at is never written, created or truncated.
TEST_F(KestrinSharedTest, WriteReplacesALinkAtThePathAndLeavesItsTargetAlone)
{
    const QString support = GlobalFunctions::SupportFolder();
    QDir().mkpath(support + QStringLiteral("/Charts"));
    const QString victim = makeDir(QStringLiteral("elsewhere")) + QStringLiteral("/victim");
    const QString victimFolder = makeDir(QStringLiteral("elsewhere/folder"));
    struct Case
    {
        QString path;
        QString linkTo;
        bool victimExists;
    };
    // The cases link to an existing file, to a file that does not exist and to a folder. Following
    // the link would change the file, create it or put something into the folder.
    for (const Case& c : {Case{support + QStringLiteral("/LastLaunch"), victim, true},
                          Case{support + QStringLiteral("/Charts/version"), victim, true},
                          Case{support + QStringLiteral("/ShowChartsAlert"), victim, false},
                          Case{support + QStringLiteral("/LastCheckTime"), victimFolder, true},
                          Case{home() + QStringLiteral("/Merrowin.csv"), victim, true}}) {
        SCOPED_TRACE(c.path.toStdString());
        // Removed on each round so that the dangling case does not find the victim left by the
        // case before.
        QFile::remove(victim);
        if (c.victimExists && c.linkTo == victim) {
            write(victim, "the victim's own content");
        }
        ASSERT_TRUE(QFile::link(c.linkTo, c.path));

        EXPECT_TRUE(WriteAllText(c.path, QStringLiteral("new text")));
        const QFileInfo written(c.path);
        // isFile() follows links, so isSymLink() has to rule out a link before it means anything.
        EXPECT_FALSE(written.isSymLink());
        EXPECT_TRUE(written.isFile());
        EXPECT_EQ(read(c.path), QByteArray("new text"));
        if (c.linkTo == victim) {
            EXPECT_EQ(read(victim), c.victimExists ? QByteArray("the victim's own content") : QByteArray("<missing>"));
        }
        EXPECT_TRUE(QDir(victimFolder).isEmpty());
        // Paths in the support folder must be private; the mode of the one outside depends on the
        // umask in force. lstat looks at the path itself, not at a link's target.
        if (c.path.startsWith(support)) {
            struct stat st = {};
            ASSERT_EQ(::lstat(QFile::encodeName(c.path).constData(), &st), 0);
            EXPECT_EQ(int(st.st_mode & 0777), 0600);
        }
        QFile::remove(c.path);
    }
}

TEST_F(KestrinSharedTest, ResourceFolderIsReturnedAndAMissingOneIsAsserted)
{
    const QString resources = makeDir(QStringLiteral("resources"));
    qputenv("MERROWIN_RESOURCES", resources.toUtf8());
    EXPECT_EQ(GetResourceFolder(), resources);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    const QString missing = home() + QStringLiteral("/gone");
    // A missing folder raises an assert box, but its path is still returned once the box is
    // answered.
    qputenv("MERROWIN_RESOURCES", missing.toUtf8());
    dialogs.add(QStringLiteral("Continue"));
    EXPECT_EQ(GetResourceFolder(), missing);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Failed Assert"));
    EXPECT_TRUE(dialogs.last().explanation.endsWith(
        QStringLiteral("\n\nLocation: KestrinShared.GetResourceFolder\nPosition: f.Exists\n"
                       "Description: Resources folder is not existed.")));
}

TEST_F(KestrinSharedTest, CopyFolderPlacesACopyInsideTheDestination)
{
    // Both paths contain quotes, a backslash, $HOME and an asterisk, so a copy that reached a
    // shell unquoted would land elsewhere or fail.
    const QString source = makeTree(kOddName);
    const QString destination = makeDir(QStringLiteral("dest ") + kOddName);
    ASSERT_TRUE(CopyFolder(source, destination, QString()));
    const QString copy = destination + QLatin1Char('/') + kOddName;
    EXPECT_EQ(read(copy + QStringLiteral("/top.txt")), QByteArray("top"));
    EXPECT_EQ(read(copy + QStringLiteral("/sub dir/inner.txt")), QByteArray("inner"));

    // With a new name the contents go into the destination's child of that name; the source stays.
    ASSERT_TRUE(CopyFolder(source, destination, QStringLiteral("Renamed")));
    EXPECT_EQ(read(destination + QStringLiteral("/Renamed/sub dir/inner.txt")), QByteArray("inner"));
    EXPECT_TRUE(QFileInfo::exists(source + QStringLiteral("/top.txt")));
}

TEST_F(KestrinSharedTest, CopyFolderReportsAFailedCopy)
{
    const QString destination = makeDir(QStringLiteral("dest"));
    EXPECT_FALSE(CopyFolder(QString(), destination, QString()));
    EXPECT_FALSE(CopyFolder(home() + QStringLiteral("/missing"), destination, QString()));
    EXPECT_FALSE(CopyFolder(makeTree(QStringLiteral("src")), QString(), QString()));
    EXPECT_TRUE(QDir(destination).isEmpty());
}

TEST_F(KestrinSharedTest, ArchivesOfEveryKindAreUnpackedAndTheirCopyRemoved)
{
    struct Case
    {
        QString kind;
        QString archive;
    };
    const QString zip = QStringLiteral(MERROWIN_TEST_FIXTURES "/support_lib/agent.zip");
    // Mixed case in ZIP and Tgz shows that the kind is compared without regard to case.
    const Case cases[] = {
        {QStringLiteral("zip"), zip},
        {QStringLiteral("ZIP"), zip},
        {QStringLiteral("tar"), makeTar(home() + QStringLiteral("/agent.tar"), false)},
        {QStringLiteral("Tgz"), makeTar(home() + QStringLiteral("/agent.tgz"), true)},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new folder for each case, numbered 1 to 4, so an "Agent App" from an earlier case
        // cannot satisfy the checks.
        const QString destination = makeDir(kOddName + QString::number(++n));
        const QString name = QFileInfo(c.archive).fileName();
        // An item named like the archive is replaced by the copy (and so disappears).
        write(destination + QLatin1Char('/') + name, "stale");

        EXPECT_TRUE(ExtractArchiveMac(c.archive, destination, c.kind)) << c.kind.toStdString();
        const QString unpacked = destination + QStringLiteral("/Agent App");
        EXPECT_TRUE(QFileInfo(unpacked).isDir()) << c.kind.toStdString();
        EXPECT_FALSE(QFileInfo::exists(destination + QLatin1Char('/') + name)) << c.kind.toStdString();
        EXPECT_TRUE(QFileInfo::exists(c.archive));
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(KestrinSharedTest, UnknownKindUnpacksNothingAndLeavesNoCopy)
{
    const QString destination = makeDir(QStringLiteral("dest"));
    // The file is a zip, but the kind argument decides how to unpack. An unknown one is no error:
    // the result is true, and no copy stays behind.
    EXPECT_TRUE(ExtractArchiveMac(QStringLiteral(MERROWIN_TEST_FIXTURES "/support_lib/agent.zip"), destination,
                                  QStringLiteral("rar")));
    EXPECT_TRUE(QDir(destination).isEmpty());
}

TEST_F(KestrinSharedTest, BrokenArchivesAreReportedAsFailures)
{
    const QString destination = makeDir(QStringLiteral("dest"));
    const QString badZip = home() + QStringLiteral("/bad agent.zip");
    write(badZip, "this is not a zip archive");
    EXPECT_FALSE(ExtractArchiveMac(badZip, destination, QStringLiteral("zip")));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.last().message.startsWith(
        QStringLiteral("An error occurred when extracting files from zip:\nbad agent.zip\n")));
    // The message must be longer than its fixed head, which shows that more detail follows without
    // tying the test to the wording.
    EXPECT_GT(dialogs.last().message.size(), QStringLiteral("An error occurred when extracting files from zip:\n"
                                                            "bad agent.zip\n")
                                                 .size());

    const QString badTgz = home() + QStringLiteral("/bad.tgz");
    write(badTgz, "this is not a tar archive");
    EXPECT_FALSE(ExtractArchiveMac(badTgz, destination, QStringLiteral("tgz")));
    // Still one dialog: a failed tar is told to the caller by false alone.
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(QDir(destination).isEmpty());
}

TEST_F(KestrinSharedTest, MissingArchiveOrDestinationGivesFalseWithoutCopying)
{
    const QString zip = QStringLiteral(MERROWIN_TEST_FIXTURES "/support_lib/agent.zip");
    const QString destination = makeDir(QStringLiteral("dest"));
    EXPECT_FALSE(ExtractArchiveMac(home() + QStringLiteral("/missing.zip"), destination, QStringLiteral("zip")));
    EXPECT_FALSE(ExtractArchiveMac(QString(), destination, QStringLiteral("zip")));
    EXPECT_FALSE(ExtractArchiveMac(zip, home() + QStringLiteral("/missing"), QStringLiteral("zip")));
    EXPECT_FALSE(ExtractArchiveMac(zip, QString(), QStringLiteral("zip")));
    EXPECT_TRUE(QDir(destination).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/missing")));
}

TEST_F(KestrinSharedTest, ArchiveInsideTheDestinationIsUnpackedAndKept)
{
    const QString destination = makeDir(QStringLiteral("dest"));
    const QString archive = destination + QStringLiteral("/agent.zip");
    ASSERT_TRUE(QFile::copy(QStringLiteral(MERROWIN_TEST_FIXTURES "/support_lib/agent.zip"), archive));
    EXPECT_TRUE(ExtractArchiveMac(archive, destination, QStringLiteral("zip")));
    EXPECT_EQ(read(destination + QStringLiteral("/Agent App/readme.txt")), QByteArray("hello agent\n"));
    // Here the source and the copy would be the same file, so the usual cleanup has to be left out
    // or the caller's archive would be lost.
    EXPECT_TRUE(QFileInfo::exists(archive));
}

TEST_F(KestrinSharedTest, RemoveFolderRemovesEverythingInside)
{
    const QString folder = makeTree(QStringLiteral("parent/") + kOddName);
    RemoveFolderMac(folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo(home() + QStringLiteral("/parent")).isDir());

    RemoveFolderMac(folder);
    RemoveFolderMac(QString());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(KestrinSharedTest, RemoveFolderShowsWhatTheToolPrinted)
{
    const QString folder = makeDir(QStringLiteral("parent/Agent"));
    failingTool(QStringLiteral("rm"), QStringLiteral("rm: cannot remove"));
    RemoveFolderMac(folder);
    ASSERT_EQ(dialogs.shown.size(), 1);
    // The message holds the heading, the command and the tool's output. The command enters the
    // parent and removes "Agent" by its bare name, with both parts quoted.
    EXPECT_EQ(dialogs.last().message, QStringLiteral("An error occurred when trying to remove folder:\ncd '") + home() +
                                          QStringLiteral("/parent'; rm -r 'Agent'\nrm: cannot remove\n"));
    EXPECT_TRUE(QFileInfo::exists(folder));
}

TEST_F(KestrinSharedTest, ConvertToHexPadsEveryByteButTheFirst)
{
    // The first byte has no leading zero and the later ones have two digits: 05 0A gives "5" and
    // "0A", so "50A". The text can have an odd length and then cannot be split into pairs from the
    // left.
    const struct
    {
        // The explicit lengths below matter where the bytes include NUL, since a plain literal
        // would end at the first one.
        QByteArray bytes;
        QString hex;
    } cases[] = {
        {QByteArray(), QString()},
        {QByteArray("\x07", 1), QStringLiteral("7")},
        {QByteArray("\x00\x00", 2), QStringLiteral("000")},
        {QByteArray("abc"), QStringLiteral("616263")},
        {QByteArray("\x05\x0A", 2), QStringLiteral("50A")},
        {QByteArray("\xAB\x05", 2), QStringLiteral("AB05")},
        {QByteArray("\x0F\xFF\x00", 3), QStringLiteral("FFF00")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertToHex(c.bytes), c.hex);
}

TEST_F(KestrinSharedTest, GreysAndThemeFallback)
{
    EXPECT_EQ(GreyColor(0), QColor(0, 0, 0));
    EXPECT_EQ(GreyColor(129), QColor(129, 129, 129));
    EXPECT_EQ(GreyColor(255), QColor(255, 255, 255));
    const QColor fallback(12, 34, 56, 78);
    EXPECT_EQ(GetThemeBrushColor(3, fallback), fallback);
}

TEST_F(KestrinSharedTest, ParseDateExtSetsTheDayAndKeepsTheTime)
{
    struct Case
    {
        const char* text;
        bool parsed;
        const char* day; // the resulting day (the start day when not parsed)
    };
    // Unpadded text such as 2010-3-5, a different separator and month or day 0 are refused, while
    // day 31 in April is accepted and becomes 1 May.
    const Case cases[] = {
        {"2010-03-05", true, "2010-03-05"},  {"2010-03-05 14:30:00", true, "2010-03-05"},
        {"2010-02-05", true, "2010-02-05"}, // from the 31st of a month, no slip into March
        {"2010-04-31", true, "2010-05-01"}, // past the month's end rolls over
        {"2010-3-5", false, "2011-01-31"},   {"2010/03/05", false, "2011-01-31"},
        {"2010-03-05-", true, "2010-03-05"}, // only the first ten characters count
        {"ab-cd-efgh", false, "2011-01-31"}, {"2010-00-05", false, "2011-01-31"},
        {"2010-03-00", false, "2011-01-31"},
    };
    for (const Case& c : cases) {
        // Starting on the 31st exposes the order of the steps: putting February in first would
        // make 31 February, which rolls to 3 March, and the day 5 would then give 5 March.
        Date date(2011, 1, 31, 14, 15, 16);
        EXPECT_EQ(ParseDateExt(QString::fromLatin1(c.text), date, QStringLiteral("-")), c.parsed) << c.text;
        EXPECT_EQ(date.SQLDateTime(), QString::fromLatin1(c.day) + QStringLiteral(" 14:15:16")) << c.text;
    }
}

TEST_F(KestrinSharedTest, ParseDateExtGivesTheMomentOfTheNewDayInEveryZone)
{
    for (const QByteArray& zone : ScopedTimeZone::testZones()) {
        ScopedTimeZone tz(zone);
        for (const char* text : {"2010-07-15", "2010-01-15"}) {
            // The start lies in the other half of the year, January for a July text and July for a
            // January one, so in zones with summer time the offset differs and must be worked out
            // again for the new day.
            Date date(2010, QByteArray(text).contains("-07-") ? 1 : 7, 20, 12, 0, 0);
            ASSERT_TRUE(ParseDateExt(QString::fromLatin1(text), date, QStringLiteral("-")));
            const Date noon = Date::fromQDateTime(
                QDateTime(QDate::fromString(QString::fromLatin1(text), Qt::ISODate), QTime(12, 0), Qt::LocalTime));
            EXPECT_EQ(date, noon) << zone.constData() << ' ' << text;
            EXPECT_EQ(date.TotalSeconds(), noon.TotalSeconds()) << zone.constData() << ' ' << text;
        }
    }
}

TEST_F(KestrinSharedTest, ParseDateExtCreatesAnAbsentDateOnlyWhenItParses)
{
    std::shared_ptr<Date> date;
    EXPECT_FALSE(ParseDateExt(QStringLiteral("2010-3-5"), date));
    EXPECT_FALSE(date);
    // Taken before the parse, since a created date gets the current time of day.
    const Date now;
    EXPECT_TRUE(ParseDateExt(QStringLiteral("2010-03-05"), date));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->SQLDate(), QStringLiteral("2010-03-05"));
    // Compared in minutes of the day with one minute of slack: 10:59 and 11:00 are 659 and 660,
    // although both hour and minute differ.
    EXPECT_NEAR(date->Hour() * 60 + date->Minute(), now.Hour() * 60 + now.Minute(), 1);

    // A date that exists is changed in place, so the second holder sees the new day.
    const std::shared_ptr<Date> holder = date;
    EXPECT_TRUE(ParseDateExt(QStringLiteral("2012-12-24"), date));
    EXPECT_EQ(holder->SQLDate(), QStringLiteral("2012-12-24"));
}

TEST_F(KestrinSharedTest, ToolbarVisibilityFollowsTheWindowsToolbars)
{
    QMainWindow window;
    // The window is never shown, so isVisible() on its toolbar would be false throughout; the
    // answer cannot rest on that.
    EXPECT_FALSE(ToolbarVisible(&window));
    window.addToolBar(QStringLiteral("Main"));
    EXPECT_TRUE(ToolbarVisible(&window));
    setToolbarVisible(&window, false);
    EXPECT_FALSE(ToolbarVisible(&window));
    setToolbarVisible(&window, true);
    EXPECT_TRUE(ToolbarVisible(&window));

    // A widget that is no main window has no toolbars: setting does nothing and the answer stays
    // false, as for null.
    QWidget plain;
    setToolbarVisible(&plain, true);
    EXPECT_FALSE(ToolbarVisible(&plain));
    EXPECT_FALSE(ToolbarVisible(nullptr));
}

namespace {

// MEMBER exposes the fields as properties without accessors. Computed has only a getter, so a
// clone meets one property it cannot write and must still succeed.
class Settingsish : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Number MEMBER Number)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QObject* Link MEMBER Link)
    Q_PROPERTY(double Computed READ Computed)
public:
    int Number = 0;
    QString Title;
    QObject* Link = nullptr;
    double Computed() const { return 1.5; }
};

class Bare : public QObject
{
    Q_OBJECT
};

} // namespace

TEST_F(KestrinSharedTest, CloneObjCopiesEveryPropertyValue)
{
    QObject linked;
    Settingsish source;
    source.Number = 7;
    source.Title = QStringLiteral("Triggers");
    source.Link = &linked;
    source.setObjectName(QStringLiteral("source"));
    Settingsish target;
    target.setObjectName(QStringLiteral("target"));

    EXPECT_TRUE(CloneObj(&source, &target));
    EXPECT_EQ(target.Number, 7);
    EXPECT_EQ(target.Title, QStringLiteral("Triggers"));
    EXPECT_EQ(target.Link, &linked);
    // objectName is a property too, but it comes from QObject and identifies the object, so the
    // target keeps its own.
    EXPECT_EQ(target.objectName(), QStringLiteral("target"));

    EXPECT_FALSE(CloneObj(nullptr, &target));
    EXPECT_FALSE(CloneObj(&source, nullptr));

    Bare a, b;
    b.setObjectName(QStringLiteral("b"));
    EXPECT_TRUE(CloneObj(&a, &b));
    EXPECT_EQ(b.objectName(), QStringLiteral("b"));
    // setProperty() with a name the class does not declare would add a dynamic property; none may
    // appear.
    EXPECT_TRUE(b.dynamicPropertyNames().isEmpty());
}

#include "KestrinSharedTest.moc"
