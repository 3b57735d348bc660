#pragma once

#include "isolate/QueryData.h"
#include "isolate/TemplateRecord.h"
#include "online/DownloadReader.h"

#include <QList>

// The reader of "download_template": the saved Isolate searches, each with its criteria and
// their day-before and day-after criteria (rows of templateitem, then of template).
class TemplateReader : public DownloadReader
{
public:
    using DownloadReader::DownloadReader;

protected:
    QString FunctionName() const override { return QStringLiteral("download_template"); }
    QString LogLocation() const override { return QStringLiteral("Window_sync.ParseTemplateReturned"); }
    QString FailedTypeMessage(const QString& reply) const override;
    QString NotItemMessage() const override;
    void NewRecord() override;
    void ReadField(const QString& name, const ReplyNode& pair) override;
    bool StoreRecord() override;
    QString StoreFailure() const override { return m_failure; }

private:
    // A criterion's field pair; `group` is the position of the main criterion it belongs to.
    void readCriterionField(QueryData& criterion, const QString& name, const ReplyNode& pair, qint32 group,
                            bool linked);
    void readCriteria(const ReplyNode& entries);

    TemplateRecord m_template;
    QList<QueryData> m_main;
    QList<QueryData> m_linked;
    qint32 m_nextLinked = 0;
    QString m_failure;
};
