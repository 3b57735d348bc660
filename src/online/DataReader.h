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
    // A measure outside what the record page holds: a rating of 0 to 10, exercise of 0 to 60
    // minutes and sleep of 0 to 24 hours (or -1 for either, not entered).
    QString RecordProblem() const override;
    bool StoreRecord() override;

private:
    MerDate m_record;
};
