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
    // A rating that would be stored and that the record page cannot hold: none or 1 to 10.
    QString RecordProblem() const override;
    bool StoreRecord() override;

private:
    // Only what is checked or rated is a row.
    bool Stored() const;

    RecordDataItem m_record;
};
