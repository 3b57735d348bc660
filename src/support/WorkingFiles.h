#pragma once

#include <QString>
#include <QStringList>

// What the program keeps only while it runs, for the start-up's clean-up: a run that was killed
// leaves these behind, and the next start (holding the single-instance lock) removes them.
// Temporary files are all named by PrivateFiles, whose mark tells them from the user's files;
// the working files of fixed names and the folders of the user's choosing that the program
// writes into are named here.
namespace WorkingFiles {

// The sync working copy: a whole copy of the diary while a download or an upload runs.
QString SyncCopy();
// The scratch database that the upgrade of an old diary attaches for a moment.
QString UpgradeScratch();
// The copy of the diary that a restore sets aside while it replaces the file, in the support
// folder: a copy of a diary that is kept elsewhere as well (the diary itself, or the replaced
// diary's copy of a name of its own), never the only one.
QString RestoreCopy();
// The working files of fixed names that a run ended before its time may have left, with SQLite's
// journal beside each, given the files noted when it ended: the sync copy and the restore's
// copy, in the support folder, always; the upgrade's scratch file, in the home folder, only while that very file is
// noted, so that a file of the user's of that name is never taken for it (a note of the home
// folder, which other writers make too, does not count).
QStringList FixedFiles(const QStringList& notedFiles);

// A folder of the user's choosing that the program writes into before it is recorded anywhere
// (a new folder for the diary or its backup, the download folder) is noted here first and
// forgotten once the write is over, so that a start after a kill looks in it too.
void NoteFolder(const QString& folder);
void ForgetFolder(const QString& folder);
// A working file of a fixed name in a folder of the user's (the upgrade's scratch file), noted
// in the same way; its folder counts as noted too.
void NoteFile(const QString& file);
void ForgetFile(const QString& file);
// The folders noted, with the folder of each noted file.
QStringList NotedFolders();
// The files noted.
QStringList NotedFiles();
// The file of the notes, in the support folder.
QString NotesFile();

// Keeps a note (of a folder: FolderNote; of a file: FileNote) for as long as it lives.
template <void (*Note)(const QString&), void (*Forget)(const QString&)> class ScopedNote
{
public:
    explicit ScopedNote(const QString& path) : m_path(path) { Note(path); }
    ~ScopedNote() { Forget(m_path); }
    ScopedNote(const ScopedNote&) = delete;
    ScopedNote& operator=(const ScopedNote&) = delete;

private:
    QString m_path;
};

using FolderNote = ScopedNote<NoteFolder, ForgetFolder>;
using FileNote = ScopedNote<NoteFile, ForgetFile>;

} // namespace WorkingFiles
