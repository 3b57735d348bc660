#pragma once

#include <QString>

// The product's own texts that stand in every page foot and in the information of every PDF
// document the program writes.
namespace ProductTexts {

// The maker's name (the company line).
inline QString CompanyLine()
{
    return QStringLiteral("The Merrowin developers");
}

// The rights line, drawn right after the copyright sign.
inline QString RightsLine()
{
    return QStringLiteral(" The Merrowin developers. All rights reserved.");
}

// The copyright sign followed by the rights line.
inline QString CopyrightNotice()
{
    return QString(QChar(0x00A9)) + RightsLine();
}

// The maker's web address as the page foot shows it.
inline QString WebAddress()
{
    return QStringLiteral("www.merrowin.example");
}

// The tools the PDF documents are made with.
inline QString ProducerText()
{
    return QStringLiteral("Merrowin with cairo and pango");
}

} // namespace ProductTexts
