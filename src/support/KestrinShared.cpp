#include "support/KestrinShared.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMetaProperty>
#include <QPalette>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>
#include <QToolBar>
#include <cmath>

#include "platform/Dialogs.h"
#include "platform/ResourceFolder.h"
#include "platform/SaveFile.h"
#include "platform/ShellTools.h"
#include "support/KestrinAssert.h"

namespace KestrinShared {

namespace {

const QString kEol = QStringLiteral("\n");

// Everything a tool printed, its standard output first.
QString toolOutput(const ShellTools::Result& r)
{
    return QString::fromLocal8Bit(r.output + r.errors);
}

// Deletes whatever has this path: a file, a link or a folder with its contents.
void removeItem(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

// The decimal number a part starts with (after blanks and an optional sign), 0 for none.
qint64 leadingNumber(const QString& part)
{
    int i = 0;
    while (i < part.size() && part.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < part.size() && (part.at(i) == QLatin1Char('+') || part.at(i) == QLatin1Char('-'))) {
        negative = part.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < part.size() && part.at(i).isDigit() && part.at(i).unicode() < 128; ++i)
        value = value * 10 + (part.at(i).unicode() - '0');
    return negative ? -value : value;
}

} // namespace

QByteArray ReadAllBytes(const QString& file)
{
    if (file.isEmpty())
        return {};
    const QFileInfo info(file);
    if (!info.exists() || info.isDir())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString ReadAllText(const QString& file)
{
    // A leading byte-order mark is part of the content, not skipped.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(ReadAllBytes(file));
}

std::optional<QString> ReadAllTextIfReadable(const QString& file)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists())
        return QString();
    if (!info.isFile())
        return std::nullopt;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(bytes);
}

namespace {

// True for a file in the program's own places: the support folder or the temporary folder.
// Those files are the program's working files and readable by the user only; a file saved where
// the user chose follows the user's umask.
bool inProgramsOwnPlace(const QString& file)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    const QString support = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                            QStringLiteral("/Merrowin"));
    for (const QString& folder : {support, QDir::cleanPath(QDir::tempPath())})
        if (path.startsWith(folder + QLatin1Char('/')))
            return true;
    return false;
}

} // namespace

bool WriteAllBytes(const QString& file, const QByteArray& bytes)
{
    // Files here carry no Mac OS type and creator codes ("????" on the Mac), so none are set.
    return SaveFile::writeFile(file, bytes,
                               inProgramsOwnPlace(file) ? SaveFile::Access::Private : SaveFile::Access::User);
}

bool WriteAllText(const QString& file, const QString& text)
{
    return WriteAllBytes(file, text.toUtf8());
}

QString GetResourceFolder()
{
    const QString folder = ResourceFolder::path();
    if (folder.isEmpty()) {
        KestrinAssert::Assert(false, QStringLiteral("KestrinShared.GetResourceFolder"), QStringLiteral("f=Nil"),
                              QStringLiteral("Resources folder is not accessable."), false);
        return {};
    }
    if (!QFileInfo(folder).isDir())
        KestrinAssert::Assert(false, QStringLiteral("KestrinShared.GetResourceFolder"), QStringLiteral("f.Exists"),
                              QStringLiteral("Resources folder is not existed."), false);
    return folder;
}

bool CopyFolder(const QString& source, const QString& destination, const QString& newName)
{
    if (source.isEmpty() || destination.isEmpty())
        return false;
    const QString from = QFileInfo(source).absoluteFilePath();
    const QString to = QFileInfo(destination).absoluteFilePath();
    QStringList args{QStringLiteral("-R"), QStringLiteral("-f"), QStringLiteral("-p")};
    if (newName.isEmpty())
        args << from << to;
    else
        args << from + QStringLiteral("/.") << QDir(to).filePath(newName);
    return ShellTools::run(QStringLiteral("cp"), args, -1).ok();
}

bool ExtractArchiveMac(const QString& archive, const QString& destination, const QString& kind)
{
    if (archive.isEmpty() || !QFileInfo::exists(archive))
        return false;
    if (destination.isEmpty() || !QFileInfo(destination).isDir())
        return false;

    const QFileInfo archiveInfo(archive);
    const QString name = archiveInfo.fileName();
    const QString folder = QFileInfo(destination).absoluteFilePath();
    const QString copy = QDir(folder).filePath(name);
    // An archive that already lies in the destination is unpacked where it is and kept.
    const bool inPlace = QFileInfo(copy).canonicalFilePath() == archiveInfo.canonicalFilePath();
    if (!inPlace) {
        removeItem(copy);
        if (!QFile::copy(archiveInfo.absoluteFilePath(), copy))
            return false;
    }

    const QString k = kind.toLower();
    bool ok = true;
    if (k == QLatin1String("zip")) {
        const ShellTools::Result r = ShellTools::run(
            QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-qq"), copy, QStringLiteral("-d"), folder},
            -1, folder);
        const QString output = toolOutput(r);
        if (!output.isEmpty())
            Dialogs::message(QStringLiteral("An error occurred when extracting files from zip:") + kEol + name + kEol +
                             output);
        ok = r.ok();
    } else if (k == QLatin1String("tar") || k == QLatin1String("tgz")) {
        const QString flags = k == QLatin1String("tar") ? QStringLiteral("xvf") : QStringLiteral("xzvf");
        ok = ShellTools::run(QStringLiteral("tar"), {flags, copy}, -1, folder).ok();
    }

    if (!inPlace)
        QFile::remove(copy);
    return ok;
}

