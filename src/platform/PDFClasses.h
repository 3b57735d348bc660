#pragma once

#include <QString>
#include <functional>

namespace PDFClasses {

// True when fontconfig has a face of the named family (or of a family that its configuration
// puts in that family's place, as it puts Liberation Sans in place of Arial) in that weight
// and slant as a font file of its own, TrueType or OpenType, so that it can be embedded. A
// face that would only be made bold or slanted by the renderer does not count.
bool IsFontAvailable(const QString& name, bool bold, bool italic);

// The first of the documents' fonts, "Arial", "Monaco" and "Gulim", that IsFontAvailable finds
// in that weight and slant; empty when none is.
QString FirstDocumentFont(bool bold, bool italic);

// A family of a real face that the PDF pages can always use: fontconfig's choice for
// "sans-serif".
QString DefaultFontFamily();

// Replaces the availability test (tests); an empty function restores fontconfig's.
void setFontAvailabilityTest(std::function<bool(const QString&, bool, bool)> test);

} // namespace PDFClasses
