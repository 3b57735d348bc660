#pragma once

#include <QList>
#include <QMetaProperty>
#include <QString>

class QObject;
class Persistentable;

// What the object store needs of the meta-object system: the stored properties of an object
// (every property declared from QObject's subclasses on, inherited ones first, in declaration
// order) and the type name of each in the store's own terms ("Int32", "Single", "Boolean",
// "String", "Date", "Color", "FolderItem", or a class name).
namespace PropertyIntrospection {

QList<QMetaProperty> Properties(const QObject* object);

// The store's type name for a Qt type name ("int" → "Int32", "QString" → "String", "Foo*" → "Foo").
QString TypeNameFor(const QByteArray& qtTypeName);
QString TypeName(const QMetaProperty& property);

// The persisted object that the property holds at the moment (a member), or nullptr.
Persistentable* MemberOf(const QObject* object, const QMetaProperty& property);

// The object's identity as its identity property holds it; false when it has no such property.
bool IdentityOf(Persistentable* object, qint64& identity);

// The QObject behind a persisted object (nullptr when there is none).
QObject* ObjectOf(Persistentable* object);

} // namespace PropertyIntrospection
