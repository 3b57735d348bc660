#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/Errors.h"

class PDFGraphics;

// A failure of writing a PDF document, worded for the user.
class PDFDocumentException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
};

// Raised by a document's NextPage once the program is asked to end with nobody there
// (UnattendedEnd::asked): the document is given up as it is drawn. Its export writes no file (a
// writer or stream stops too, and leaves none), opens nothing and tells nothing.
class PDFDocumentGivenUp : public PDFDocumentException
{
public:
    PDFDocumentGivenUp() : PDFDocumentException(QStringLiteral("The program is ending: the PDF document was given up."))
    {
    }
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
// was written; a failed or stopped write leaves no file behind and the old target untouched. A
// write stops by itself when the program is asked to end with nobody there.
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

// Writes a PDF document to a file while it is drawn: every page the document finishes (at
// NextPage) goes to the file on a thread of its own and leaves memory, so that a document of any
// length holds only a few pages at a time. The file is written as WriteToFile writes it (a
// temporary file that takes the target's place only when complete); a stream destroyed before
// Finish has written it leaves no file behind.
class PDFPageStream
{
public:
    // At most this many finished pages wait to be written; the next NextPage waits for room,
    // calling `whileWaiting` every few hundredths of a second meanwhile.
    static constexpr std::size_t MaxWaitingPages = 16;

    PDFPageStream(PDFGraphics& doc, const QString& file, std::function<void()> whileWaiting = {});
    ~PDFPageStream();
    PDFPageStream(const PDFPageStream&) = delete;
    PDFPageStream& operator=(const PDFPageStream&) = delete;

    // Hands over the page being drawn as the last one and waits, as WriteToFile does, until the
    // file is complete (the listener told the share of the remaining pages written), with the
    // document's information and outline as they are now. False after an error (reported to the
    // listener) or when the listener stopped the writer.
    bool Finish(PDFWriteEventListener* listener);

private:
    struct State;
    std::unique_ptr<State> m;
};
