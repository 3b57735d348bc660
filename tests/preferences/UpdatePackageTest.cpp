/*
 * Checks how an installed copy of the program is replaced by one unpacked from a package, against
 * throwaway install trees under the fixture's home(). The trees carry the text "old" or "new", so
 * copyIn() tells which copy stands in the install folder after UpdatePackage::Install has run. A
 * step hook lets a test refuse a step or ask for an end just before it. The hook and the
 * unattended end outlast a single Install call, so they have to be cleared before the next one.
 */
#include "platform/UpdatePackage.h"
#include "UpdateFixture.h"

#include "platform/UnattendedEnd.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <optional>

namespace {

// Gives a test an "old" install and a package holding a "new" one, so Install(packageFile(),
// install) can run at once.
class UpdatePackageTest : public UpdateFixture
{
protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        install = home() + "/opt/merrowin";
        makeInstall(install, "old");
        makeInstall(home() + "/build/new", "new");
        // Packed from build/new, which stays on disk so that a test can alter it and pack it
        // again.
        write(packageFile(), package(home() + "/build/new"));
    }
    void TearDown() override
    {
        // The hook is static and would otherwise reach into the next test.
        UpdatePackage::setStepHook(nullptr);
        UpdateFixture::TearDown();
    }
    QString packageFile() const { return home() + "/Merrowin_9.0.0.tar.gz"; }

    QString install;
};

TEST_F(UpdatePackageTest, OnlyAnInstallOfItsOwnMayBeReplaced)
{
    EXPECT_EQ(UpdatePackage::InstallFolderOf(install + "/bin/Merrowin"), install);
    // An empty string means no objection; QString() compares equal to any empty string.
    EXPECT_EQ(UpdatePackage::ReplaceProblem(install), QString());

    // The build tree, where the tests themselves run.
    const QString tree = UpdatePackage::InstallFolderOf(QCoreApplication::applicationFilePath());
    EXPECT_NE(UpdatePackage::ReplaceProblem(tree), QString());
    // A prefix shared with other programs (~/.local, /usr).
    const QString shared = home() + "/usr";
    makeInstall(shared, "old");
    write(shared + "/bin/other-program", "#!/bin/sh\n");
    EXPECT_TRUE(UpdatePackage::ReplaceProblem(shared).contains("\"bin/other-program\""))
        << UpdatePackage::ReplaceProblem(shared).toStdString();
    // Removed first, so that the next message can only come from the library.
    QFile::remove(shared + "/bin/other-program");
    write(shared + "/lib/libother.so.1", "");
    EXPECT_TRUE(UpdatePackage::ReplaceProblem(shared).contains("\"lib/libother.so.1\""))
        << UpdatePackage::ReplaceProblem(shared).toStdString();
    // Without the layout's mark.
    QFile::remove(install + "/share/merrowin/layout");
    // This folder passed above, so the missing layout file is the only thing that can turn it down
    // now.
    EXPECT_TRUE(UpdatePackage::ReplaceProblem(install).contains("mark"));
    // The program is not in a bin folder here, so there is no install folder to name.
    EXPECT_EQ(UpdatePackage::InstallFolderOf(home() + "/Merrowin"), QString());
}

TEST_F(UpdatePackageTest, TheNewCopyTakesThePlaceOfTheOldAndIsStarted)
{
    const UpdatePackage::Outcome out = UpdatePackage::Install(packageFile(), install);
    EXPECT_TRUE(out.installed) << out.problem.toStdString();
    EXPECT_TRUE(out.started);
    EXPECT_EQ(copyIn(install), "new");
    EXPECT_EQ(opened, QStringList{install + "/bin/Merrowin"});
    EXPECT_EQ(beside(install), QStringList{"merrowin"}); // nothing left beside it
    EXPECT_TRUE(out.log.contains("bin/Merrowin"));       // tar's listing
    // The old copy went to the user's trash.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    // Hidden entries count too, so a stray dot file would break the size check below.
    const QStringList trashed = QDir(trash).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_EQ(copyIn(trash + '/' + trashed.first()), "old");
}

