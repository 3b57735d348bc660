#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The names by which a start tells the program's own temporary files and private folders from
// anything else in the folders it cleans.
TEST(PrivateFilesTest, TemporaryNamesAreTold)
{
    const struct
    {
        const char* name;
        bool own;
    } files[] = {
        {"Merrowin.rsd.q1W2e3.merrowin-tmp", true},
        {"Merrowin.rsd.restoring.b0B0b0.merrowin-tmp-journal", true},
        {"Merrowin.backup.abcdef.merrowin-tmp.ghijkl.merrowin-tmp", true},
        {"x.000000.merrowin-tmp", true},
        {".abcdef.merrowin-tmp", false},               // no name before the random part
        {"Merrowin.backup.notes.merrowin-tmp", false}, // five letters
        {"Merrowin.backup.ab-12c.merrowin-tmp", false},
        {"Merrowin.backup.abcdéf.merrowin-tmp", false}, // a letter, but not one of the 62
        {"Merrowin.backup.Ab12Cd.merrowin-tmp.txt", false},
        {"Merrowin.backup.Ab12Cd.merrowin-tmp\n", false},
        {"two\nlines.Ab12Cd.merrowin-tmp", false},
        {"Merrowin.backup.Ab12Cd.merrowin-tmp-journal-journal", false},
        {"Ab12Cd.merrowin-tmp", false},
    };
    for (const auto& f : files)
        EXPECT_EQ(PrivateFiles::isOwnTemporary(QString::fromUtf8(f.name)), f.own) << f.name;

    const QString stem = QStringLiteral("merrowin_help-1a2b3c4d");
    const struct
    {
        const char* name;
        bool made;
    } folders[] = {
        {"merrowin_help-1a2b3c4d.AbCdEf", true},
        {"merrowin_help-1a2b3c4d.AbCdEf.123456", true},
        {"merrowin_help-1a2b3c4d.AbCdEf-journal", true},
        {"merrowin_help-1a2b3c4d", false},
        {"merrowin_help-1a2b3c4d.AbCdEf.123456.ZZZZZZ", false},
        {"merrowin_help-1a2b3c4d.AbCdE", false},
        {"merrowin_help-1a2b3c4dX.AbCdEf", false},
        {"merrowin_help-9f9f9f9f.AbCdEf", false}, // another support folder's
        {"merrowin_help-1a2b3c4d.AbCdEf\n", false},
    };
    for (const auto& f : folders)
        EXPECT_EQ(PrivateFiles::isTemporaryName(QString::fromUtf8(f.name), stem), f.made) << f.name;
}

// A folder the program makes is its owner's alone; one that was there loses its group's and
// others' rights, but what its owner took from themself (write, say) is not given back.
TEST(PrivateFilesTest, FoldersBecomePrivateWithoutGainingRights)
{
    using P = QFileDevice;
    const P::Permissions rwx = P::ReadOwner | P::WriteOwner | P::ExeOwner;
    const struct
    {
        const char* name;
        P::Permissions before; // none: the folder is not there
        P::Permissions after;
    } cases[] = {
        {"new", {}, rwx},
        {"open to all", rwx | P::ReadGroup | P::ExeGroup | P::WriteOther | P::ReadOther | P::ExeOther, rwx},
        {"read-only", P::ReadOwner | P::ExeOwner | P::ReadOther | P::ExeOther, P::ReadOwner | P::ExeOwner},
        {"private already", rwx, rwx},
    };
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        const QString folder = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral("/inner"));
        if (c.before) {
            ASSERT_TRUE(QDir().mkpath(folder)) << c.name;
            ASSERT_TRUE(QFile::setPermissions(folder, c.before)) << c.name;
        }
        EXPECT_TRUE(PrivateFiles::makeFolder(folder)) << c.name;
        const P::Permissions mode = QFileInfo(folder).permissions() & ~(P::ReadUser | P::WriteUser | P::ExeUser);
        EXPECT_EQ(int(mode), int(c.after)) << c.name;
        QFile::setPermissions(folder, rwx); // so that the temporary folder can be removed
    }
}
