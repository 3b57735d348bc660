#include "platform/PrivateFiles.h"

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
