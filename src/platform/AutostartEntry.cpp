/*
 * Builds, writes and removes the desktop entry file that starts a program at login. Both write()
 * and remove() take the file's place from path(), so they agree on it. Text passes through
 * stringValue() once on its way into the file, and the program's path is quoted by execArgument()
 * before that.
 */
#include "platform/AutostartEntry.h"

#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace AutostartEntry {

namespace {

QString autostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

// A value of type string: backslashes and control characters escaped.
QString stringValue(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QString path(const QString& name)
{
    return autostartFolder() + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

// Quoting comes first and stringValue() second, because a reader of the file undoes them in the
// opposite order. For /opt/a$b%c the loop gives "/opt/a\$b%%c", and the second pass doubles the
// backslash: "/opt/a\\$b%%c".
QString execArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return stringValue(quoted);
}

bool write(const QString& name, const QString& program, const QString& comment)
{
    // A home folder that is gone (the user's account removed meanwhile) is not made again.
    if (!QFileInfo(QDir::homePath()).isDir())
        return false;
    const QString folder = autostartFolder();
    if (!QDir().mkpath(folder))
        return false;
    // execArgument() has already passed its result through stringValue(), so only the name and the
    // comment are escaped here; a line break in either would otherwise begin a new line of the
    // entry.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=") +
                         stringValue(name) + QStringLiteral("\nComment=") + stringValue(comment) +
                         QStringLiteral("\nExec=") + execArgument(program) +
                         QStringLiteral("\nTerminal=false\n"
                                        "NoDisplay=true\n");
    // Written whole beside the entry and renamed over it: a link planted at its path is replaced,
    // never written through.
    return SaveFile::writeFile(path(name), text.toUtf8(), SaveFile::Access::User);
}

bool remove(const QString& name)
{
    const QString file = path(name);
    // exists() follows links and is false for one whose target is gone. The second test catches
    // such a link, and QFile::remove then deletes the link, not its target.
    if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
        return true;
    return QFile::remove(file);
}

} // namespace AutostartEntry
