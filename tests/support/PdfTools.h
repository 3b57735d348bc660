#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Reads a PDF file back with poppler's tools (pdftotext, pdfinfo, pdffonts).
namespace PdfTools {

// The text of the file (one page when page > 0), in reading order.
QString text(const QString& file, int page = 0);
// pdfinfo's fields ("Pages", "Title", "Author", "Creator", "Producer", "Page size", …).
QMap<QString, QString> info(const QString& file);
// One row per font: name, type, encoding, emb, sub, uni (pdffonts' columns, blank-separated).
QStringList fonts(const QString& file);
// The outline titles in document order with their depth ("  " per level) and the number of
// the page each opens: "Charts -> 1", "  1/2/10 ~ 1/11/10 -> 2".
QStringList outline(const QString& file);

} // namespace PdfTools