void RemoveFolderMac(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QFileInfo info(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (!info.exists())
        return;
    const QString parent = info.absolutePath();
    const QString name = info.fileName();
    const QString output = toolOutput(
        ShellTools::run(QStringLiteral("rm"), {QStringLiteral("-r"), QStringLiteral("--"), name}, -1, parent));
    if (!output.isEmpty())
        Dialogs::message(QStringLiteral("An error occurred when trying to remove folder:") + kEol +
                         QStringLiteral("cd '") + parent + QStringLiteral("'; rm -r '") + name + QLatin1Char('\'') +
                         kEol + output);
}

QString ConvertToHex(const QByteArray& bytes)
{
    QString hex;
    hex.reserve(bytes.size() * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const QString digits = QString::number(quint8(bytes.at(i)), 16).toUpper();
        if (i > 0 && digits.size() == 1)
            hex += QLatin1Char('0');
        hex += digits;
    }
    return hex;
}

QColor GreyColor(int level)
{
    return QColor(level, level, level);
}

QColor GetThemeBrushColor(int brush, const QColor& fallback)
{
    // The desktop theme's colours come through the application's palette: each brush that the
    // program draws with is read from the palette colour that plays its part. Any other brush,
    // or a program without a palette (the agent), gives the fallback.
    struct Brush
    {
        int number;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    static const Brush brushes[] = {
        {27, QPalette::Active, QPalette::Mid},           // frame and separator line
        {38, QPalette::Inactive, QPalette::Light},       // light top edge, inactive
        {43, QPalette::Active, QPalette::Light},         // light top edge
        {44, QPalette::Active, QPalette::Button},        // bar face
        {46, QPalette::Inactive, QPalette::Button},      // bar face, inactive
        {56, QPalette::Active, QPalette::Base},          // list rows, odd
        {57, QPalette::Active, QPalette::AlternateBase}, // list rows, even
    };
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return fallback;
    for (const Brush& b : brushes)
        if (b.number == brush)
            return QGuiApplication::palette().color(b.group, b.role);
    return fallback;
}

bool ParseDateExt(const QString& text, Date& date, const QString& separator)
{
    const QString head = text.left(10);
    if (head.size() < 10)
        return false;
    const QStringList parts = head.split(separator);
    if (parts.size() != 3)
        return false;
    const qint64 year = leadingNumber(parts.at(0));
    const qint64 month = leadingNumber(parts.at(1));
    const qint64 day = leadingNumber(parts.at(2));
    if (year < 1 || month < 1 || day < 1)
        return false;

    // Year, month and day are set together from the first of the month, keeping the time of
    // day, so that no intermediate date (the 31st of a shorter month) shifts the result.
    const double wall = date.TotalSeconds();
    const double timeOfDay = wall - std::floor(wall / 86400.0) * 86400.0;
    const QDate first(int(year + (month - 1) / 12), int((month - 1) % 12) + 1, 1);
    const qint64 days = QDate(1904, 1, 1).daysTo(first) + (day - 1);
    date.setTotalSeconds(double(days) * 86400.0 + timeOfDay);
    return true;
}

bool ParseDateExt(const QString& text, std::shared_ptr<Date>& date, const QString& separator)
{
    if (date)
        return ParseDateExt(text, *date, separator);
    Date fresh;
    if (!ParseDateExt(text, fresh, separator))
        return false;
    date = std::make_shared<Date>(fresh);
    return true;
}

namespace {

QList<QToolBar*> toolbarsOf(const QWidget* window)
{
    const auto* main = qobject_cast<const QMainWindow*>(window);
    if (!main)
        return {};
    return main->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
}

} // namespace

bool ToolbarVisible(const QWidget* window)
{
    for (QToolBar* bar : toolbarsOf(window))
        if (bar->isVisibleTo(window))
            return true;
    return false;
}

void setToolbarVisible(QWidget* window, bool visible)
{
    for (QToolBar* bar : toolbarsOf(window))
        bar->setVisible(visible);
}

bool CloneObj(const QObject* source, QObject* target)
{
    if (!source || !target)
        return false;
    const QMetaObject* from = source->metaObject();
    const QMetaObject* to = target->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < from->propertyCount(); ++i) {
        const QMetaProperty p = from->property(i);
        if (!p.isReadable())
            continue;
        const int j = to->indexOfProperty(p.name());
        if (j < QObject::staticMetaObject.propertyCount())
            continue;
        const QMetaProperty q = to->property(j);
        if (q.isWritable())
            q.write(target, p.read(source));
    }
    return true;
}

} // namespace KestrinShared
