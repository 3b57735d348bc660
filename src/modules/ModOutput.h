#pragma once

#include "database/ReadAnswer.h"
#include "modules/ModFieldOutput.h"
#include "modules/ModGeneral.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class ModMacro;

// The read-only view of one module for the module report: its fields with their widths as whole
// percentages, its macro and its carry-over flag, and for one day the text of every cell of the
// module's shown rows as the report prints it: check boxes "Yes" or "No", text and list entries
// with the field's unit, dates and times in the user's short forms. Set ID, Load(true), then
// LoadValues for one day after another; each replaces the previous day's rows.
class ModOutput : public ModGeneral
{
public:
    ModOutput();
    ~ModOutput() override;

    QList<ModFieldOutput> Fields; // a field's index is its column
    QString Macro;
    // The stored text of every Date/Time cell; the other cells empty.
    QList<QStringList> OriginalDateValues;
    // The module property "ShowLastRecords" read as a number: 0, or an empty value, is yes.
    bool ShowLastRecords = false;
    QStringList StartDates;    // for each row, the short date of the day it comes from
    QList<QStringList> Values; // rows of cells
    // Whether the last Load or LoadValues could not read all it needed, with the database's error:
    // then the module is no module of the report (never one with fewer fields or rows).
    bool ReadFailed = false;
    SqlHelpers::Failure Failure;

    // The upper bounds of Values: dimension 1 the rows (-1 without rows), dimension 2 the
    // columns (-1 for a module without fields).
    int ValuesUbound(int dimension) const { return dimension == 1 ? int(Values.size()) - 1 : int(Fields.size()) - 1; }
    // The cell text of row r and column c; empty where the row holds no such cell.
    QString Value(int r, int c) const
    {
        return r >= 0 && r < Values.size() && c >= 0 && c < Values.at(r).size() ? Values.at(r).at(c) : QString();
    }

    // A Text or List value with the unit of field `fieldIndex` after it.
    virtual QString AddUnitToCell(const QString& value, qint32 fieldIndex);
    // Fills the rows of the day (with the carry-over of the last day's rows when
    // ShowLastRecords), running the macro for each row; nothing for a module without fields.
    virtual void LoadValues(const Date& date);
    // A stored date-time as field `fieldIndex` shows it; empty for a text that cannot be read.
    virtual QString ParseForDateCell(const QString& isoText, qint32 fieldIndex);

protected:
    bool Event_Load() override;

private:
    // `ok` false when the list of fields or one of them could not be read.
    SqlHelpers::ReadAnswer<QList<ModFieldOutput>> GetAllFieldsOutput();
    // Notes the error of the connection's last statement as the failed read.
    void noteFailure(SqlDatabase& db);
    void LoadSingleRecord(qint32 row, const QHash<qint32, QString>& values);

    std::unique_ptr<ModMacro> TavMacro;
};
