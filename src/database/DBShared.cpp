/*
 * Moves persisted objects between memory and SQL rows by walking their meta-object properties.
 * SaveObject is the top of the write path: it can create the table, saves the members, looks for
 * the row, and then goes to UpdateRecord or CreateRecord. columnValue turns a property into what
 * its column stores, and LoadObject turns it back, so their type branches have to stay in step.
 * The database functions connect for themselves, so one step may close the database and the next
 * reopens it. The only state kept between calls is the guard stack of SaveObject, which sits
 * behind its own mutex.
 */
#include "database/DBShared.h"

#include <QColor>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <optional>

#include "database/Persistentable.h"
#include "database/PropertyIntrospection.h"
#include "database/SqlHelpers.h"
#include "platform/Date.h"
#include "platform/SqlDatabase.h"

using PropertyIntrospection::Properties;

namespace DBShared {

namespace {

// Position of the identity property in the list, or -1 when the object has none.
int identityIndexOf(const QList<QMetaProperty>& properties, const QString& idPropName)
{
    // The comparison is case-sensitive, unlike the column look-up in CheckUpdateSchema. An empty
    // idPropName matches no property and ends in -1.
    for (int i = 0; i < properties.size(); ++i)
        if (QString::fromLatin1(properties[i].name()) == idPropName)
            return i;
    return -1;
}

// Type names stored as 64-bit integers. ConvertFieldType, columnValue and LoadObject share the
// set, so a name added here changes the column type, the writing and the reading together. "Color"
// is listed for the sake of its column type; the other two test for it before they look here,
// because a colour needs packing first.
const QSet<QString>& integerTypes()
{
    static const QSet<QString> names = {"Integer", "Int64", "UInt64", "Int32", "UInt32", "Int16", "UInt16",
                                        "Int8",    "UInt8", "Byte",   "UByte", "UShort", "Color"};
    return names;
}

// Only writing and reading ask this. ConvertFieldType has no need to, since TEXT is its answer for
// whatever it does not recognise.
bool isStringType(const QString& typeName)
{
    return typeName == QLatin1String("String") || typeName == QLatin1String("CString") ||
           typeName == QLatin1String("PString") || typeName == QLatin1String("WString");
}

// Takes the error from the database object at the moment of the call, so callers run it before
// closeWhen.
void showDatabaseMessage(SqlDatabase* database, const QString& place)
{
    SqlHelpers::ShowReadError({database->ErrorCode(), database->ErrorMessage()}, place);
}

// ConnectOrShow deals with telling a failure as `reach` says, so callers only have to return when
// this is false.
bool connect(SqlDatabase* database, const QString& place, const SqlHelpers::Reach& reach = {})
{
    return SqlHelpers::ConnectOrShow(*database, SqlHelpers::At(place), reach);
}

void showInternalError(const SqlHelpers::Failure& failure, const QString& place)
{
    SqlHelpers::ShowInternalError(failure, QStringLiteral(" (in ") + place + QStringLiteral(", error code "));
}

// Used on the early returns as well as at the end, so that a failure half-way still honours the
// caller's closeAfter.
void closeWhen(SqlDatabase* database, bool closeAfter)
{
    if (closeAfter)
        database->Close();
}

// A given name wins. SaveObject passes an empty one for members, which sends each member to the
// table of its own class.
QString tableOf(Persistentable* object, const QString& tableName)
{
    return tableName.isEmpty() ? GetTableNameFromObj(object) : tableName;
}

// The object fills in both the name and its no-identity marker. An empty name and -1 are what
// remain if it sets neither.
QString idPropNameOf(Persistentable* object, qint64* marker = nullptr)
{
    QString name;
    qint64 noIdentity = -1;
    object->GetIDPropName(name, noIdentity);
    if (marker)
        *marker = noIdentity;
    return name;
}

// The store's type name of a property: "Persistentable" while it holds a persisted object.
QString storedTypeName(QObject* object, const QMetaProperty& property)
{
    // This looks at the value held now: a property that holds no object at the moment falls
    // through to its declared type name.
    if (PropertyIntrospection::MemberOf(object, property))
        return QStringLiteral("Persistentable");
    return PropertyIntrospection::TypeName(property);
}

// Packs a colour as inverted alpha in bits 24 to 31 with red, green and blue below, so an opaque
// colour is just its RGB number: opaque red gives 0x00FF0000, and red with alpha 128 gives
// 0x7FFF0000 (255 - 128 = 127). Widening to qint64 before the shift keeps a fully transparent
// colour, 255 << 24, positive.
qint64 colorToInteger(const QColor& color)
{
    return (qint64(255 - color.alpha()) << 24) | (color.rgb() & 0xFFFFFF);
}

QColor integerToColor(qint64 value)
{
    // A QColor made from a QRgb ignores the alpha bits and is opaque, so alpha is set separately.
    // Undoing the inversion turns a top byte of 0x7F back into 128, and a stored 0 reads as opaque
    // black.
    QColor color(QRgb(value & 0xFFFFFF));
    color.setAlpha(255 - int((value >> 24) & 0xFF));
    return color;
}

// The value that a row gets for a property. `write` false: the column is left out (a Date
// property without a date on insert). Returns false when a member has no identity property.
bool columnValue(QObject* qobject, Persistentable* object, const QMetaProperty& property, bool forInsert,
                 QVariant& value, bool& write)
{
    // The order of the tests below matters: a held object is reduced to its identity before its
    // type name is looked at, and Color is tested before the integer types that include it.
    write = true;
    const QString name = QString::fromLatin1(property.name());
    if (Persistentable* member = PropertyIntrospection::MemberOf(qobject, property)) {
        qint64 identity = 0;
        // Without an identity there is nothing to refer to the member by, so the caller gives up
        // the whole row.
        if (!PropertyIntrospection::IdentityOf(member, identity))
            return false;
        value = identity;
        return true;
    }
    const QString typeName = PropertyIntrospection::TypeName(property);
    const QVariant current = property.read(qobject);
    if (typeName == QLatin1String("Color")) {
        value = colorToInteger(current.value<QColor>());
    } else if (integerTypes().contains(typeName)) {
        value = current.toLongLong();
    } else if (typeName == QLatin1String("Double") || typeName == QLatin1String("Single")) {
        value = current.toDouble();
    } else if (typeName == QLatin1String("Boolean")) {
        // Bound as the numbers 1 and 0; LoadObject reads them back through BooleanValue.
        value = current.toBool() ? qint64(1) : qint64(0);
    } else if (typeName == QLatin1String("Date")) {
        if (!current.isValid() || current.isNull()) {
            // An insert can simply omit the column, which then holds NULL in a table made by
            // CreateTable. An update has to write the null, or the date from an earlier save would
            // stay in the row.
            write = !forInsert;
            value = QVariant();
        } else {
            value = current.value<Date>().SQLDateTime();
        }
    } else if (isStringType(typeName)) {
        // Bytes are taken as UTF-8 text, and LoadObject writes them back with toUtf8.
        value =
            current.typeId() == QMetaType::QByteArray ? QString::fromUtf8(current.toByteArray()) : current.toString();
    } else {
        // A type the store does not know is left to the object, asked by property name. LoadObject
        // gives the column's text back through SetOtherValue, so the two have to agree on the
        // format.
        value = object->GetOtherValue(name);
    }
    return true;
}

// The guard stack of SaveObject: one entry ("Class identity") per object whose members are
// being saved.
QStringList& guardStack()
{
    static QStringList stack;
    return stack;
}

// Guards the stack alone and is held only for a single append, removal or look-up. It must not be
// held across the nested SaveObject, which locks it again: a QMutex is not recursive, so the
// thread would wait for itself.
QMutex& guardMutex()
{
    static QMutex mutex;
    return mutex;
}

// An object of class Note with identity 7 gives "Note 7". The full class name is used here, with
// any "::" left in.
QString guardEntry(QObject* qobject, qint64 identity)
{
    return QString::fromLatin1(qobject->metaObject()->className()) + u' ' + QString::number(identity);
}

} // namespace

// A class Diary::Entry gives "Diary_Entry". Without a QObject behind the object the name is empty,
// which IsTableExisted and AddField refuse.
QString GetTableNameFromObj(Persistentable* object)
{
    QObject* qobject = PropertyIntrospection::ObjectOf(object);
    if (!qobject)
        return QString();
    // "." (and the "::" of a namespace) cannot stand in a table name.
    return QString::fromLatin1(qobject->metaObject()->className())
        .replace(QStringLiteral("::"), QStringLiteral("_"))
        .replace(u'.', u'_');
}

QString ConvertFieldType(const QString& typeName)
{
    // A held object is stored as its identity, hence an integer column.
    if (typeName == QLatin1String("Persistentable") || integerTypes().contains(typeName))
        return QStringLiteral("INTEGER");
    if (typeName == QLatin1String("Double") || typeName == QLatin1String("Single"))
        return QStringLiteral("DOUBLE");
    if (typeName == QLatin1String("Boolean"))
        return QStringLiteral("BOOL");
    // Strings, dates and types handled by GetOtherValue all end up here.
    return QStringLiteral("TEXT");
}

// Builds the table from the properties the object has now. For properties ID, Title (String) and
// Done (Boolean) the statement is CREATE TABLE T(ID INTEGER PRIMARY KEY,Title TEXT,Done BOOL).
bool CreateTable(SqlDatabase* database, Persistentable* object, const QString& idPropName, const QString& tableName,
                 bool closeAfter)
{
    QObject* qobject = PropertyIntrospection::ObjectOf(object);
    if (!database || !qobject || idPropName.isEmpty())
        return false;
    const QString table = tableOf(object, tableName);

    QStringList columns;
    bool hasIdentity = false;
    for (const QMetaProperty& property : Properties(qobject)) {
        const QString name = QString::fromLatin1(property.name());
        // The identity column is written by hand at the front as the primary key, so listing it
        // here too would declare it twice.
        if (name == idPropName) {
            hasIdentity = true;
            continue;
        }
        // Each column brings its own leading comma, so the statement stays valid when the identity
        // is the only property.
        columns.append(u',' + name + u' ' + ConvertFieldType(storedTypeName(qobject, property)));
    }
    // A table without its identity column could not be searched by SaveObject or LoadObject, so
    // none is made.
    if (!hasIdentity) {
        closeWhen(database, closeAfter);
        return false;
    }
    const QString sql = QStringLiteral("CREATE TABLE ") + table + u'(' + idPropName +
                        QStringLiteral(" INTEGER PRIMARY KEY") + columns.join(QString()) + u')';
    return ExecuteSQL(database, sql, closeAfter);
}

// typeName is a store type name such as "Boolean", not an SQL type; ConvertFieldType translates
// it. No default is given, so rows already in the table hold NULL in the new column.
bool AddField(SqlDatabase* database, const QString& columnName, const QString& typeName, const QString& tableName,
              bool closeAfter)
{
    if (!database || columnName.isEmpty() || typeName.isEmpty() || tableName.isEmpty())
        return false;
    const QString sql = QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" ADD COLUMN ") + columnName +
                        u' ' + ConvertFieldType(typeName);
    return ExecuteSQL(database, sql, closeAfter);
}

