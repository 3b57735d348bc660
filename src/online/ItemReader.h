#pragma once

#include "online/DownloadReader.h"
#include "record/RecordDataItem.h"

// The reader of "download_item": the checked or rated items of the days (rows of RecordItem).
class ItemReader : public DownloadReader
{
public:
    using DownloadReader::DownloadReader;

protected:
    QString FunctionName() const override { return QStringLiteral("download_item"); }
    QString LogLocation() const override { return QStringLiteral("Window_sync.ParseItemReturned"); }
    QString FailedTypeMessage(const QString& reply) const override;
    void NewRecord() override { m_record = RecordDataItem(); }
    void ReadField(const QString& name, const ReplyNode& pair) override;
    bool StoreRecord() override;

private:
    RecordDataItem m_record;
};
