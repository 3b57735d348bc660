#pragma once

#include "platform/script/ScriptCode.h"

#include <QObject>

// The object a script runs against. Its public operations marked Q_INVOKABLE (names that begin with
// an underscore included) are global functions of the script, by name without regard to letter
// case; operations of one name differ by their number of arguments. Arguments and results may be
// int, qint64, double, bool, QString or QByteArray (text as UTF-8); an operation with any other
// type is not offered.
class ScriptContext : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ScriptContext() override;

    // The operations of a context class, by lower-case name.
    static const QHash<QString, std::vector<Scripting::HostMethod>>& Operations(const QMetaObject* meta);
};