bool IsTableExisted(SqlDatabase* database, const QString& tableName, bool closeAfter, SqlHelpers::Failure* failed)
{
    if (!database || tableName.isEmpty())
        return false;
    const QString place = QStringLiteral("DBShared.IsTableExisted");
    bool connected = false;
    // The code -1 is used when the database gives none, because SaveObject takes a zero code with
    // an empty message to mean that the look succeeded.
    if (!connect(database, place, {.connected = &connected})) {
        // Told by the connection: noted as told, with no words to tell again.
        if (failed)
            *failed = {database->ErrorCode() ? database->ErrorCode() : -1, QString()};
        return false;
    }
    bool found = false;
    auto tables = database->TableSchema();
    // No result and an empty list both come here. Only the database's error state tells a failed
    // read from a database that has no tables yet, and the latter gives a plain false.
    if (!tables || tables->RecordCount() == 0) {
        if (database->Error() && failed)
            *failed = {database->ErrorCode(), database->ErrorMessage()};
        else if (database->Error())
            showDatabaseMessage(database, place);
    } else {
        for (; !tables->IsEOF(); tables->MoveNext()) {
            const SqlField name = tables->Field(QStringLiteral("tablename"));
            // SQL table names ignore letter case, so "note" in the file counts as the table
            // "Note".
            if (name && name.StringValue().compare(tableName, Qt::CaseInsensitive) == 0) {
                found = true;
                break;
            }
        }
        tables->Close();
    }
    closeWhen(database, closeAfter);
    return found;
}

