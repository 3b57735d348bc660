#pragma once

#include <QString>

#include "platform/Errors.h"

class PDFGraphics;

// A failure of writing a PDF document, worded for the user.
class PDFDocumentException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
};

// Told by the writer how far it has come and what went wrong. Both are called on the thread
// that called WriteToFile.
class PDFWriteEventListener
{
public:
    virtual ~PDFWriteEventListener() = default;
    // The share of the document written so far: exactly 0.0 first and, once the file is
    // complete, exactly 1.0 last. True stops the writer.
    virtual bool UpdateProgress(double fraction) = 0;
    virtual void ErrorOccurred(const PDFDocumentException& error) = 0;
};

// Writes a PDF document to a file through cairo, fonts embedded. The document goes to a
// temporary file beside the target, which replaces the target only when the whole document
// was written; a failed or stopped write leaves no file behind and the old target untouched.
// The pages are drawn on a thread of their own while the calling thread waits in an event
// loop that handles no user input, so windows keep painting and progress shows.
class PDFDocumentWriter
{
public:
    // Fonts are always embedded (subsets of the faces used).
    bool EmbedFonts = true;
    const PDFGraphics* SourceDocument = nullptr;

    // True when the file was written; false after an error (reported to the listener) or
    // when the listener stopped the writer.
    bool WriteToFile(const QString& file, PDFWriteEventListener* listener);
};
