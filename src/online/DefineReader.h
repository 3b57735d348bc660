/*
 * Plugs item definitions into the general download reader: it supplies the expected function name,
 * the log location and the handling of a single record, while the base class walks the reply and
 * commits the rows.
 */
#pragma once

#include "online/DownloadReader.h"
#include "record/ItemDefinition.h"

// The reader of "download_define": the item definitions of the three groups (rows of
// RecordItemDefine).
class DefineReader : public DownloadReader
{
public:
    using DownloadReader::DownloadReader;

protected:
    QString FunctionName() const override { return QStringLiteral("download_define"); }
    QString LogLocation() const override { return QStringLiteral("Window_sync.ParseDefineReturned"); }
    QString FailedTypeMessage(const QString& reply) const override;
    // Starting from a fresh definition keeps fields that a record omits from carrying over from
    // the one before.
    void NewRecord() override { m_record = ItemDefinition(); }
    void ReadField(const QString& name, const ReplyNode& pair) override;
    bool StoreRecord() override { return m_record.InsertTo(m_db, false); }

private:
    ItemDefinition m_record;
};
