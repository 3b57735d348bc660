#pragma once

#include <QString>
#include <QStringList>

// Builders of diary files in the layouts of earlier program versions, written with SQL the way
// those versions laid them out.
namespace OldDiaryFiles {

// Runs the statements (one per list entry) on the file, creating it; false on the first error.
bool run(const QString& file, const QStringList& statements);

// A version-1 file: Merdate with the day's item lists and custom flags, MerPref, MerSysSet
// (with a 'DatabaseVersion' row of `version` unless it is empty) and MerPlan.
bool writeVersion1(const QString& file, const QString& version = QString());

// A version-2.0 file: the 17-column Merdate without demo, RecordItem, RecordItemDefine without
// a primary key, MerSysSet with 'DatabaseVersion' '2.0', MerPlan and the leftover MerPref.
bool writeVersion2(const QString& file);

// A version-3.0 file of the key/value form: the version-2 file with the template tables, goals
// and Merdate's demo column, its settings still in MerSysSet ('DatabaseVersion' '3.0') and its
// plan in MerPlan, without MerSettings, MerPlanData and MerCoreDefine.
bool writeVersion3KeyValue(const QString& file);

// Every table's rows as text, in a stable order, for comparing two states of a file.
QString dump(const QString& file);

// The names of the file's tables, sorted.
QStringList tables(const QString& file);

// The column names of a table, in order.
QStringList columns(const QString& file, const QString& table);

} // namespace OldDiaryFiles
