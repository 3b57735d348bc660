#pragma once

#include "database/MerPlanData.h"
#include "online/DownloadReader.h"

// The reader of "download_plan": the plan's five texts, whose field pairs stand directly in
// "data"; saved as the plan row of the working copy once the whole reply has been read.
class PlanReader : public DownloadReader
{
public:
    using DownloadReader::DownloadReader;

protected:
    QString FunctionName() const override { return QStringLiteral("download_plan"); }
    QString LogLocation() const override { return QStringLiteral("Window_sync.ParsePlanReturned"); }
    QString WrongFunctionMessage(const QString& reply) const override;
    QString FailedTypeMessage(const QString& reply) const override;
    Step ReadData(const ReplyNode& data) override;
    void ReadField(const QString& name, const ReplyNode& pair) override;
    bool Finish() override;
    bool StreamsRecords() const override { return false; }

private:
    MerPlanData m_plan;
    bool m_hasPlan = false;
};
