/*
 * Lays the downloaded settings over a copy of the stored ones and gathers the measures' titles in
 * an object of their own. The first "data" with content makes the copy, ReadField then replaces
 * the fields that the reply names, and Finish closes the database and saves both objects. The copy
 * has to come before the pairs, as it would overwrite what they had set.
 */
#include "online/SettingReader.h"

#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "online/SyncShared.h"
#include "platform/SqlDatabase.h"
#include "support/KestrinShared.h"

#include <QMutexLocker>

QString SettingReader::WrongFunctionMessage(const QString&) const
{
    return QStringLiteral("Function name is incorrect.");
}

QString SettingReader::FailedTypeMessage(const QString& reply) const
{
    return QStringLiteral("An internal error has occurred. Failed to get Settings data. ") + ShownErrorMessage(reply);
}

DownloadReader::Step SettingReader::ReadData(const ReplyNode& data)
{
    if (!data.HasChildren())
        return Step::Go;
    // Done once for a reply: a second copy would undo fields already read from an earlier "data".
    if (!m_hasSettings) {
        bool copied = false;
        if (MerDatabase* db = GlobalFunctions::db.get()) {
            // Held over the check, the second reading and the copy, so that the settings stay the
            // same between these steps; it is released before Refuse is called. The conditions
            // stop at the first failure, so settings that could not be read are not copied.
            QMutexLocker lock(&db->accessMutex());
            // What the download does not carry comes from the stored settings: those a restore
            // could not read are read again, never taken from the diary that was replaced.
            copied = db->Setting && (!db->Setting->NotRead || db->ReadObject(db->Setting.get())) &&
                     KestrinShared::CloneObj(db->Setting.get(), &m_settings);
        }
        // No open database, no settings object, a failed second reading and a failed copy all end
        // here.
        if (!copied)
            return Refuse(QStringLiteral("Failed to save some options"));
        // Kept apart because ReadField overwrites DefaultChartsView but may need the stored view
        // again.
        m_chartsView = m_settings.DefaultChartsView;
        m_hasSettings = true;
    }
    return ReadPairs(data);
}

// Names that match no case are passed over. A "ModificationTime" of "-1" is a marker and stays -1;
// other values get the offset.
void SettingReader::ReadField(const QString& name, const ReplyNode& pair)
{
    const QString value = pair.PairValue();
    if (Is(name, "StayTitle")) {
        m_settings.StayTitle = value;
    } else if (Is(name, "TriggerTitle")) {
        m_settings.TriggerTitle = value;
    } else if (Is(name, "SymptomTitle")) {
        m_settings.SymptomTitle = value;
    } else if (Is(name, "DefaultChartsView")) {
        const qint32 view = SyncShared::IntVal(value);
        // Views 0 to 6 are taken. With a stored view of 4, a reply of 6 gives 6, while 7 or -1
        // gives 4 again.
        m_settings.DefaultChartsView = view < 0 || view > 6 ? m_chartsView : view;
    } else if (Is(name, "ModificationTime")) {
        // Seconds from 1970 on the service; from 1904 in the diary: a fixed offset.
        m_settings.LastModification =
            value == QLatin1String("-1") ? -1 : SyncShared::Val(value) + double(SyncShared::SecondsFrom1904To1970);
    } else {
        // Each row ties a name of the service to the member that takes its value, so a further
        // title needs one row and no new branch: "slider1_abbr" fills AbbrMood.
        static const struct
        {
            const char* key;
            QString MerCoreDefine::*field;
        } titles[] = {
            {"slider1_long_title", &MerCoreDefine::Long1},    {"slider1_short_title", &MerCoreDefine::Short1},
            {"slider1_abbr", &MerCoreDefine::AbbrMood},       {"slider1_label1", &MerCoreDefine::LabelDepress},
            {"slider1_label2", &MerCoreDefine::LabelElevate}, {"slider2_long_title", &MerCoreDefine::Long2},
            {"slider2_short_title", &MerCoreDefine::Short2},  {"slider2_abbr", &MerCoreDefine::AbbrCoped},
            {"slider2_label1", &MerCoreDefine::LabelNotWell}, {"slider2_label2", &MerCoreDefine::LabelVeryWell},
            {"slider3_long_title", &MerCoreDefine::Long3},    {"slider3_short_title", &MerCoreDefine::Short3},
            {"slider3_label1", &MerCoreDefine::LabelPoor},    {"slider3_label2", &MerCoreDefine::LabelGreat},
            {"slider4_long_title", &MerCoreDefine::Long4},    {"slider4_short_title", &MerCoreDefine::Short4},
            {"slider4_label1", &MerCoreDefine::LabelMinutes}, {"slider4_label2", &MerCoreDefine::LabelText},
            {"textfield_long_title", &MerCoreDefine::Long5},  {"textfield_short_title", &MerCoreDefine::Short5},
            {"radio_long_title", &MerCoreDefine::Long6},      {"radio_short_title", &MerCoreDefine::Short6},
            {"radio_label1", &MerCoreDefine::LabelYes},       {"radio_label2", &MerCoreDefine::LabelNo},
            {"radio_label3", &MerCoreDefine::LabelNA}};
        for (const auto& title : titles) {
            if (Is(name, title.key)) {
                m_titles.*title.field = value;
                break;
            }
        }
    }
}

bool SettingReader::Finish()
{
    if (!m_db)
        return true;
    m_db->Close();
    if (!m_hasSettings)
        return true;
    m_settings.ID = 0;
    m_titles.ID = 0;
    // The settings go first; if saving them fails, the titles are not tried and the result is
    // false.
    return DBShared::SaveObject(m_db, &m_settings, QString(), true, true) &&
           DBShared::SaveObject(m_db, &m_titles, QString(), true, true);
}
