#pragma once

#include "isolate/QueryData.h"

#include <QDate>
#include <QList>
#include <QString>

// The benchmark's diary, the same for the same seed: consecutive days ending on a given day,
// each with the six core measures, notes of realistic length and a share of the 62 items
// checked and rated; the plan's texts, both goal lists and saved Isolate templates. A day's
// content depends on the seed and its place in the diary only, so a diary that ends on
// another day holds the same days shifted.
namespace DiaryGenerator {

// Creates the diary where the program keeps it (the database object GlobalFunctions::db,
// which the caller keeps) and fills it. False, with `error` set, when anything fails.
bool Generate(int days, quint64 seed, const QDate& lastDay, QString* error);

// The days on the diary GlobalFunctions::db: each written by the record page's statements for
// a day (its Merdate row and the RecordItem rows of its checked items), a year per commit.
bool GenerateDays(int days, quint64 seed, const QDate& lastDay, QString* error);

// The modules of the Modules page figure on the diary GlobalFunctions::db: `modules` modules of a
// Text, a Check Box and a Date/Time field, the first carried over, each with `rows` rows on every
// day from the first recorded day to the last, written by the grids' save (ModDaySave), a year
// per commit. Modules the diary had are hidden.
bool GenerateModules(int modules, int rows, quint64 seed, QString* error);
// Stores a property of a module (type 0) or a field (type 1) through ModProperty::Update, the
// connection closed after it or, with `close` false, kept for the caller. True when written.
bool StoreModProperty(int type, qint32 owner, const QString& name, const QString& value, bool close = true);
constexpr int BenchModules = 5;
constexpr int BenchModuleRows = 20;

// The criteria of the Isolate figure: one per field kind and operator, and a group with a
// "Day Before:" and a "Day After:" criterion. The diary holds them as the template named
// IsolateTemplateName.
QList<QueryData> IsolateCriteria();
extern const QString IsolateTemplateName;

// The longest notes text the generator writes.
constexpr int MaxNotesLength = 2000;

} // namespace DiaryGenerator
