#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <memory>
#include <optional>

#include "platform/Date.h"

class QObject;
class QWidget;

// Whole-file text, folder operations through the command-line tools, date parsing and other
// small helpers shared by the whole program. Files and folders are passed as paths; an empty
// path stands for "no item". Nothing here keeps state.
namespace KestrinShared {

// The file's whole content (UTF-8); empty when there is no such file, it is a folder, or it
// cannot be read.
QString ReadAllText(const QString& file);
QByteArray ReadAllBytes(const QString& file);
// The same for a reader that must tell a file it could not read from one that is not there, so
// that it never writes what it could not read back over it: the content, the empty text when
// there is no such file, and nothing when something at the path could not be read (a folder in
// the file's place, a file without read permission, a failed read).
std::optional<QString> ReadAllTextIfReadable(const QString& file);

// Replaces the file's whole content with the text (UTF-8, unchanged: no line end added, no
// byte-order mark). The new content is written beside the file and renamed into place, so a
// failed write keeps the old content and a symbolic link at the path is replaced, never written
// through. False for no path, a folder, or a failed write.
bool WriteAllText(const QString& file, const QString& text);
bool WriteAllBytes(const QString& file, const QByteArray& bytes);

// The program's resources folder. Shows a "Failed Assert" box when it cannot be named (and
// returns the empty path) or does not exist (and returns its path all the same).
QString GetResourceFolder();

// Copies the source folder with everything in it (modes and times kept) into the destination
// folder under its own name, or, with a newName, merges its contents into the destination's
// child of that name. True when the copy succeeded; false for a missing path or a failed copy.
bool CopyFolder(const QString& source, const QString& destination, const QString& newName = QString());

// Unpacks the archive into the destination folder: kind "zip" (unzip), "tar" or "tgz" (tar),
// compared without regard to letter case. The archive is copied into the destination first
// (replacing an item of its name) and the copy is deleted afterwards. Unzip's complaints are
// shown in a message box. False when the archive or the destination is missing or the archive
// cannot be copied or unpacked; an unknown kind unpacks nothing and gives true.
bool ExtractArchiveMac(const QString& archive, const QString& destination, const QString& kind);

// Removes the folder with everything in it; shows the tool's complaints in a message box.
// Does nothing for a missing folder. Callers test afterwards whether the folder is gone.
void RemoveFolderMac(const QString& folder);

// The bytes as upper-case hexadecimal digits, two per byte except for the first byte, which
// carries no leading zero: {5, 10} gives "50A".
QString ConvertToHex(const QByteArray& bytes);

// The grey whose red, green and blue are all the level (0 to 255).
QColor GreyColor(int level);

// The colour of a theme brush (numbered as Mac OS numbers them), from the desktop theme through
// the application's palette: 27 frame line (Mid), 38 and 43 light edge (Light, inactive and
// active), 44 and 46 face (Button, active and inactive), 56 and 57 list rows (Base and
// AlternateBase). Any other brush, or no GUI application, gives the fallback.
QColor GetThemeBrushColor(int brush, const QColor& fallback);

// Sets the date's year, month and day from a 'YYYY-MM-DD' text (only its first ten characters
// are read; parts are cut at the separator and read as the number they start with). The time
// of day is kept; a month or day past its end rolls over into the next. False, with the date
// left as it was, when the text is shorter than ten characters, does not give three parts, or
// gives a year, month or day below 1. The pointer form creates an empty date (now) before it
// sets the fields.
bool ParseDateExt(const QString& text, Date& date, const QString& separator = QStringLiteral("-"));
bool ParseDateExt(const QString& text, std::shared_ptr<Date>& date, const QString& separator = QStringLiteral("-"));

// Whether the window's toolbars are shown (false for a window without toolbars), and showing or
// hiding them.
bool ToolbarVisible(const QWidget* window);
void setToolbarVisible(QWidget* window, bool visible);

// Copies every property of the source's class (not QObject's own objectName) into the
// target's property of the same name when the target has it writable; references to objects
// are copied as references. False when either object is missing.
bool CloneObj(const QObject* source, QObject* target);

} // namespace KestrinShared
