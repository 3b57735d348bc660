#pragma once

#include <QString>
#include <QStringList>

// The contract of an object that the object store (DBShared) keeps as one row of a table of
// its own. The object must also be a QObject: the store finds its class name and properties
// through the meta-object system.
class Persistentable
{
public:
    virtual ~Persistentable() = default;

    // The name of the identity property and the value it holds while the object has no row.
    virtual void GetIDPropName(QString& name, qint64& marker) const = 0;
    // The text that stands for a property the store cannot write by its type.
    virtual QString GetOtherValue(const QString& name) = 0;
    // The properties that identify the object's row.
    virtual QStringList GetPrimaryKeys() const = 0;
    // The counterpart of GetOtherValue: sets the property from such a text.
    virtual void SetOtherValue(const QString& name, const QString& value) = 0;

    // Set while the object may not hold its stored row: the row was replaced (a restore put
    // another diary file in place) and could not be read again. The store writes such an object
    // nowhere, so that nothing of the replaced diary goes over the row; a load clears it.
    bool NotRead = false;
};
