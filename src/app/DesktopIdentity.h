#pragma once

#include <QIcon>
#include <QString>

// How the desktop knows the program: the name of its desktop entry (merrowin.desktop, which
// `cmake --install` writes) and the icon that every window carries.
namespace DesktopIdentity {

// The desktop entry's name without ".desktop"; also the icon's name in the icon theme.
QString entryName();

// The program's icon at the sizes a window carries, read from the resources folder.
QIcon icon();

// Tells the running application both.
void apply();

} // namespace DesktopIdentity
