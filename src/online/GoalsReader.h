#pragma once

#include "online/DownloadReader.h"
#include "record/GoalsData.h"

// The reader of "download_goals": the short-term and long-term goals (rows of goals). Its
// records are the children of "data" whatever their names, each led by a "key".
class GoalsReader : public DownloadReader
{
public:
    using DownloadReader::DownloadReader;

protected:
    QString FunctionName() const override { return QStringLiteral("download_goals"); }
    QString LogLocation() const override { return QStringLiteral("Window_sync.ParseGoalsReturned"); }
    QString WrongFunctionMessage(const QString& reply) const override;
    QString FailedTypeMessage(const QString& reply) const override;
    Child ChildOfData(const ReplyNode& child) const override;
    QString RefusalOf(const ReplyNode& child) const override;
    void NewRecord() override { m_record = GoalsData(); }
    void ReadField(const QString& name, const ReplyNode& pair) override;
    bool StoreRecord() override { return m_record.InsertTo(m_db, false); }
    bool ReportsRecords() const override { return false; }

private:
    GoalsData m_record;
};
