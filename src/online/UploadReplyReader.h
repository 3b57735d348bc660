#pragma once

#include "online/DownloadReader.h"

#include <QString>

// The reader of the replies to "upload_synch_data" and "start_updating": a verdict only. A
// refused step is written to the support folder's "SyncError.Log" (the call, the time and the
// service's message; never the uploaded document) and shown.
class UploadReplyReader
{
public:
    // `requestType` is the "type" field of the request in flight as a number (-1 without one,
    // -2 without any fields); `documentLength` the length of the document it sent.
    UploadReplyReader(ReaderHooks hooks, qint32 requestType, qsizetype documentLength);

    bool Read(const QString& reply);

    // The file of the last refused upload step.
    static QString ErrorLogFile();

private:
    void writeErrorLog(const QString& function, const QString& explanation) const;

    ReaderHooks m_hooks;
    qint32 m_requestType;
    qsizetype m_documentLength;
};
