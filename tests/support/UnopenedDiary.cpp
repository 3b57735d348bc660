/*
 * Swaps a diary's file for a folder and back, and turns the dialogs shown into short lines to
 * compare. Keep has to succeed before Spoil, which deletes the file, since Restore has only the
 * copy to work from.
 */
#include "UnopenedDiary.h"

#include <QDir>
#include <QFile>

namespace UnopenedDiary {

namespace {
QString kept(const QString& file)
{
    return file + QStringLiteral(".kept");
}
} // namespace

bool Keep(const QString& file)
{
    // QFile::copy refuses to overwrite, so an older copy has to go first.
    QFile::remove(kept(file));
    return QFile::copy(file, kept(file));
}

bool Spoil(const QString& file)
{
    return QFile::remove(file) && QDir().mkdir(file);
}

bool Restore(const QString& file)
{
    // Either a folder or a file may stand here; the call that does not fit fails without effect.
    QDir().rmdir(file);
    QFile::remove(file);
    return QFile::copy(kept(file), file);
}

QStringList Told(const QList<Dialogs::Shown>& shown)
{
    QStringList told;
    for (const Dialogs::Shown& box : shown) {
        if (box.kind != QLatin1String("message")) {
            told << QLatin1Char('[') + box.kind + QLatin1Char(']');
            continue;
        }
        if (box.message != QLatin1String("Failed Assert")) {
            told << box.message;
            continue;
        }
        const QStringList lines = box.explanation.split(QLatin1Char('\n'));
        // 10 and 13 are the lengths of "Location: " and "Description: "; a missing line leaves its
        // part empty.
        told << QStringLiteral("Failed Assert: ") + lines.filter(QStringLiteral("Location: ")).value(0).mid(10) +
                    QStringLiteral(": ") + lines.filter(QStringLiteral("Description: ")).value(0).mid(13);
    }
    return told;
}

} // namespace UnopenedDiary
