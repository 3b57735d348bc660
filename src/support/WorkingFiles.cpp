#include "support/WorkingFiles.h"

#include "platform/SaveFile.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace WorkingFiles {

namespace {

// How many writers of this run hold each note.
QHash<QString, int>& holders()
{
    static QHash<QString, int> counts;
    return counts;
}

void writeNotes(const QStringList& folders)
{
    if (folders.isEmpty())
        QFile::remove(NotesFile());
    else
        SaveFile::writeFile(NotesFile(), folders.join(QLatin1Char('\n')).toUtf8() + '\n', SaveFile::Access::Private);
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

QStringList FixedFiles(const QStringList& notedFolders)
{
    QStringList databases = {SyncCopy()};
    const QString home = QDir::cleanPath(QFileInfo(UpgradeScratch()).absolutePath());
    for (const QString& folder : notedFolders)
        if (QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) == home) {
            databases << UpgradeScratch();
            break;
        }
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
    // Only absolute paths count: the notes file is the program's own, but read as outside input.
    QStringList folders;
    const QStringList lines = KestrinShared::ReadAllText(NotesFile()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(0, 64))
        if (QDir::isAbsolutePath(line))
            folders << QDir::cleanPath(line);
    return folders;
}

void NoteFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (holders()[path]++ > 0)
        return;
    QStringList folders = NotedFolders();
    if (folders.contains(path))
        return;
    folders << path;
    writeNotes(folders);
}

void ForgetFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    auto held = holders().find(path);
    if (held != holders().end() && --held.value() > 0)
        return;
    holders().remove(path);
    QStringList folders = NotedFolders();
    if (folders.removeAll(path) > 0)
        writeNotes(folders);
}

} // namespace WorkingFiles
