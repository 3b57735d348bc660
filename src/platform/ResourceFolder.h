#pragma once

#include <QString>

// The program's resources folder: "resources" beside the executable, as the build lays it out
// so that the programs run from the build tree; else, for a program installed under a prefix
// (<prefix>/bin/Merrowin), <prefix>/share/merrowin/resources. MERROWIN_RESOURCES overrides both.
namespace ResourceFolder {

QString path();

} // namespace ResourceFolder
