#pragma once

#include <QObject>

#include "database/Persistentable.h"

// Base of the persisted classes: the identity property `ID` (-1 while the object has no row)
// and the contract's operations as every persisted class uses them. A derived class declares
// its stored values as Q_PROPERTYs; it may override GetValue/SetValue to give the text of a
// property whose type the store cannot write itself.
class PersistenceShared : public QObject, public Persistentable
{
    Q_OBJECT
    Q_PROPERTY(qint64 ID MEMBER ID)

public:
    explicit PersistenceShared(QObject* parent = nullptr);

    qint64 ID = -1;

    void GetIDPropName(QString& name, qint64& marker) const override;
    QString GetOtherValue(const QString& name) override;
    QStringList GetPrimaryKeys() const override;
    void SetOtherValue(const QString& name, const QString& value) override;

protected:
    // Raised by GetOtherValue and SetOtherValue for a property that is not a file location.
    // Unhandled, GetValue gives the empty text and SetValue changes nothing.
    virtual QString GetValue(const QString& name, const QString& typeName);
    virtual void SetValue(const QString& name, const QString& typeName, const QString& value);
};
