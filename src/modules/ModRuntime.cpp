/*
 * Passes a macro's cell, row, day and title requests on to the grid, asking grid() at each use
 * whether the grid object still exists. Once it has gone, reads answer with empty text, -1, "0" or
 * "Not Available", and writes do nothing. HttpGet adds the grid's progress wheel around the shared
 * fetch.
 */
#include "modules/ModRuntime.h"

#include "platform/script/ScriptValue.h"

// A grid that is no QObject leaves m_gridObject null, so grid() answers nullptr for it from the
// start.
ModRuntime::ModRuntime(ModMacroGrid* grid) : ModList(grid), m_gridObject(dynamic_cast<QObject*>(grid)) {}

ModMacroGrid* ModRuntime::grid() const
{
    return m_gridObject ? ModList : nullptr;
}

QString ModRuntime::GetCell(int row, const QString& fieldRef)
{
    return grid() ? grid()->MacroGetCellContent(row, fieldRef) : QString();
}

void ModRuntime::SetCell(int row, const QString& fieldRef, const QString& value)
{
    if (grid())
        grid()->MacroSetCellContent(row, fieldRef, value);
}

QString ModRuntime::GetStartDate(int row)
{
    return grid() ? grid()->MacroRowStartDate(row) : QStringLiteral("Not Available");
}

int ModRuntime::RowsUbound()
{
    return grid() ? grid()->MacroGetRowsUbound() : -1;
}

QString ModRuntime::HttpGet(const QString& url, int timeout)
{
    if (grid() && grid()->MacroHeaderInView())
        grid()->MacroShowProgressWheel(true);
    // The wait runs the event loop: the grid, and this context with it, may go meanwhile.
    const QPointer<ModRuntime> self(this);
    const QString page = _HttpGetData(url, timeout);
    // self is tested first because grid() reads a member of this context.
    if (self && grid())
        grid()->MacroShowProgressWheel(false);
    return page;
}

QString ModRuntime::_GetDateSec()
{
    return grid() ? Scripting::NumberText(grid()->MacroDateShowed().TotalSeconds()) : QStringLiteral("0");
}

QString ModRuntime::_GetModuleTitle()
{
    return grid() ? grid()->Caption() : QString();
}