// Only ever adds: columns that no property matches are left alone, and a column whose type differs
// from the property's is not converted.
bool CheckUpdateSchema(SqlDatabase* database, Persistentable* object, const QString& tableName, bool closeAfter)
{
    QObject* qobject = PropertyIntrospection::ObjectOf(object);
    if (!database || !qobject)
        return false;
    const QString table = tableOf(object, tableName);
    const QString idPropName = idPropNameOf(object);
    const QString place = QStringLiteral("DBShared.CheckUpdateSchema");

    if (!IsTableExisted(database, table, true)) {
        if (CreateTable(database, object, idPropName, table, true))
            return true;
        closeWhen(database, closeAfter);
        return false;
    }

    // The table look-up above closed the database when it finished, so the columns are read over a
    // new connection.
    if (!connect(database, place))
        return false;
    auto columns = database->FieldSchema(table);
    // An existing table has at least one column, so an empty list is treated as a failure and not
    // as a table in need of every column.
    if (!columns || columns->RecordCount() == 0) {
        if (database->Error())
            showDatabaseMessage(database, place);
        closeWhen(database, closeAfter);
        return false;
    }
    // Names are kept in lower case, because a column "title" already serves a property "Title" and
    // adding it again would be refused as a duplicate.
    QSet<QString> existing;
    for (; !columns->IsEOF(); columns->MoveNext()) {
        const SqlField name = columns->Field(QStringLiteral("ColumnName"));
        const SqlField type = columns->Field(QStringLiteral("FieldType"));
        if (name && type)
            existing.insert(name.StringValue().toLower());
    }

    // The gaps are collected first and the columns added afterwards, once the reading is over.
    QList<QPair<QString, QString>> missing;
    for (const QMetaProperty& property : Properties(qobject)) {
        const QString name = QString::fromLatin1(property.name());
        if (!existing.contains(name.toLower()))
            missing.append({name, storedTypeName(qobject, property)});
    }

    bool result = true;
    if (!missing.isEmpty()) {
        database->Close();
        // Passing false keeps one connection for all the additions. A refused column does not stop
        // the others; it only turns the result false. AddField commits each one by itself, so
        // those that succeeded stay.
        for (const auto& column : missing) {
            if (!AddField(database, column.first, column.second, table, false))
                result = false;
        }
    }
    columns->Close();
    closeWhen(database, closeAfter);
    return result;
}

