#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/Date.h"

// One field of a module as the module report shows it.
class ModFieldOutput
{
public:
    QString Title;
    // True for a field that shows a button on the modules page and holds no value.
    bool IsButton = false;
    // The field's share of the table width in whole percent.
    qint32 Width = 0;
};

// The read-only view of one module for the module report, filled for one day by LoadValues:
// its name, its fields in column order, and the cell texts of the day's shown records, one
// row per record with one column per field.
class ModOutput
{
public:
    virtual ~ModOutput() = default;

    QString Name;
    QList<ModFieldOutput> Fields;
    QList<QStringList> Values;

    // The upper bounds of Values: dimension 1 the rows (-1 without rows), dimension 2 the
    // columns (-1 for a module without fields).
    int ValuesUbound(int dimension) const
    {
        return dimension == 1 ? int(Values.size()) - 1 : int(Fields.size()) - 1;
    }
    // The cell text of row r and column c; empty where the row holds no such cell.
    QString Value(int r, int c) const
    {
        return r >= 0 && r < Values.size() && c >= 0 && c < Values.at(r).size() ? Values.at(r).at(c) : QString();
    }

    // Loads the module's definition; false when it cannot be loaded.
    virtual bool LoadDefination() { return true; }
    // Fills Values for the day.
    virtual void LoadValues(const Date& day) { Q_UNUSED(day); }
};
