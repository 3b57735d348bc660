#pragma once

#include <QString>
#include <QtGlobal>

// The tag of one field cell of a record row of a module grid: the number of the check box or
// button laid over the cell (0 for none), a Date/Time cell's stored date-time text behind the
// short date and time it shows, and the cell's value as loaded or last saved, in the form the
// grid compares ("0"/"1" for a check box, the shown text for Text and List, the date-time text).
class ModListCellTagHelper
{
public:
    QString CurrentValue;
    qint32 Index = 0;
    QString OrginalValue;
};