bool SaveObject(SqlDatabase* database, Persistentable* object, const QString& tableName, bool createTable,
                bool closeAfter)
{
    QObject* qobject = PropertyIntrospection::ObjectOf(object);
    if (!database || !qobject)
        return false;
    // The object's values did not come from its row, so writing them would replace stored data
    // with whatever the object started with. LoadObject clears the mark after a successful read.
    if (object->NotRead) {
        closeWhen(database, closeAfter);
        return false;
    }
    const QString table = tableOf(object, tableName);
    qint64 marker = -1;
    const QString idPropName = idPropNameOf(object, &marker);

    const QList<QMetaProperty> properties = Properties(qobject);
    // An object without properties has nothing to store and counts as saved.
    if (properties.isEmpty())
        return true;

    // A look that failed is told as the change not saved, once (a connection that failed on the way
    // has been told by the connection).
    const auto unchecked = [&](const SqlHelpers::Failure& failed, const char* place) {
        // An empty message marks a failure that the user has already been told of, so a second box
        // is held back.
        if (!failed.message.isEmpty())
            SqlHelpers::ShowUnread(failed, QLatin1String(place), QStringLiteral("Your change was not saved"));
        closeWhen(database, closeAfter);
        return false;
    };
    if (createTable) {
        SqlHelpers::Failure failed;
        // Passing `failed` separates a missing table from one that could not be looked for. Only a
        // missing one may lead to CreateTable.
        if (!IsTableExisted(database, table, true, &failed)) {
            if (failed.code != 0 || !failed.message.isEmpty())
                return unchecked(failed, "DBShared.IsTableExisted");
            if (idPropName.isEmpty() || !CreateTable(database, object, idPropName, table, true)) {
                closeWhen(database, closeAfter);
                return false;
            }
        }
    }

    // An object that lacks its identity property takes the marker here and is then treated as one
    // without a number of its own.
    const int identityIndex = identityIndexOf(properties, idPropName);
    qint64 identity = identityIndex >= 0 ? properties[identityIndex].read(qobject).toLongLong() : marker;

    const QString entry = guardEntry(qobject, identity);
    for (const QMetaProperty& property : properties) {
        Persistentable* member = PropertyIntrospection::MemberOf(qobject, property);
        if (!member)
            continue;
        {
            QMutexLocker lock(&guardMutex());
            guardStack().append(entry);
        }
        // Members go first because a new member gets its identity while it is being saved, and
        // columnValue then stores that number in this object's row. In the other order the row
        // would hold the member's no-identity marker. Each save commits by itself, so members
        // already written stay written if a later step fails.
        const bool saved = SaveObject(database, member, QString(), createTable, closeAfter);
        {
            QMutexLocker lock(&guardMutex());
            // Equal entries may come from an outer call, so only one is taken off, the newest, and
            // not every match.
            guardStack().removeAt(guardStack().lastIndexOf(entry));
        }
        if (!saved) {
            closeWhen(database, closeAfter);
            return false;
        }
    }
    {
        QMutexLocker lock(&guardMutex());
        if (guardStack().contains(entry))
            return true;
    }

    // Names go into the text while the identity is bound. This query only decides between update
    // and insert; its value is not used.
    const QString existence = QStringLiteral("SELECT ") + idPropName + QStringLiteral(" FROM ") + table +
                              QStringLiteral(" WHERE ") + idPropName + QStringLiteral(" = ?");
    SqlHelpers::Failure failed;
    const bool existed = IsRecordExisted(database, existence, true, {identity}, &failed);
    if (failed.code != 0 || !failed.message.isEmpty())
        return unchecked(failed, "DBShared.IsRecordExisted");
    if (existed) {
        if (!UpdateRecord(database, object, idPropName, identity, table, true)) {
            closeWhen(database, closeAfter);
            return false;
        }
    } else {
        // Only an object that carries the marker gets a new number. One that has an identity but
        // no row is inserted under the identity it has.
        if (identity == marker) {
            // A largest identity that could not be read gives no new one (it could be taken).
            const SqlHelpers::ReadAnswer<QString> largest = QueryFirstItemValue(
                database,
                QStringLiteral("SELECT Max(") + idPropName + QStringLiteral(") AS SQL_MaxIDFound FROM ") + table,
                QStringLiteral("SQL_MaxIDFound"), -1, true);
            if (!largest.ok()) {
                closeWhen(database, closeAfter);
                return false;
            }
            // Max over an empty table is NULL and arrives as empty text, so numbering starts just
            // above the marker: marker -1 gives 0. With a largest identity of 41 the new one is
            // 42.
            identity = largest.value().isEmpty() ? marker + 1 : largest.value().toLongLong() + 1;
            // This has to come before CreateRecord, which reads the identity from the property
            // like every other column. It also leaves the caller's object knowing its row, so the
            // next save is an update.
            if (identityIndex >= 0)
                properties[identityIndex].write(qobject, QVariant(identity));
        }
        if (!CreateRecord(database, object, table, true)) {
            closeWhen(database, closeAfter);
            return false;
        }
    }
    closeWhen(database, closeAfter);
    return true;
}

