#pragma once

#include "modules/ModRuntimeShared.h"
#include "platform/Date.h"

#include <QPointer>

// What a module grid offers the macro context over it. The grid implements it (the module grid
// is a QObject, so that a run can tell when the grid went away); ModRuntime passes every call on
// unchanged and returns the grid's answer.
class ModMacroGrid
{
public:
    virtual ~ModMacroGrid() = default;
    // The module name shown in the grid's header.
    virtual QString Caption() const = 0;
    // The grid's own copy of the shown day.
    virtual Date MacroDateShowed() const = 0;
    virtual QString MacroGetCellContent(qint32 row, const QString& fieldRef) = 0;
    virtual void MacroSetCellContent(qint32 row, const QString& fieldRef, const QString& value) = 0;
    virtual QString MacroRowStartDate(qint32 row) = 0;
    virtual qint32 MacroGetRowsUbound() const = 0;
    // Whether the grid's header with its progress wheel is in view (its list's top is at 24), and
    // the wheel itself.
    virtual bool MacroHeaderInView() const = 0;
    virtual void MacroShowProgressWheel(bool shown) = 0;
};

// The context of the macro of a module grid: reads and changes the grid's cells by field Refer
// ID, counts its rows, asks for row start dates, and fetches web data with the grid's progress
// wheel turning. Everything but the grid comes from ModRuntimeShared. A grid that has gone gives
// the empty answers.
class ModRuntime : public ModRuntimeShared
{
    Q_OBJECT
public:
    explicit ModRuntime(ModMacroGrid* grid);

    ModMacroGrid* ModList = nullptr;

    QString GetCell(int row, const QString& fieldRef) override;
    void SetCell(int row, const QString& fieldRef, const QString& value) override;
    QString GetStartDate(int row) override;
    int RowsUbound() override;
    QString HttpGet(const QString& url, int timeout) override;
    QString _GetDateSec() override;
    QString _GetModuleTitle() override;

private:
    // The grid, or nullptr once it has gone.
    ModMacroGrid* grid() const;

    QPointer<QObject> m_gridObject;
};
