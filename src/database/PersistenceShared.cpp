/*
 * Gives persisted objects a shared identity and a text form for properties that the store cannot
 * write by type. Both text operations find the property by its exact name, then handle a
 * "FolderItem" here and hand other types to the virtual GetValue or SetValue. A name that matches
 * no property reads as empty text and writes nothing.
 */
#include "database/PersistenceShared.h"

#include <QDir>
#include <QFileInfo>

#include "database/PropertyIntrospection.h"

PersistenceShared::PersistenceShared(QObject* parent) : QObject(parent) {}

void PersistenceShared::GetIDPropName(QString& name, qint64& marker) const
{
    name = QStringLiteral("ID");
    marker = -1;
}

QStringList PersistenceShared::GetPrimaryKeys() const
{
    QString name;
    qint64 marker = 0;
    // The key follows GetIDPropName, so an override that renames the identity property changes the
    // key too.
    GetIDPropName(name, marker);
    return {name};
}

QString PersistenceShared::GetOtherValue(const QString& name)
{
    for (const QMetaProperty& property : PropertyIntrospection::Properties(this)) {
        if (QString::fromLatin1(property.name()) != name)
            continue;
        const QString typeName = PropertyIntrospection::TypeName(property);
        if (typeName == QLatin1String("FolderItem")) {
            const QFileInfo location = property.read(this).value<QFileInfo>();
            // Qt leaves absoluteFilePath undefined for an empty path, so that case is answered
            // first.
            return location.filePath().isEmpty() ? QString() : location.absoluteFilePath();
        }
        return GetValue(name, typeName);
    }
    return QString();
}

void PersistenceShared::SetOtherValue(const QString& name, const QString& value)
{
    for (const QMetaProperty& property : PropertyIntrospection::Properties(this)) {
        if (QString::fromLatin1(property.name()) != name)
            continue;
        const QString typeName = PropertyIntrospection::TypeName(property);
        if (typeName == QLatin1String("FolderItem")) {
            // Empty text clears the location. "/a/../b" is stored as "/b" on Unix, while a
            // relative path matches neither branch and leaves the old location.
            if (value.isEmpty())
                property.write(this, QVariant::fromValue(QFileInfo()));
            else if (QDir::isAbsolutePath(value))
                property.write(this, QVariant::fromValue(QFileInfo(QDir::cleanPath(value))));
            return;
        }
        SetValue(name, typeName, value);
        return;
    }
}

QString PersistenceShared::GetValue(const QString&, const QString&)
{
    return QString();
}

void PersistenceShared::SetValue(const QString&, const QString&, const QString&) {}