// Inserts without looking for an existing row. An identity that is already taken is refused by the
// primary key and ends in the rollback below.
bool CreateRecord(SqlDatabase* database, Persistentable* object, const QString& tableName, bool closeAfter)
{
    QObject* qobject = PropertyIntrospection::ObjectOf(object);
    if (!database || !qobject)
        return false;
    const QString table = tableOf(object, tableName);
    const QString place = QStringLiteral("DBShared.CreateRecord");
    if (!connect(database, place))
        return false;

    DatabaseRecord record;
    for (const QMetaProperty& property : Properties(qobject)) {
        QVariant value;
        bool write = true;
        // All values are made before anything is sent, so a member without an identity stops the
        // save with the table untouched.
        if (!columnValue(qobject, object, property, true, value, write)) {
            closeWhen(database, closeAfter);
            return false;
        }
        if (write)
            record.set(QString::fromLatin1(property.name()), value);
    }

    // A failed commit counts like a failed insert. The rollback runs while the arguments are
    // evaluated, so the transaction is over before the message box waits for the user. RollBack is
    // given closeAfter, which is why this path has no closeWhen.
    if (!database->InsertRecord(table, record) || !database->Commit()) {
        showInternalError(SqlHelpers::RollBack(*database, closeAfter), place);
        return false;
    }
    closeWhen(database, closeAfter);
    return true;
}

