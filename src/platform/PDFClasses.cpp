/*
 * Asks fontconfig which fonts can be embedded in a PDF. A name is widened to the families
 * configured in its place, and these are searched in turn for an installed face of the wanted
 * weight and slant. The choice of a document font goes through the same check, so a test function
 * set under the mutex steers it too, while the default family is asked of fontconfig directly.
 */
#include "platform/PDFClasses.h"

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <fontconfig/fontconfig.h>

namespace PDFClasses {

namespace {

QMutex g_mutex;
std::function<bool(const QString&, bool, bool)> g_test;

QString familyOf(FcPattern* pattern)
{
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch)
        return {};
    // The string belongs to the pattern, so it is copied before the caller destroys that.
    return QString::fromUtf8(reinterpret_cast<const char*>(family));
}

// The family itself and the families that fontconfig's configuration binds strongly in its
// place (metric-compatible replacements), in fontconfig's order; weak defaults are left out.
QStringList candidateFamilies(const QString& name)
{
    QStringList families{name};
    FcPattern* pattern = FcPatternCreate();
    const QByteArray utf8 = name.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    // Substitution edits the pattern in place. If the configuration binds Liberation Sans strongly
    // to Arial, the list becomes Arial, Liberation Sans.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcValue value;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        if (binding == FcValueBindingWeak || value.type != FcTypeString)
            continue;
        const QString family = QString::fromUtf8(reinterpret_cast<const char*>(value.u.s));
        // The asked name comes back from the pattern as well, perhaps in other letter case, and is
        // not listed twice.
        if (!families.contains(family, Qt::CaseInsensitive))
            families.append(family);
    }
    FcPatternDestroy(pattern);
    return families;
}

bool hasFace(const QString& family, bool bold, bool italic)
{
    FcPattern* pattern = FcPatternCreate();
    const QByteArray utf8 = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_WEIGHT, FC_SLANT, FC_FONTFORMAT, nullptr);
    FcFontSet* faces = FcFontList(nullptr, pattern, objects);
    bool found = false;
    // FcFontList returns installed faces only and no substitutes, so a family that is not there
    // gives an empty set and the answer false.
    for (int i = 0; faces && i < faces->nfont && !found; ++i) {
        FcPattern* face = faces->fonts[i];
        // A failed lookup leaves these values as they are, so a face that states no weight or
        // slant counts as regular and upright.
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcChar8* format = nullptr;
        FcPatternGetInteger(face, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(face, FC_SLANT, 0, &slant);
        FcPatternGetString(face, FC_FONTFORMAT, 0, &format);
        const QByteArray kind = format ? QByteArray(reinterpret_cast<const char*>(format)) : QByteArray();
        const bool embeddable = kind == "TrueType" || kind == "CFF";
        // Demibold (180) parts the two: a face of weight 200 fits only bold, one of 100 only not
        // bold.
        const bool weightFits = bold ? weight >= FC_WEIGHT_DEMIBOLD : weight < FC_WEIGHT_DEMIBOLD;
        const bool slantFits = italic ? slant != FC_SLANT_ROMAN : slant == FC_SLANT_ROMAN;
        found = embeddable && weightFits && slantFits;
    }
    if (faces)
        FcFontSetDestroy(faces);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

bool IsFontAvailable(const QString& name, bool bold, bool italic)
{
    {
        QMutexLocker lock(&g_mutex);
        // The test function runs under the mutex and must not call back into IsFontAvailable().
        if (g_test)
            return g_test(name, bold, italic);
    }
    if (name.trimmed().isEmpty() || !FcInit())
        return false;
    for (const QString& family : candidateFamilies(name.trimmed()))
        if (hasFace(family, bold, italic))
            return true;
    return false;
}

QString FirstDocumentFont(bool bold, bool italic)
{
    for (const char* name : {"Arial", "Monaco", "Gulim"}) {
        const QString family = QString::fromLatin1(name);
        if (IsFontAvailable(family, bold, italic))
            return family;
    }
    return QString();
}

QString DefaultFontFamily()
{
    QString family = QStringLiteral("Sans");
    if (!FcInit())
        return family;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    // FcFontMatch expects both substitutions to have been made on the pattern first.
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        const QString found = familyOf(match);
        if (!found.isEmpty())
            family = found;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
}

void setFontAvailabilityTest(std::function<bool(const QString&, bool, bool)> test)
{
    QMutexLocker lock(&g_mutex);
    g_test = std::move(test);
}

} // namespace PDFClasses
