#pragma once

#include "isolate/QueryData.h"
#include "isolate/TemplateRecord.h"
#include "platform/SqlDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class MerSettings;
class MerPlanData;
class MerCoreDefine;
class QXmlStreamWriter;

// The diary database "Merrowin.rsd" with the three objects every part of the program reads
// from it. Constructing it turns whatever file is (or is not) in the database folder into a
// version-3.0 diary: it writes a new file from the empty image, moves old key/value settings
// and plan texts into their objects, loads or creates the core titles and runs the upgrades.
//
// The object is not held open: every operation connects, works and closes. Each operation
// holds accessMutex() for its whole length, so the background thread and the event loop never
// work on it at the same time; a caller that runs several operations as one unit holds it too.
class MerDatabase : public SqlDatabase
{
public:
    MerDatabase();
    ~MerDatabase() override;

    std::unique_ptr<MerSettings> Setting;
    std::unique_ptr<MerPlanData> Plan;
    std::unique_ptr<MerCoreDefine> CoreDefine;

    // Runs one statement per line as one transaction; shows the failure and rolls back.
    bool ExecuteSql(const QString& sql);

    QString ExportSettingsAsXML();
    QString ExportTableAsXML(const QString& name, const QString& table);
    QString ExportTemplatesAsXML();

    QStringList GetAllTemplateNames();
    void GetTemplateInfo(const QString& name, qint32& relation, qint32& sort);
    QList<QueryData> GetTemplateItems(const QString& name);

    // The sync working copy "tmpsync.db", in a folder of the user's own (mode 0700).
    QString GetSyncDBFile() const;
    bool MakeTempDBForSync();

    bool HasNoData();
    bool InsertToStringField(const QString& table, const QString& column, const QString& value);
    bool UpdateStringField(const QString& table, const QString& column, const QString& condition,
                           const QVariantList& conditionValues, const QString& value);
    void SaveTimeModification();
    // Saves the settings object through a connection of the calling thread's own on the same
    // file: the background thread's way to save, so that it never holds the object's lock while
    // a message of the save waits for the event loop.
    bool SaveSettingsOnOwnConnection();
    QString SqlFirstItemvalue(const QString& sql, const QVariantList& values, const QString& column, qint32 row);
    QString SqlFirstItemvalueTempObj(const QString& sql, const QVariantList& values, const QString& column, qint32 row);
    bool SqlIsExisted(const QString& sql, const QVariantList& values = {});

    // The program's major and minor version, "3.0".
    static QString VersionText();

protected:
    bool CreateDatabaseFile();
    void CreateEmptyDB();
    bool CreateModulesAndGoalsTables();
    QList<TemplateRecord> GetAllTemplates(bool closeAfter);
    void InsertItemDefineToDB();
    bool LoadOldPlan();
    bool LoadSettings();
    bool UpdateDBToV3(bool copyMade = false);
    bool WriteOutResourceFile(const QString& text, const QString& file);

private:
    void construct();
    bool createGoalsAndModuleTablesOn(SqlDatabase& conn);
    void runModuleBranch();
    void writeLeaf(QXmlStreamWriter& xml, const QString& key, const QString& text);
    void writeCriterion(QXmlStreamWriter& xml, const QList<QueryData>& items, int position, bool withLinks);

    bool m_sawVersionRow = false; // the last LoadSettings met a 'DatabaseVersion' row
};