TEST_F(UpdatePackageTest, AFailureAtAnyStepLeavesTheOldCopy)
{
    using Step = UpdatePackage::Step;
    // Order counts: the step cases need the intact package from SetUp, and the damaged one is cut
    // from a full build/new before the later cases delete files there for good.
    const struct
    {
        const char* what;
        // Run just before its own Install call, not when the table is built.
        std::function<void()> make;
    } cases[] = {
        {"unpack", [] { UpdatePackage::setStepHook([](Step s) { return s != Step::Unpack; }); }},
        {"check", [] { UpdatePackage::setStepHook([](Step s) { return s != Step::Check; }); }},
        {"set aside", [] { UpdatePackage::setStepHook([](Step s) { return s != Step::SetAside; }); }},
        {"put in place", [] { UpdatePackage::setStepHook([](Step s) { return s != Step::PutInPlace; }); }},
        {"start", [] { UpdatePackage::setStepHook([](Step s) { return s != Step::Start; }); }},
        {"start fails", [] { ProgramLauncher::setStarter([](const QString&, const QStringList&) { return false; }); }},
        {"a damaged package", [this] { write(packageFile(), package(home() + "/build/new").left(500)); }},
        {"a package without the web viewer",
         [this] {
             QFile::remove(home() + "/build/new/lib/merrowin/webview.so");
             write(packageFile(), package(home() + "/build/new"));
         }},
        {"a package without the program",
         [this] {
             QFile::remove(home() + "/build/new/bin/Merrowin");
             write(packageFile(), package(home() + "/build/new"));
         }},
    };
    for (const auto& c : cases) {
        c.make();
        const UpdatePackage::Outcome out = UpdatePackage::Install(packageFile(), install);
        EXPECT_FALSE(out.installed) << c.what;
        EXPECT_TRUE(out.oldInPlace) << c.what;
        EXPECT_FALSE(out.problem.isEmpty()) << c.what;
        // For the start cases the new copy was already in place, so the old one has to be brought
        // back.
        EXPECT_EQ(copyIn(install), "old") << c.what;
        EXPECT_EQ(UpdatePackage::LayoutProblem(install), QString()) << c.what;
        EXPECT_EQ(beside(install), QStringList{"merrowin"}) << c.what;
        EXPECT_TRUE(opened.isEmpty()) << c.what;
        UpdatePackage::setStepHook(nullptr);
    }
}

// The run is asked to end with nobody there (a signal, the end of the session) before one step or
// another: an installation not yet swapped leaves the old copy whole and nothing beside it, one
// swapped already is finished; no new copy is started.
TEST_F(UpdatePackageTest, AtAnUnattendedEndTheInstallIsWholeOrNotBegunAndNothingIsStarted)
{
    using Step = UpdatePackage::Step;
    const struct
    {
        // The last end that still turns back comes before Check; from SetAside on, the swap is
        // carried through.
        std::optional<Step> endBefore; // none: before the installation
        QByteArray copy;
    } cases[] = {{std::nullopt, "old"},   {Step::Unpack, "old"},     {Step::Check, "old"},
                 {Step::SetAside, "new"}, {Step::PutInPlace, "new"}, {Step::Start, "new"}};
    for (const auto& c : cases) {
        const std::string what = c.endBefore ? std::to_string(int(*c.endBefore)) : "before";
        // Rebuilt each round, since a swapped case leaves "new" behind.
        makeInstall(install, "old");
        if (!c.endBefore)
            UnattendedEnd::begin();
        UpdatePackage::setStepHook([&c](Step s) {
            // An empty optional equals no step, so in the first case the hook never asks for an
            // end.
            if (s == c.endBefore)
                UnattendedEnd::begin();
            // No step is refused, so the outcome depends on the end alone.
            return true;
        });
        const UpdatePackage::Outcome out = UpdatePackage::Install(packageFile(), install);
        // Without this the next round would start with the end already asked for.
        UnattendedEnd::reset();
        UpdatePackage::setStepHook(nullptr);
        EXPECT_EQ(copyIn(install), c.copy) << what;
        // An end before Start still counts as installed, unlike a refused Start, which brings the
        // old copy back.
        EXPECT_EQ(out.installed, c.copy == "new") << what;
        EXPECT_FALSE(out.started) << what;
        EXPECT_EQ(UpdatePackage::LayoutProblem(install), QString()) << what;
        EXPECT_EQ(beside(install), QStringList{"merrowin"}) << what;
        EXPECT_TRUE(opened.isEmpty()) << what;
    }
}

} // namespace
