#pragma once

#include <QString>

// The program's resources folder: "resources" beside the executable (the build copies it
// there, so the programs run from the build tree), or in an installed copy (bin/Merrowin)
// share/merrowin/resources. MERROWIN_RESOURCES overrides it.
namespace ResourceFolder {

QString path();

} // namespace ResourceFolder
