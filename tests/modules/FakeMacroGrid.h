#pragma once

#include "modules/ModMacro.h"
#include "modules/ModRuntime.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

// A module grid as the macro context sees it: rows of cells by Refer ID (letter case not
// counting), a caption and a day. It records every operation asked of it, and runs `onOperation`
// (a stand-in for what happens while a macro waits) when one is asked.
class FakeMacroGrid : public QObject, public ModMacroGrid
{
    Q_OBJECT
public:
    explicit FakeMacroGrid(const QString& caption = QStringLiteral("Log"), const Date& day = Date(2024, 2, 1, 10))
        : caption(caption), day(day)
    {
    }

    QString caption;
    Date day;
    QList<QHash<QString, QString>> rows; // by lower-case Refer ID
    QStringList asked;                   // "GetCell 0 total", "SetCell 0 total 5", …
    bool headerInView = true;
    QList<bool> wheel; // each change of the progress wheel
    std::function<void(const QString&)> onOperation;

    // Makes a ModMacro over this grid, as the grid's macro set-up does.
    ModMacro* macro(const QString& code)
    {
        auto* m = new ModMacro(this);
        m->Context = std::make_unique<ModRuntime>(this);
        m->Initialize(code);
        return m;
    }

    QString Caption() const override
    {
        const_cast<FakeMacroGrid*>(this)->note(QStringLiteral("Caption"));
        return caption;
    }
    Date MacroDateShowed() const override
    {
        const_cast<FakeMacroGrid*>(this)->note(QStringLiteral("DateShowed"));
        return day;
    }
    QString MacroGetCellContent(qint32 row, const QString& fieldRef) override
    {
        if (!note(QStringLiteral("GetCell %1 %2").arg(row).arg(fieldRef)))
            return QString();
        return row >= 0 && row < rows.size() ? rows.at(row).value(fieldRef.toLower()) : QString();
    }
    void MacroSetCellContent(qint32 row, const QString& fieldRef, const QString& value) override
    {
        if (!note(QStringLiteral("SetCell %1 %2 %3").arg(row).arg(fieldRef, value)))
            return;
        if (row >= 0 && row < rows.size())
            rows[row].insert(fieldRef.toLower(), value);
    }
    QString MacroRowStartDate(qint32 row) override
    {
        if (!note(QStringLiteral("StartDate %1").arg(row)))
            return QString();
        return row >= 0 && row < rows.size() ? day.ShortDate() : QStringLiteral("Not Available");
    }
    qint32 MacroGetRowsUbound() const override
    {
        if (!const_cast<FakeMacroGrid*>(this)->note(QStringLiteral("RowsUbound")))
            return -1;
        return qint32(rows.size()) - 1;
    }
    bool MacroHeaderInView() const override { return headerInView; }
    void MacroShowProgressWheel(bool shown) override { wheel << shown; }

private:
    // False when the grid went meanwhile.
    bool note(const QString& what)
    {
        const QPointer<FakeMacroGrid> self(this);
        asked << what;
        if (onOperation)
            onOperation(what);
        return !self.isNull();
    }
};
