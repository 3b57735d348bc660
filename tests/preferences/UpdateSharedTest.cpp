/*
 * Checks the update logic of UpdateShared: parsing a server's list, comparing versions,
 * remembering skipped ones, timing the automatic check and picking the download folder. The
 * settings involved are small text files in the support folder, which the tests write, remove or
 * read back through the fixture's helpers. IsNewBuild, IsSkipped and SkipVersion take their
 * version from the shared UpdateShared::LastVersion, so the tests set it first. Refusals are
 * checked through the fixture's log as well as the return value.
 */
#include "PreferencesFixture.h"
#include "ScopedTimeZone.h"
#include "UnreadableFile.h"

#include <QStandardPaths>
#include <QUrl>

namespace {

using UpdateSharedTest = PreferencesFixture;

// A package address must match this in scheme, host and port; the table also has an address
// refused for carrying a user name.
const QString kServer = QStringLiteral("https://updates.example:8443");
// Has 64 hex digits in lower case. An upper-case HASH line must come back in this form, while 63
// digits, or 63 and a "g", are refused.
const QByteArray kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST_F(UpdateSharedTest, TheUpdateListIsReadLineByLineAndRefusedWhenIncomplete)
{
    const QByteArray addr = "ADDR https://updates.example:8443/software/Merrowin_2.1.0.tar.gz";
    const QByteArray hash = "HASH " + kDigest;
    const struct
    {
        QByteArray list;
        const char* version; // nullptr: refused
        const char* description;
        const char* refusal; // the log line of a refusal
    } cases[] = {
        {"VERS 2.1.0\n" + addr + "\n" + hash + "\nDESC One\nDESC Two\nDESC Three\n", "2.1.0", "One\nTwo\nThree\n",
         nullptr},
        {"\xEF\xBB\xBFVERS:2.1.0\r\n" + addr + "\r\n" + hash + "\r\nDESC a\nb\r\n", "2.1.0", "a\nb\n", nullptr},
        {"VERS 2.0.0\rVERS 2.1.0\r" + addr + "\r" + hash, "2.1.0", "", nullptr},
        {"VERS 2.1.0\nVERS \nXXXX 9.9.9\n" + addr + "\n" + hash + "\n", "2.1.0", "", nullptr},
        {"VERS 2.1.0\n" + addr + "\n" + hash.toUpper().replace("HASH", "HASH") + "\n", "2.1.0", "", nullptr},
        {"VERS 2.1.0", nullptr, "", "*** Merrowin: Update info has only one line or less ***"},
        {"", nullptr, "", "*** Merrowin: Update info has only one line or less ***"},
        {"VERS 2.1.0\n", nullptr, "", "*** Merrowin: DownloadAddress or LastVersion is empty ***"},
        {"VERS \n" + addr + "\n" + hash, nullptr, "", "*** Merrowin: DownloadAddress or LastVersion is empty ***"},
        {"<html>Not Found</html>\n", nullptr, "", "*** Merrowin: DownloadAddress or LastVersion is empty ***"},
        {"VERS ../../x\n" + addr + "\n" + hash, nullptr, "", "*** Merrowin: LastVersion in wrong format ***"},
        {"VERS 2.1\n" + addr + "\n" + hash, nullptr, "", "*** Merrowin: LastVersion in wrong format ***"},
        {"VERS 2.0.3.1\n" + addr + "\n" + hash, nullptr, "", "*** Merrowin: LastVersion in wrong format ***"},
        {"VERS 99999.0.99999\n" + addr + "\n" + hash, "99999.0.99999", "", nullptr},
        {"VERS 2.100000.0\n" + addr + "\n" + hash, nullptr, "", "*** Merrowin: LastVersion in wrong format ***"},
        {"VERS 2.1." + QByteArray(30000, '9') + "\n" + addr + "\n" + hash, nullptr, "",
         "*** Merrowin: LastVersion in wrong format ***"},
        {"VERS 2.1.0\nADDR http://updates.example:8443/p.tar.gz\n" + hash, nullptr, "",
         "*** Merrowin: DownloadAddress is not on the update server ***"},
        {"VERS 2.1.0\nADDR https://elsewhere.example:8443/p.tar.gz\n" + hash, nullptr, "",
         "*** Merrowin: DownloadAddress is not on the update server ***"},
        {"VERS 2.1.0\nADDR https://updates.example/p.tar.gz\n" + hash, nullptr, "",
         "*** Merrowin: DownloadAddress is not on the update server ***"},
        {"VERS 2.1.0\nADDR https://me@updates.example:8443/p.tar.gz\n" + hash, nullptr, "",
         "*** Merrowin: DownloadAddress is not on the update server ***"},
        {"VERS 2.1.0\n" + addr + "\n", nullptr, "", "*** Merrowin: Package digest is missing or not a SHA-256 ***"},
        {"VERS 2.1.0\n" + addr + "\nHASH " + kDigest.left(63) + "\n", nullptr, "",
         "*** Merrowin: Package digest is missing or not a SHA-256 ***"},
        {"VERS 2.1.0\n" + addr + "\nHASH " + kDigest.left(63) + "g\n", nullptr, "",
         "*** Merrowin: Package digest is missing or not a SHA-256 ***"},
    };
    // One list holds a version with 30000 digits, so failure messages show just the first 100
    // bytes.
    const auto shown = [](const QByteArray& list) { return list.left(100).toStdString(); };
    for (const auto& c : cases) {
        // Emptied for each case, so the comparisons below prove that a refusal logs exactly one
        // line and an accepted list none.
        log.clear();
        UpdateShared::UpdateList list;
        QString problem;
        const bool read = UpdateShared::ParseUpdateList(c.list, kServer, list, &problem);
        EXPECT_EQ(read, c.version != nullptr) << shown(c.list);
        if (c.version) {
            EXPECT_EQ(list.version, c.version) << shown(c.list);
            EXPECT_EQ(list.description, c.description) << shown(c.list);
            EXPECT_EQ(list.digest, kDigest) << shown(c.list);
            EXPECT_TRUE(log.isEmpty()) << shown(c.list);
        } else {
            EXPECT_EQ(log, QStringList{c.refusal}) << shown(c.list);
            EXPECT_FALSE(problem.isEmpty());
            EXPECT_TRUE(list.version.isEmpty()) << "nothing is taken from a refused list";
        }
    }
}

// The first differing number decides: 2.10.0 is newer than 2.9.5 because 10 exceeds 9, although as
// text "2.10.0" sorts first. A fourth part is tolerated here without a log line, unlike in
// ParseUpdateList, and does not make a version newer.
TEST_F(UpdateSharedTest, VersionsCompareNumberByNumber)
{
    const struct
    {
        const char* listed;
        const char* own;
        bool newer;
    } cases[] = {{"2.10.0", "2.9.5", true},   {"2.0.3", "2.0.3", false}, {"1.9.9", "2.0.0", false},
                 {"2.0.3.1", "2.0.3", false}, {"10.0.0", "9.9.9", true}, {"2.0.4", "2.0.3", true},
                 {"2.1", "2.0.3", false}};
    for (const auto& c : cases)
        EXPECT_EQ(UpdateShared::IsNewer(c.listed, c.own), c.newer) << c.listed << " against " << c.own;
    // The log is not cleared between cases, so a line from any other pair would fail here too.
    EXPECT_EQ(log, QStringList{"*** Merrowin: LastVersion in wrong format ***"}); // for "2.1" only
    UpdateShared::LastVersion = "99.0.0";
    EXPECT_TRUE(UpdateShared::IsNewBuild());
    UpdateShared::LastVersion = App::ShortVersion();
    EXPECT_FALSE(UpdateShared::IsNewBuild());
}

// The file is a run of versions, each closed by a semicolon. SkipVersion appends LastVersion
// without looking for it first, so two calls after "2.0.0;" leave "2.0.0;2.1.0;2.1.0;".
TEST_F(UpdateSharedTest, SkippedVersionsCountWithTheirSemicolon)
{
    UpdateShared::LastVersion = "2.1.0";
    EXPECT_FALSE(UpdateShared::IsSkipped());
    // Without its closing semicolon the entry does not count, even though the text equals
    // LastVersion.
    write(support("SkippedVersions"), "2.1.0");
    EXPECT_FALSE(UpdateShared::IsSkipped());
    write(support("SkippedVersions"), "2.0.0;");
    UpdateShared::SkipVersion();
    UpdateShared::SkipVersion();
    EXPECT_EQ(read(support("SkippedVersions")), "2.0.0;2.1.0;2.1.0;");
    EXPECT_TRUE(UpdateShared::IsSkipped());
    UpdateShared::LastVersion = "2.1.1";
    EXPECT_FALSE(UpdateShared::IsSkipped());

    // A list that cannot be read is never replaced by the one version skipped now.
    ASSERT_TRUE(UnreadableFile::Make(support("SkippedVersions")));
    UpdateShared::SkipVersion();
    EXPECT_TRUE(UnreadableFile::Untouched(support("SkippedVersions")));
}

// Period 0 is due on another day and 1 after seven days: from 4 May to 10 May is six, so not yet,
// from 3 May it is. Period 2 follows the calendar month, so 31 January to 1 February is due after
// one day but 1 to 29 February is not. With no last check stored, even "-1" is due.
TEST_F(UpdateSharedTest, TheAutomaticCheckIsDueByItsPeriod)
{
    // The clock's QDateTime values carry no zone and so mean local time; a fixed zone keeps the
    // result independent of the machine's.
    const ScopedTimeZone berlin("Europe/Berlin");
    const struct
    {
        const char* period; // nullptr: no "CheckPeriod"
        const char* last;   // nullptr: no "LastCheckTime"
        QDate today;
        bool due;
    } cases[] = {
        {nullptr, nullptr, {2024, 5, 10}, true},
        {"0", "2024-05-10", {2024, 5, 10}, false},
        {"0", "2024-05-09", {2024, 5, 10}, true},
        {nullptr, "2024-05-10", {2024, 5, 10}, false},
        {"1", "2024-05-04", {2024, 5, 10}, false},
        {"1", "2024-05-03", {2024, 5, 10}, true},
        {"1", "2023-12-30", {2024, 1, 2}, true}, // an earlier year
        {"2", "2024-01-31", {2024, 2, 1}, true}, // the turn of the month
        {"2", "2024-02-01", {2024, 2, 29}, false},
        {"0", "2024-05-1", {2024, 5, 10}, true},   // damaged: shorter than ten characters
        {"0", "2025-01-01", {2024, 5, 10}, true},  // a later year: the day numbers decide
        {"3", "2020-01-01", {2024, 5, 10}, false}, // never automatically
        {"-1", nullptr, {2024, 5, 10}, true},
        {"-1", "2020-01-01", {2024, 5, 10}, false},
    };
    for (const auto& c : cases) {
        // Both files go first, so that a nullptr case really has no file instead of the previous
        // case's.
        QFile::remove(support("CheckPeriod"));
        QFile::remove(support("LastCheckTime"));
        if (c.period)
            write(support("CheckPeriod"), c.period);
        if (c.last)
            write(support("LastCheckTime"), c.last);
        // Late in the evening, when the date in UTC is already the next day's in the east.
        Clock::setSource([c] { return QDateTime(c.today, QTime(23, 30)); });
        EXPECT_EQ(UpdateShared::NeedAutoCheck(), c.due) << (c.period ? c.period : "-") << " " << (c.last ? c.last : "-")
                                                        << " " << c.today.toString(Qt::ISODate).toStdString();
    }
    // The clock still runs on the last case's source, which holds its own copy of the case; hence
    // 2024-05-10 below.
    UpdateShared::SaveLastCheckedTime();
    EXPECT_EQ(read(support("LastCheckTime")), "2024-05-10");
}

// The order of choice is the folder named in InstallerPath, Downloads, the desktop, then the home
// folder; a folder that does not exist is passed over. The answer is a file URL, not a plain path.
TEST_F(UpdateSharedTest, DownloadsGoToTheChosenFolderWhileItExists)
{
    const QString downloads = home() + "/Downloads";
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    EXPECT_EQ(UpdateShared::GetInstallerSavedPath(), QUrl::fromLocalFile(home()).toString()); // neither exists
    // The folders are made from the lowest choice upwards, since an existing Downloads would hide
    // the desktop step.
    QDir().mkpath(desktop);
    EXPECT_EQ(UpdateShared::GetInstallerSavedPath(), QUrl::fromLocalFile(desktop).toString());
    QDir().mkpath(downloads);
    EXPECT_EQ(UpdateShared::GetInstallerSavedPath(), QUrl::fromLocalFile(downloads).toString());
    const QString chosen = home() + "/New versions";
    QDir().mkpath(chosen);
    // The setting holds the folder as URL text, the same form the method returns.
    write(support("InstallerPath"), QUrl::fromLocalFile(chosen).toString().toUtf8());
    EXPECT_EQ(UpdateShared::GetInstallerSavedPath(), QUrl::fromLocalFile(chosen).toString());
    // InstallerPath still names the removed folder, so this shows that a stale choice falls back
    // to Downloads.
    QDir(chosen).removeRecursively();
    EXPECT_EQ(UpdateShared::GetInstallerSavedPath(), QUrl::fromLocalFile(downloads).toString());
}

} // namespace
