#pragma once

#include <QString>
#include <functional>

// The update package: a .tar.gz of an installed copy of the program, the layout that
// `cmake --install` writes into a folder of its own:
//   bin/Merrowin, bin/MerrowinAgent
//   lib/merrowin/webview.so             (the web viewer, loaded when a page is first shown)
//   share/merrowin/resources/...        (the resources folder, with "Charts" and "merrowin_help")
//   share/merrowin/layout               (the mark of this layout)
// An installation unpacks the package beside the install folder, checks it, swaps the two
// folders by renaming them and starts the new program; any failure puts the old install back.
namespace UpdatePackage {

// The install folder of a program in such a layout (the folder above its "bin"); empty when
// the program does not lie in a "bin" folder.
QString InstallFolderOf(const QString& program);

// Why `folder` is not a whole install of this layout, in words; empty when it is one. Only the
// layout's own items may stand in it, so a shared prefix (/usr, ~/.local) never counts as one.
QString LayoutProblem(const QString& folder);

// Why the install folder may not be replaced (not this layout, or not writable); empty when
// it may.
QString ReplaceProblem(const QString& installFolder);

// The SHA-256 digest of a file as 64 lower-case hexadecimal digits; empty when it cannot be read.
QString Sha256(const QString& file);

// The steps of an installation, in their order.
enum class Step { Unpack, Check, SetAside, PutInPlace, Start };

struct Outcome
{
    bool installed = false; // the new copy is in place (and started, unless the program is ending)
    bool started = false;   // the new copy was started
    bool oldInPlace = true; // the old copy stands in the install folder
    QString keptAt;         // where the old copy is when it is not in place
    QString problem;        // why the installation failed, in words
    QString log;            // what was done, with tar's listing
};

// Installs the package in place of the install folder (see above). When the run ends with nobody
// there (UnattendedEnd), an installation not yet swapped is not begun or is undone, and a new copy
// already in place is not started.
Outcome Install(const QString& package, const QString& installFolder);

// Removes what an installation of the install folder was unpacking when its run was killed: the
// folders beside it that Install names for its unpacking (".NAME-update-" and six letters), this
// user's own and no link, when the install folder is a whole install of this layout. A start calls
// it, holding the single-instance lock.
void RemoveLeftStaging(const QString& installFolder);

// Test seam: asked before each step; false makes that step fail (nullptr: every step runs).
void setStepHook(std::function<bool(Step)> hook);

} // namespace UpdatePackage
