#include "report/PDFListener.h"

#include "platform/Dialogs.h"

#include <QLabel>
#include <QProgressBar>

bool PDFListener::UpdateProgress(double fraction)
{
    if (SttStatus)
        SttStatus->setText(QStringLiteral("Writing out the PDF file..."));
    if (Prog) {
        if (fraction == 1.0) {
            Prog->window()->close();
        } else if (fraction == 0.0) {
            Prog->setValue(0);
        } else {
            Prog->setValue(qRound(fraction * 100));
            // The writer waits in an event loop, so the request is painted at once.
            Prog->window()->update();
        }
    }
    return false;
}

void PDFListener::ErrorOccurred(const PDFDocumentException& error)
{
    Dialogs::message(error.message());
}
