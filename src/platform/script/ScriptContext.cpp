/*
 * Turns the meta-object of a context class into the table of operations that scripts can call,
 * filed by lower-case name. A table is built on the first request for its class and then kept
 * unchanged, so later requests only look it up. Entries hold method indexes and meta-type ids but
 * no object, so one table serves every instance of the class.
 */
#include "platform/script/ScriptContext.h"

#include <QMetaMethod>
#include <QMutex>
#include <unordered_map>

ScriptContext::~ScriptContext() = default;

namespace {

bool supported(int type, bool result)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::Void:
        return result;
    default:
        return false;
    }
}

} // namespace

const QHash<QString, std::vector<Scripting::HostMethod>>& ScriptContext::Operations(const QMetaObject* meta)
{
    using Table = QHash<QString, std::vector<Scripting::HostMethod>>;
    static QMutex mutex;
    static std::unordered_map<const QMetaObject*, std::unique_ptr<Table>> tables;
    // Held during the build too, so two threads cannot fill the same table. The returned reference
    // outlives the lock, since tables are neither removed nor altered once built.
    QMutexLocker lock(&mutex);
    std::unique_ptr<Table>& table = tables[meta];
    if (table)
        return *table;
    table = std::make_unique<Table>();
    // Starts past QObject's own methods, which keeps deleteLater() and the like out of a script's
    // reach.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.access() != QMetaMethod::Public ||
            (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot))
            continue;
        Scripting::HostMethod host;
        host.name = QString::fromLatin1(m.name());
        host.index = i;
        host.resultType = m.returnType();
        bool ok = supported(host.resultType, true);
        for (int p = 0; ok && p < m.parameterCount(); ++p) {
            host.paramTypes.push_back(m.parameterType(p));
            ok = supported(host.paramTypes.back(), false);
        }
        if (!ok)
            continue;
        // f(int a, int b = 0) stands in the meta-object twice, with two parameters and with one,
        // and both are kept.
        std::vector<Scripting::HostMethod>& named = (*table)[host.name.toLower()];
        // An operation declared again in a subclass: the later one serves.
        std::erase_if(named,
                      [&](const Scripting::HostMethod& h) { return h.paramTypes.size() == host.paramTypes.size(); });
        named.push_back(std::move(host));
    }
    return *table;
}
