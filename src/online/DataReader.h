#pragma once

#include "online/DownloadReader.h"
#include "record/MerDate.h"

// The reader of "download_data": one day entry (a row of Merdate) per record.
class DataReader : public DownloadReader
{
public:
    using DownloadReader::DownloadReader;

protected:
    QString FunctionName() const override { return QStringLiteral("download_data"); }
    QString LogLocation() const override { return QStringLiteral("Window_sync.ParseDataReturned"); }
    QString FailedTypeMessage(const QString& reply) const override;
    void NewRecord() override { m_record = MerDate(); }
    void ReadField(const QString& name, const ReplyNode& pair) override;
    bool StoreRecord() override;

private:
    MerDate m_record;
};
