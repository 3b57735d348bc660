#pragma once

#include "database/MerCoreDefine.h"
#include "database/MerSettings.h"
#include "online/DownloadReader.h"

// The reader of "download_setting": the group titles, the chart view and the time of the last
// change, over a copy of this computer's settings (so that the account, the proxy, the password
// question and every other setting of this computer stay), and the titles of the six core
// measures; both saved into the working copy once the whole reply has been read. A copy of the
// settings that fails refuses the reply: the working copy never gets settings reset to defaults.
class SettingReader : public DownloadReader
{
public:
    using DownloadReader::DownloadReader;

protected:
    QString FunctionName() const override { return QStringLiteral("download_setting"); }
    QString LogLocation() const override { return QStringLiteral("Window_sync.ParseSettingReturned"); }
    QString WrongFunctionMessage(const QString& reply) const override;
    QString FailedTypeMessage(const QString& reply) const override;
    Step ReadData(const ReplyNode& data) override;
    void ReadField(const QString& name, const ReplyNode& pair) override;
    bool Finish() override;
    bool HeedsStop() const override { return false; }
    bool StreamsRecords() const override { return false; }

private:
    MerSettings m_settings;
    MerCoreDefine m_titles;
    qint32 m_chartsView = 2; // the chart view of this computer's settings
    bool m_hasSettings = false;
};