namespace {

// Where an object's row is: its table, its identity column (with the identity's "no row yet"
// marker), its properties and its identity. False when it has no identity property.
struct RowPlace
{
    QString table;
    QString idPropName;
    qint64 marker = -1;
    QList<QMetaProperty> properties;
    // Equal to `marker` while the object has no row; LoadObject then asks the database nothing.
    qint64 identity = 0;
};

// On false the table, the identity column's name and the properties are already filled in, but
// `identity` is not.
bool rowPlaceOf(QObject* qobject, Persistentable* object, const QString& tableName, RowPlace& row)
{
    row.table = tableOf(object, tableName);
    row.idPropName = idPropNameOf(object, &row.marker);
    row.properties = Properties(qobject);
    const int identityIndex = identityIndexOf(row.properties, row.idPropName);
    if (identityIndex < 0)
        return false;
    row.identity = row.properties[identityIndex].read(qobject).toLongLong();
    return true;
}

// What saving the object writes to the row of its identity: "column=?" and its value for every
// property the row has a column for, and the condition under which the row differs from them.
// False (a failure shown, the database closed when asked) when the row is not there once or a
// value cannot be made.
struct RowChange
{
    // The entries run in step: the n-th value belongs to the n-th assignment and to the n-th
    // comparison in `differs`. With no assignments `differs` is "NOT ()", which is not valid SQL,
    // so callers test for that first.
    QStringList assignments;
    QVariantList values;
    QString differs; // "NOT (column IS ? AND ...)", its values being `values` again
};

// Reads the row to learn which columns the table really has; comparing the values is left to the
// database. Title and Done give the assignments "Title=?" and "Done=?" and the condition "NOT
// (Title IS ? AND Done IS ?)". The caller must have connected already.
bool rowChange(SqlDatabase* database, QObject* qobject, Persistentable* object, const QString& table,
               const QString& idPropName, qint64 identity, const QString& place, bool closeAfter, RowChange& change)
{
    auto row = database->SQLSelect(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + idPropName +
                                       QStringLiteral("=?"),
                                   {identity});
    // A row that is simply absent gives false without a message, since the database reports no
    // error. `place` tells the two callers apart: only for UpdateRecord is a failed read also a
    // lost change.
    if (!row || row->RecordCount() != 1) {
        // The row that an update rewrites could not be read: the change is not saved.
        if (database->Error() && place == QLatin1String("DBShared.UpdateRecord"))
            SqlHelpers::ShowUnread({database->ErrorCode(), database->ErrorMessage()}, place,
                                   QStringLiteral("Your change was not saved"));
        else if (database->Error())
            showDatabaseMessage(database, place);
        if (row)
            row->Close();
        closeWhen(database, closeAfter);
        return false;
    }
    QStringList unchanged;
    for (const QMetaProperty& property : Properties(qobject)) {
        const QString name = QString::fromLatin1(property.name());
        // A property the table has no column for is passed over, so an object can still be saved
        // to a table that CheckUpdateSchema has not yet extended.
        if (!row->Field(name))
            continue;
        QVariant value;
        bool write = true;
        // With forInsert false a missing date comes back as a null to be written, so `write` stays
        // true and needs no test.
        if (!columnValue(qobject, object, property, false, value, write)) {
            row->Close();
            closeWhen(database, closeAfter);
            return false;
        }
        change.assignments.append(name + QStringLiteral("=?"));
        change.values.append(value);
        // IS treats two NULLs as equal and NULL as different from a value. With "=" a comparison
        // against NULL is itself NULL, NOT of that is not true, and a row with an empty date could
        // miss its update.
        unchanged.append(name + QStringLiteral(" IS ?"));
    }
    row->Close();
    change.differs = QStringLiteral("NOT (") + unchanged.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    return true;
}

} // namespace

bool UpdateRecord(SqlDatabase* database, Persistentable* object, const QString& idPropName, qint64 identity,
                  const QString& tableName, bool closeAfter)
{
    QObject* qobject = PropertyIntrospection::ObjectOf(object);
    if (!database || !qobject)
        return false;
    const QString table = tableOf(object, tableName);
    const QString place = QStringLiteral("DBShared.UpdateRecord");
    if (!connect(database, place))
        return false;
    RowChange change;
    if (!rowChange(database, qobject, object, table, idPropName, identity, place, closeAfter, change))
        return false;

    bool ok = true;
    if (!change.assignments.isEmpty()) {
        // A row that already holds every value is left alone: rewriting it would change nothing
        // but would still cost the journal and its disk syncs (the start-up saves its settings
        // objects every time).
        const QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                            change.assignments.join(u',') + QStringLiteral(" WHERE ") + idPropName +
                            QStringLiteral("=? AND ") + change.differs;
        // The values are bound in the order of the question marks: the SET list, the identity,
        // then the same values for the comparison. For Title "A", Done 1 and identity 7 that is A,
        // 1, 7, A, 1. A row that already matches is not selected, and the statement still
        // succeeds.
        ok = database->SQLExecute(sql, change.values + QVariantList{identity} + change.values);
    }
    // A write that did not reach the file is undone and reported, never committed half-way.
    if (!ok || !database->Commit()) {
        // RollBack is told not to close, because the closeWhen below serves success and failure
        // alike.
        SqlHelpers::ShowWriteError(SqlHelpers::RollBack(*database, false), SqlHelpers::At(place));
        ok = false;
    }
    closeWhen(database, closeAfter);
    return ok;
}

