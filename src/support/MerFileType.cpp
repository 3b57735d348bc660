/*
 * Keeps a file type as four strings, builds the dialog filter from two of them, and hands out the
 * shared PDF and CSV types.
 */
#include "support/MerFileType.h"

MerFileType::MerFileType(const QString& name, const QString& extension, const QString& macType,
                         const QString& macCreator)
    : m_name(name), m_extension(extension), m_macType(macType), m_macCreator(macCreator)
{
}

QString MerFileType::filter() const
{
    return m_name + QStringLiteral(" (*") + m_extension + QLatin1Char(')');
}

const MerFileType& MerFileType::PDF()
{
    // Built on the first call, thread-safe as a function-local static, and kept until the program
    // exits, so callers may hold the reference.
    static const MerFileType type(QStringLiteral("PDF Format"), QStringLiteral(".pdf"), QStringLiteral("PDFF"),
                                  QStringLiteral("PDFF"));
    return type;
}

const MerFileType& MerFileType::CSV()
{
    static const MerFileType type(QStringLiteral("CSV File"), QStringLiteral(".csv"), QStringLiteral("TEXT"),
                                  QStringLiteral("XCEL"));
    return type;
}
