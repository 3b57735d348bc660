#pragma once

#include <QString>

// The agent's whole-file reader.
namespace FolderItemExtents {

// The file's whole content (UTF-8, unchanged); empty when the path is empty, the file does not
// exist, is a folder or cannot be opened.
QString ReadAllText(const QString& file);

} // namespace FolderItemExtents
