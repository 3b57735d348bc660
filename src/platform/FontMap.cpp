/*
 * Builds a QFont from a layout's font name by looking the name up in a fixed table. Both font
 * functions go through family(), so they agree on the mapping.
 */
#include "platform/FontMap.h"

#include <QHash>

namespace FontMap {

namespace {

const QString kSans = QStringLiteral("DejaVu Sans");

const QHash<QString, QString>& table()
{
    // Keys must be in lower case, because family() lowers the name before looking it up.
    static const QHash<QString, QString> map = {
        {QStringLiteral("system"), kSans},
        {QStringLiteral("small system"), kSans},
        {QStringLiteral("lucida grande"), kSans},
        {QStringLiteral("geneva"), kSans},
        {QStringLiteral("verdana"), kSans},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica neue"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("georgia"), QStringLiteral("DejaVu Serif")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("monaco"), QStringLiteral("DejaVu Sans Mono")},
    };
    return map;
}

} // namespace

QString family(const QString& layoutName)
{
    const QString key = layoutName.trimmed().toLower();
    if (key.isEmpty())
        return kSans;
    // " Arial " gives Liberation Sans; a name not in the table comes back trimmed, with its own
    // capitals.
    return table().value(key, layoutName.trimmed());
}

QFont font(const QString& layoutName, int pointSize, bool bold, bool italic, bool underline)
{
    QFont f(family(layoutName));
    // Qt refuses point sizes of 0 or less, so these become 12.
    f.setPointSize(pointSize > 0 ? pointSize : 12);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QFont layoutFont(const QString& layoutName, int pixels, bool bold)
{
    QFont f = font(layoutName, 0, bold);
    // Replaces the 12 points set by font(), as the last size set on a QFont counts. Qt ignores a
    // pixel size of 0 or less, which would leave the 12 points.
    f.setPixelSize(pixels);
    return f;
}

} // namespace FontMap
