#pragma once

#include <QPointer>

#include "platform/PDFDocumentWriter.h"

class QLabel;
class QProgressBar;

// The listener of the PDF writer: shows the writing progress on a progress bar and a status
// text when it has them, and every error in a message box. It never stops the writer.
class PDFListener : public PDFWriteEventListener
{
public:
    QPointer<QProgressBar> Prog;
    QPointer<QLabel> SttStatus;

    bool UpdateProgress(double fraction) override;
    void ErrorOccurred(const PDFDocumentException& error) override;
};
