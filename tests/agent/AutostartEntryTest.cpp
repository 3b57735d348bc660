/*
 * The tests check the login entry from three sides: the quoting of the program's path, the written
 * file as the desktop's own tools read it, and what happens when something already stands at the
 * entry's path. The fixture supplies a home folder for the test, where the entry and the helper
 * programs are made.
 */
#include "platform/AutostartEntry.h"
#include "AgentFixture.h"
#include "platform/ShellTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

namespace {

using AutostartEntryTest = AgentFixture;

TEST_F(AutostartEntryTest, ExecArgumentsAreQuotedByTheDesktopEntryRules)
{
    // Two layers of escaping add up here. Quoting the argument puts a backslash before a quote,
    // dollar sign, backtick or backslash, and the entry's string rules then double each backslash.
    // So a quote ends up behind two backslashes, and a single backslash becomes four. A percent
    // sign is doubled instead, since it would otherwise begin a field code.
    const struct
    {
        const char* path;
        const char* exec; // as written in the file
    } cases[] = {
        {"/opt/Merrowin/MerrowinAgent", R"("/opt/Merrowin/MerrowinAgent")"},
        {"/home/a b/Agent", R"("/home/a b/Agent")"},
        {R"(/home/"q"/x)", R"("/home/\\"q\\"/x")"},
        {"/home/$HOME/`x`", R"("/home/\\$HOME/\\`x\\`")"},
        {R"(/home/back\slash)", R"("/home/back\\\\slash")"},
        {"/home/100%/x", R"("/home/100%%/x")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutostartEntry::execArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
}

// The entry as the desktop reads it: a valid desktop entry whose Exec line starts the program at
// a path full of characters special to shells and to desktop entries. (GLib looks for the program
// before it reads "%%" as "%", so a percent sign is left to the table above.)
TEST_F(AutostartEntryTest, TheDesktopStartsTheProgramAtItsPath)
{
    const QString marker = home() + "/started";
    // The script writes the path it was started by into the marker, so the test can compare it
    // character for character with the path that was put into the entry.
    const QString program =
        makeProgram(QStringLiteral("odd 'name' \"q\" $x `y` back\\slash"), QStringLiteral("MerrowinAgent"),
                    "#!/bin/sh\nprintf '%s' \"$0\" > '" + marker.toUtf8() + "'\n");
    ASSERT_TRUE(AutostartEntry::write(QStringLiteral("MerrowinAgent"), program, QStringLiteral("A test entry")));
    const QString entry = AutostartEntry::path(QStringLiteral("MerrowinAgent"));
    EXPECT_EQ(entry, home() + "/.config/autostart/MerrowinAgent.desktop");

    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The validator is optional: without it the test goes on to the launch.
    if (!validate.isEmpty()) {
        const ShellTools::Result r = ShellTools::run(validate, {entry});
        EXPECT_TRUE(r.ok()) << (r.output + r.errors).toStdString();
        // Output counts as a failure too, since the validator can print warnings about a file it
        // accepts.
        EXPECT_TRUE((r.output + r.errors).trimmed().isEmpty()) << (r.output + r.errors).toStdString();
    }
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    // The skip leaves the test here, so the removal checks at the end do not run either.
    if (gio.isEmpty())
        GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    const ShellTools::Result launched = ShellTools::run(gio, {QStringLiteral("launch"), entry});
    EXPECT_TRUE(launched.ok()) << (launched.output + launched.errors).toStdString();
    // The launcher may return before the program has run, and the shell creates the marker empty
    // before printf fills it, hence the wait for a size above zero.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker) && QFileInfo(marker).size() > 0; }, 10000));
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), program);

    EXPECT_TRUE(AutostartEntry::remove(QStringLiteral("MerrowinAgent")));
    EXPECT_FALSE(QFile::exists(entry));
    // Removing an entry that is already gone counts as success.
    EXPECT_TRUE(AutostartEntry::remove(QStringLiteral("MerrowinAgent")));
}

// A link planted at the entry's path is replaced by the entry; the file it named is untouched.
TEST_F(AutostartEntryTest, APlantedLinkIsReplacedNeverWrittenThrough)
{
    const QString victim = home() + "/victim";
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    const QString entry = AutostartEntry::path(QStringLiteral("MerrowinAgent"));
    // Nothing has written an entry yet in this test, so the folder for the link has to be made
    // first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).absolutePath()));
    ASSERT_TRUE(QFile::link(victim, entry));

    ASSERT_TRUE(AutostartEntry::write(QStringLiteral("MerrowinAgent"), QStringLiteral("/opt/MerrowinAgent"),
                                      QStringLiteral("A test entry")));
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's own file"));
    const QFileInfo written(entry);
    // Both checks are needed: isFile follows a link, so it would also hold for a link to the
    // victim.
    EXPECT_FALSE(written.isSymLink());
    EXPECT_TRUE(written.isFile());
    QFile e(entry);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    EXPECT_TRUE(e.readAll().contains("Exec=\"/opt/MerrowinAgent\""));
    // The entry is alone in its folder, hidden files included, so the write left no temporary file
    // beside it.
    EXPECT_EQ(QDir(QFileInfo(entry).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
}

} // namespace
