#pragma once

#include <QString>

// The user's login items: XDG autostart entries, ~/.config/autostart/<name>.desktop (under
// $XDG_CONFIG_HOME when it is set), which the desktop starts at every login.
namespace AutostartEntry {

// The entry's file, whether or not it exists.
QString path(const QString& name);

// One argument of an Exec line by the Desktop Entry rules: in double quotes, with '"', '`', '$'
// and '\' escaped by a backslash and '%' doubled; then escaped once more as the file's string
// values are (so a backslash in the path is written as four).
QString execArgument(const QString& argument);

// Writes the entry that starts `program` (no arguments) at login, replacing an older one; false
// when it cannot be written. The autostart folder is made when missing, never the home folder.
bool write(const QString& name, const QString& program, const QString& comment);

// Removes the entry; true when none is left.
bool remove(const QString& name);

} // namespace AutostartEntry