SqlHelpers::Exists RowHoldsObject(SqlDatabase* database, Persistentable* object, const QString& tableName,
                                  bool closeAfter)
{
    QObject* qobject = PropertyIntrospection::ObjectOf(object);
    if (!database || !qobject)
        return SqlHelpers::Exists::Of(false);
    // The row holds only the identities of members, so it cannot show whether their own rows are
    // up to date. The answer is false, and a caller that saves on false loses nothing.
    for (const QMetaProperty& property : Properties(qobject))
        if (PropertyIntrospection::MemberOf(qobject, property))
            return SqlHelpers::Exists::Of(false);
    RowPlace row;
    if (!rowPlaceOf(qobject, object, tableName, row))
        return SqlHelpers::Exists::Of(false);
    const QString& table = row.table;
    const QString& idPropName = row.idPropName;
    const qint64 identity = row.identity;
    const QString place = QStringLiteral("DBShared.RowHoldsObject");
    if (!connect(database, place))
        return SqlHelpers::Exists::Failed({database->ErrorCode(), database->ErrorMessage()});
    RowChange change;
    if (!rowChange(database, qobject, object, table, idPropName, identity, place, closeAfter, change))
        return SqlHelpers::Exists::Failed({database->ErrorCode(), database->ErrorMessage()});
    // No property has a column, so saving would write nothing and the row counts as up to date.
    if (change.assignments.isEmpty()) {
        closeWhen(database, closeAfter);
        return SqlHelpers::Exists::Of(true);
    }
    // Counts the object's row only if some column differs: 0 means that every value is already
    // there, 1 that a save would change something. The identity comes first in the bound values
    // because its question mark does.
    auto differing = database->SQLSelect(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE ") +
                                             idPropName + QStringLiteral("=? AND ") + change.differs,
                                         QVariantList{identity} + change.values);
    // Worked out before closeWhen, while the result and the error state can still be read. Fields
    // are counted from 1.
    const SqlHelpers::Exists holds = !differing || database->Error() || differing->IsEOF()
                                         ? SqlHelpers::Exists::Failed({database->ErrorCode(), database->ErrorMessage()})
                                         : SqlHelpers::Exists::Of(differing->IdxField(1).Int64Value() == 0);
    closeWhen(database, closeAfter);
    return holds;
}

bool IsRecordExisted(SqlDatabase* database, const QString& query, bool closeAfter, const QVariantList& values,
                     SqlHelpers::Failure* failed)
{
    if (!database)
        return false;
    const QString place = QStringLiteral("DBShared.IsRecordExisted");
    bool connected = false;
    if (!connect(database, place, {.connected = &connected})) {
        // Told by the connection: noted as told, with no words to tell again.
        if (failed)
            *failed = {database->ErrorCode() ? database->ErrorCode() : -1, QString()};
        return false;
    }
    bool result = false;
    // EXISTS turns whatever the query yields into exactly one row holding 1 or 0, so a result
    // without rows can only mean that something went wrong. The query is placed inside brackets
    // and must therefore be a single SELECT without a closing semicolon.
    auto rs = database->SQLSelect(
        QStringLiteral("SELECT CASE WHEN EXISTS (") + query + QStringLiteral(") THEN 1 ELSE 0 END"), values);
    if (!rs || rs->RecordCount() == 0) {
        if (database->Error() && failed)
            *failed = {database->ErrorCode(), database->ErrorMessage()};
        else if (database->Error())
            showDatabaseMessage(database, place);
    } else {
        result = rs->IdxField(1).BooleanValue();
    }
    if (rs)
        rs->Close();
    closeWhen(database, closeAfter);
    return result;
}

