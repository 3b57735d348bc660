#include "support/WorkingFiles.h"

#include "platform/SaveFile.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace WorkingFiles {

namespace {

// A noted file is told from a noted folder by this mark before its path: a line that is no
// absolute path is passed over by every reader of the notes, also by earlier versions.
const QString kFileMark = QStringLiteral("file:");

// How many writers of this run hold each note.
QHash<QString, int>& holders()
{
    static QHash<QString, int> counts;
    return counts;
}

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The notes as the file holds them, each a folder's path or a file's path with its mark.
// Only absolute paths count: the notes file is the program's own, but read as outside input.
QStringList notedLines()
{
    QStringList notes;
    const QStringList lines = KestrinShared::ReadAllText(NotesFile()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(0, 64)) {
        const bool file = line.startsWith(kFileMark);
        const QString path = file ? line.mid(kFileMark.size()) : line;
        if (QDir::isAbsolutePath(path))
            notes << (file ? kFileMark : QString()) + QDir::cleanPath(path);
    }
    return notes;
}

void writeNotes(const QStringList& notes)
{
    if (notes.isEmpty())
        QFile::remove(NotesFile());
    else
        SaveFile::writeFile(NotesFile(), notes.join(QLatin1Char('\n')).toUtf8() + '\n', SaveFile::Access::Private);
}

// A writer notes its folder on whichever thread writes (a PDF is written on a thread of its own).
QMutex& notesMutex()
{
    static QMutex mutex;
    return mutex;
}

void note(const QString& line)
{
    const QMutexLocker lock(&notesMutex());
    if (holders()[line]++ > 0)
        return;
    QStringList notes = notedLines();
    if (notes.contains(line))
        return;
    notes << line;
    writeNotes(notes);
}

void forget(const QString& line)
{
    const QMutexLocker lock(&notesMutex());
    auto held = holders().find(line);
    if (held != holders().end() && --held.value() > 0)
        return;
    holders().remove(line);
    QStringList notes = notedLines();
    if (notes.removeAll(line) > 0)
        writeNotes(notes);
}

} // namespace

QString SyncCopy()
{
    return GlobalFunctions::SupportFolder() + QStringLiteral("/Sync/tmpsync.db");
}

QString UpgradeScratch()
{
    return QDir::homePath() + QStringLiteral("/mertmpempty.db");
}

QString RestoreCopy()
{
    return GlobalFunctions::SupportFolder() + QStringLiteral("/backTempFile");
}

QStringList FixedFiles(const QStringList& notedFiles)
{
    QStringList databases = {SyncCopy(), RestoreCopy()};
    if (notedFiles.contains(cleanAbsolute(UpgradeScratch())))
        databases << UpgradeScratch();
    QStringList files;
    for (const QString& database : databases)
        files << database << database + QStringLiteral("-journal");
    return files;
}

QString NotesFile()
{
    return GlobalFunctions::SupportFolder() + QStringLiteral("/WritingInto");
}

QStringList NotedFolders()
{
    QStringList folders;
    for (const QString& line : notedLines())
        folders << (line.startsWith(kFileMark) ? QFileInfo(line.mid(kFileMark.size())).absolutePath() : line);
    folders.removeDuplicates();
    return folders;
}

QStringList NotedFiles()
{
    QStringList files;
    for (const QString& line : notedLines())
        if (line.startsWith(kFileMark))
            files << line.mid(kFileMark.size());
    return files;
}

void NoteFolder(const QString& folder)
{
    note(cleanAbsolute(folder));
}

void ForgetFolder(const QString& folder)
{
    forget(cleanAbsolute(folder));
}

void NoteFile(const QString& file)
{
    note(kFileMark + cleanAbsolute(file));
}

void ForgetFile(const QString& file)
{
    forget(kFileMark + cleanAbsolute(file));
}

} // namespace WorkingFiles
