#pragma once

#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"

#include <QString>
#include <QVariantList>

class Persistentable;
class SqlDatabase;

// The object store: keeps any persisted object (a QObject that implements Persistentable) as
// one row of a table named after its class, one column per property, found through the
// meta-object system. Only class names, property names and names given by the program enter
// the SQL text; every value is bound.
//
// Every function connects the database it is given and closes it again when `closeAfter` is
// true. Failures are shown as message boxes (the database's message and the function's name)
// and reported through the result. The functions take no lock: whoever shares one database
// object between threads serialises whole calls (hold SqlDatabase::accessMutex()).
namespace DBShared {

// The class name of the object with every "." (and "::") replaced by "_".
QString GetTableNameFromObj(Persistentable* object);
// "INTEGER", "DOUBLE", "BOOL" or "TEXT" for a store type name (see PropertyIntrospection).
QString ConvertFieldType(const QString& typeName);

// CREATE TABLE table(ID INTEGER PRIMARY KEY,<property> <type>,...); an empty table name
// stands for the object's own table.
bool CreateTable(SqlDatabase* database, Persistentable* object, const QString& idPropName, const QString& tableName,
                 bool closeAfter);
// ALTER TABLE table ADD COLUMN column <type>.
bool AddField(SqlDatabase* database, const QString& columnName, const QString& typeName, const QString& tableName,
              bool closeAfter);
// True when the database holds a table of that name (letter case not counting). Given `failed`, a
// diary that could not be read is noted there, not shown (one that could not be opened is shown,
// and noted as told: its code without words): false is then no "no table".
bool IsTableExisted(SqlDatabase* database, const QString& tableName, bool closeAfter,
                    SqlHelpers::Failure* failed = nullptr);
// Creates the object's table when it is missing, else adds a column for every property that
// the table lacks; true when the table matches the class afterwards.
bool CheckUpdateSchema(SqlDatabase* database, Persistentable* object, const QString& tableName, bool closeAfter);

// Writes the object as its row: updates the row of its identity, or inserts one (an object
// with the no-identity marker gets the largest identity plus one, 0 in an empty table).
// Members (properties holding persisted objects) are saved first. A table or row that could not
// be looked for is no missing one: nothing is written, and that the change was not saved is told.
// An object marked NotRead is not written (false).
bool SaveObject(SqlDatabase* database, Persistentable* object, const QString& tableName, bool createTable,
                bool closeAfter);
// Inserts the object as a new row and commits.
bool CreateRecord(SqlDatabase* database, Persistentable* object, const QString& tableName, bool closeAfter);
// Rewrites the row of that identity (every property that has a column) and commits.
bool UpdateRecord(SqlDatabase* database, Persistentable* object, const QString& idPropName, qint64 identity,
                  const QString& tableName, bool closeAfter);
// True when the object's row holds every value that saving the object would write, so that
// saving it would change nothing; false otherwise, and for an object with members; or why the row
// could not be read.
SqlHelpers::Exists RowHoldsObject(SqlDatabase* database, Persistentable* object, const QString& tableName,
                                  bool closeAfter);
// True when the query, with its bound values, yields at least one row. Given `failed`, as
// IsTableExisted.
bool IsRecordExisted(SqlDatabase* database, const QString& query, bool closeAfter, const QVariantList& values = {},
                     SqlHelpers::Failure* failed = nullptr);

// Fills the object from the row of its identity (and clears NotRead); false (object untouched)
// unless exactly one row is found. A diary that cannot be opened goes as the reach says. Given
// `rowsFound`, it holds the number of rows that the query found when it ran (0: the diary has no
// row of the object), and -1 when no query ran or the diary refused it.
bool LoadObject(SqlDatabase* database, Persistentable* object, const QString& tableName, bool closeAfter,
                const SqlHelpers::Reach& reach = {}, qint64* rowsFound = nullptr);
// The text of `column` in row `row` (counted from 1; below 1 the first row, beyond the last
// row the last one); empty when there are no rows. A read that fails is shown and answered as
// such.
SqlHelpers::ReadAnswer<QString> QueryFirstItemValue(SqlDatabase* database, const QString& statement,
                                                    const QString& column, int row, bool closeAfter,
                                                    const QVariantList& values = {});
// Runs one statement with its bound values and commits; a failure is rolled back and shown.
bool ExecuteSQL(SqlDatabase* database, const QString& statement, bool closeAfter, const QVariantList& values = {});

} // namespace DBShared