bool LoadObject(SqlDatabase* database, Persistentable* object, const QString& tableName, bool closeAfter,
                const SqlHelpers::Reach& reach, qint64* rowsFound)
{
    // Set before the first return, so that each way out ahead of the query leaves -1 and not a
    // count from an earlier call.
    if (rowsFound)
        *rowsFound = -1;
    QObject* qobject = PropertyIntrospection::ObjectOf(object);
    if (!database || !qobject)
        return false;
    RowPlace row;
    // An object that still carries the marker has never been given a row, so no query is made.
    if (!rowPlaceOf(qobject, object, tableName, row) || row.identity == row.marker)
        return false;
    const QString& table = row.table;
    const QString& idPropName = row.idPropName;
    const QList<QMetaProperty>& properties = row.properties;
    const qint64 identity = row.identity;

    const QString place = QStringLiteral("DBShared.LoadObject");
    if (!connect(database, place, reach))
        return false;
    auto rs = database->SQLSelect(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + idPropName +
                                      QStringLiteral(" = ?"),
                                  {identity});
    if (!rs) {
        // A quiet reading notes the refused query as it notes a failed connection.
        if (reach.failure)
            *reach.failure = {database->ErrorCode(), database->ErrorMessage()};
        if (!reach.quiet)
            showDatabaseMessage(database, place);
        closeWhen(database, closeAfter);
        return false;
    }
    // Noted before the test for a single row, so a caller that gets false can tell no row (0) from
    // several.
    if (rowsFound)
        *rowsFound = rs->RecordCount();
    if (rs->RecordCount() != 1) {
        rs->Close();
        closeWhen(database, closeAfter);
        return false;
    }

    // Properties without a matching column keep the values they have.
    for (const QMetaProperty& property : properties) {
        const QString name = QString::fromLatin1(property.name());
        const SqlField field = rs->Field(name);
        if (!field)
            continue;
        const QString typeName = PropertyIntrospection::TypeName(property);
        // Members are not loaded from here. The property keeps the object it holds, although the
        // column contains that object's identity.
        if (typeName == QLatin1String("Persistentable")) {
            continue;
        } else if (typeName == QLatin1String("Color")) {
            property.write(qobject, integerToColor(field.Int64Value()));
        } else if (integerTypes().contains(typeName)) {
            property.write(qobject, QVariant(field.Int64Value()));
        } else if (typeName == QLatin1String("Double") || typeName == QLatin1String("Single")) {
            property.write(qobject, QVariant(field.DoubleValue()));
        } else if (typeName == QLatin1String("Boolean")) {
            property.write(qobject, QVariant(field.BooleanValue()));
        } else if (typeName == QLatin1String("Date")) {
            // A column that yields no date leaves the property as it was, since there is no Date
            // to write.
            if (const auto date = field.DateValue())
                property.write(qobject, QVariant::fromValue(*date));
        } else if (isStringType(typeName)) {
            if (property.metaType().id() == QMetaType::QByteArray)
                property.write(qobject, QVariant(field.StringValue().toUtf8()));
            else
                property.write(qobject, QVariant(field.StringValue()));
        } else {
            object->SetOtherValue(name, field.StringValue());
        }
    }
    rs->Close();
    closeWhen(database, closeAfter);
    // Cleared only after the whole row has been taken over; from here on SaveObject accepts the
    // object.
    object->NotRead = false;
    return true;
}

SqlHelpers::ReadAnswer<QString> QueryFirstItemValue(SqlDatabase* database, const QString& statement,
                                                    const QString& column, int row, bool closeAfter,
                                                    const QVariantList& values)
{
    using Answer = SqlHelpers::ReadAnswer<QString>;
    if (!database)
        return Answer::Failed({});
    const QString place = QStringLiteral("DBShared.QueryFirstItemValue");
    if (!connect(database, place))
        return Answer::Failed({database->ErrorCode(), database->ErrorMessage()});
    std::optional<Answer> answer;
    if (auto rs = database->SQLSelect(statement, values)) {
        // The text is taken out before the rows are closed. A query without rows still counts as a
        // successful read with empty text, and SaveObject relies on that to recognise an empty
        // table.
        answer = Answer::Of(SqlHelpers::ValueAtRow(*rs, column, row));
        rs->Close();
    } else {
        // The error is copied into the answer before the message is shown and the database closed.
        answer = Answer::Failed({database->ErrorCode(), database->ErrorMessage()});
        showDatabaseMessage(database, place);
    }
    closeWhen(database, closeAfter);
    return *std::move(answer);
}

// CreateTable and AddField run through here. Each call commits its own statement, so a series of
// calls cannot be rolled back as one.
bool ExecuteSQL(SqlDatabase* database, const QString& statement, bool closeAfter, const QVariantList& values)
{
    if (!database)
        return false;
    const QString sql = statement.trimmed();
    // Blank text is turned away before the database is opened, and without a message.
    if (sql.isEmpty())
        return false;
    const QString place = QStringLiteral("DBShared.ExecuteSQL");
    if (!connect(database, place))
        return false;
    if (!database->SQLExecute(sql, values) || !database->Commit()) {
        // As in CreateRecord, the rollback comes before the message and is handed closeAfter.
        showInternalError(SqlHelpers::RollBack(*database, closeAfter), place);
        return false;
    }
    closeWhen(database, closeAfter);
    return true;
}

} // namespace DBShared
