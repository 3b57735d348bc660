#pragma once

#include <QString>

// The program's own files (the diary, its backup, the copies kept before an upgrade or a
// restore, its working and temporary files) are readable by their owner only, whatever the
// umask: folders 0700, files 0600. Files that the user saves where they choose are not made
// private here; they follow the user's umask.
namespace PrivateFiles {

// Creates the folder (and its parents) when missing and makes it 0700; a folder that exists
// loses its group's and others' rights and keeps its owner's as they are (0500 stays 0500).
// False when it is not a folder afterwards or its mode cannot be set.
bool makeFolder(const QString& path);
// Sets an existing file to 0600.
bool makeFile(const QString& path);

// Every temporary file of the program is made here, named `stem`, a dot, six random letters and
// digits, and the mark ".merrowin-tmp": the one form by which a start knows what a run that was
// killed left behind, whichever writer made it (see isOwnTemporary).
QString TemporaryMark();

// Creates a new, empty file that only the owner can read, in `folder`, named from `stem` as
// above; its path, or an empty text (and `error`) when it cannot be made.
QString createTemporary(const QString& folder, const QString& stem, QString* error = nullptr);

// The same with the file left open for writing: its descriptor (and `path`), or -1 (and
// `error`, and the system's error number in errno). `mode` is the one the file is made with (the
// umask applies): 0600 for a private file. The name is never one that exists, nor followed where
// it is a symbolic link.
int openTemporary(const QString& folder, const QString& stem, int mode, QString* path, QString* error = nullptr);

// Tries a small write in `folder` (a temporary file, removed again) for a failure that gave no
// reason: 0 when it could be written, else the system's error number (ENOSPC: the disk is full).
int WriteError(const QString& folder);

// True when `name` is a temporary file's name made above (for a temporary diary, with SQLite's
// "-journal" beside it).
bool isOwnTemporary(const QString& name);

// True when `name` is `stem` followed by one or two parts of a dot and six letters and digits:
// the private folders that QTemporaryDir makes from a stem.
bool isTemporaryName(const QString& name, const QString& stem);

// Puts the file `from` in the place of `to` in one step (both on one file system), so that `to`
// is at every moment either the old file or the new one. False (and `error`, and errno) when it
// fails; `from` is then left where it is.
bool replace(const QString& from, const QString& to, QString* error = nullptr);

} // namespace PrivateFiles
