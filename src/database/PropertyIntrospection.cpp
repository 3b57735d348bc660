/*
 * Turns Qt's property metadata into what the store needs: a list of properties, type names, member
 * objects and identities. Properties is the base step, and IdentityOf searches its list for the
 * name that the object itself gives. The functions keep no state apart from a constant table of
 * type names.
 */
#include "database/PropertyIntrospection.h"

#include <QHash>
#include <QObject>

#include "database/Persistentable.h"

namespace PropertyIntrospection {

QList<QMetaProperty> Properties(const QObject* object)
{
    QList<QMetaProperty> list;
    if (!object)
        return list;
    const QMetaObject* meta = object->metaObject();
    // Starting at QObject's own count skips objectName, which would otherwise be listed as a
    // stored value.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        list.append(meta->property(i));
    return list;
}

QString TypeNameFor(const QByteArray& qtTypeName)
{
    // The one table from Qt's type names to the store's.
    static const QHash<QByteArray, QString> names = {
        {"int", "Int32"},       {"qint32", "Int32"},   {"uint", "UInt32"},          {"quint32", "UInt32"},
        {"qlonglong", "Int64"}, {"qint64", "Int64"},   {"long", "Int64"},           {"qulonglong", "UInt64"},
        {"quint64", "UInt64"},  {"ulong", "UInt64"},   {"short", "Int16"},          {"qint16", "Int16"},
        {"ushort", "UInt16"},   {"quint16", "UInt16"}, {"signed char", "Int8"},     {"qint8", "Int8"},
        {"char", "Byte"},       {"uchar", "UInt8"},    {"quint8", "UInt8"},         {"double", "Double"},
        {"float", "Single"},    {"bool", "Boolean"},   {"QString", "String"},       {"QByteArray", "CString"},
        {"QColor", "Color"},    {"Date", "Date"},      {"QFileInfo", "FolderItem"},
    };
    const auto it = names.constFind(qtTypeName);
    if (it != names.constEnd())
        return it.value();
    // A type outside the table is taken for a class name: "Foo *" loses the star, then the space,
    // and gives "Foo".
    QByteArray name = qtTypeName.trimmed();
    if (name.endsWith('*'))
        name.chop(1);
    return QString::fromLatin1(name.trimmed());
}

QString TypeName(const QMetaProperty& property)
{
    return TypeNameFor(QByteArray(property.typeName()));
}

Persistentable* MemberOf(const QObject* object, const QMetaProperty& property)
{
    // The flag check must come before the cast below, which reads the variant's bytes as a QObject
    // pointer and would be invalid for an int or a QString.
    if (!object || !(property.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    const QVariant value = property.read(object);
    QObject* member = *reinterpret_cast<QObject* const*>(value.constData());
    // Persistentable is no base of QObject, so only a dynamic_cast can cross between them; it
    // gives nullptr for a null member or one that is not persisted.
    return dynamic_cast<Persistentable*>(member);
}

QObject* ObjectOf(Persistentable* object)
{
    return dynamic_cast<QObject*>(object);
}

bool IdentityOf(Persistentable* object, qint64& identity)
{
    // A null object also ends here, because dynamic_cast of null is null, so GetIDPropName is not
    // called on it.
    QObject* qobject = ObjectOf(object);
    if (!qobject)
        return false;
    QString name;
    qint64 marker = -1;
    object->GetIDPropName(name, marker);
    for (const QMetaProperty& property : Properties(qobject)) {
        if (QString::fromLatin1(property.name()) == name) {
            identity = property.read(qobject).toLongLong();
            return true;
        }
    }
    // On false, `identity` keeps the caller's value, so check the result before using it.
    return false;
}

} // namespace PropertyIntrospection
