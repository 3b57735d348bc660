#include "ReadFault.h"

#include <mutex>
#include <sqlite3.h>

namespace {

struct Armed
{
    bool on = false;
    QByteArray table;
    QByteArray column;
    int skip = 0;
    std::function<void()> onRead;
    bool happened = false;
};

std::mutex g_mutex;
Armed g_armed;

int authorize(void*, int action, const char* table, const char* column, const char*, const char*)
{
    if (action != SQLITE_READ || !table || !column)
        return SQLITE_OK;
    std::function<void()> onRead;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_armed.on || g_armed.happened || g_armed.table != table || g_armed.column != column)
            return SQLITE_OK;
        if (g_armed.skip > 0) {
            --g_armed.skip;
            return SQLITE_OK;
        }
        g_armed.happened = true;
        onRead = g_armed.onRead;
    }
    if (!onRead)
        return SQLITE_DENY;
    onRead();
    return SQLITE_OK;
}

int watchConnection(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    sqlite3_set_authorizer(db, authorize, nullptr);
    return SQLITE_OK;
}

} // namespace

ReadFault::ReadFault(const QString& table, const QString& column, int skip, std::function<void()> onRead)
{
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_armed = Armed{true, table.toUtf8(), column.toUtf8(), skip, std::move(onRead), false};
    }
    sqlite3_initialize();
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchConnection));
}

ReadFault::~ReadFault()
{
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(watchConnection));
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_armed = Armed{};
}

bool ReadFault::happened() const
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_armed.happened;
}
