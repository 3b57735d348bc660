#pragma once

#include <QString>

// One field (column) of a module as the module report needs it: its title and type, and six
// of its properties as typed values (flags true exactly when stored as "0"; integers the
// stored text's leading digits). The caller sets ID and calls Load.
class ModFieldOutput
{
public:
    qint32 DateContent = 0; // a Date/Time value shows 1 the date, 2 the date and the time, else the time
    qint32 ID = 0;
    bool IsButton = false; // a button column: no values of its own
    bool NotEditable = false;
    QString ReferID; // the name by which macros refer to the field
    QString Title;
    qint32 Type = 0; // 0 Text, 1 List, 2 Check Box, 3 Date/Time, 4 Space
    QString Unit;
    qint32 Width = 0; // relative width; ModOutput makes the widths whole percentages

    // Reads the field's row and properties; what is not found keeps its value.
    // False when the field's row or properties could not be read.
    virtual bool Load();
    virtual ~ModFieldOutput() = default;
};
