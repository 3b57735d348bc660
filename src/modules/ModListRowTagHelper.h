#pragma once

#include <QtGlobal>

// The tag of one record row of a module grid: the record the row stands for. An own row
// holds its stored record's ID (-1 while not stored), an alias row the ReferID of the record
// of an earlier day whose values it shows; Changed marks an alias row with an edited cell.
class ModListRowTagHelper
{
public:
    ModListRowTagHelper() = default;

    bool Changed = false;
    qint32 ID = -1;
    qint32 ReferID = -1;
};
