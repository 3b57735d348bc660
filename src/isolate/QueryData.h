#pragma once

#include <QString>
#include <QVariant>

// One criterion of an Isolate search: a field of the day, for the item groups an item, an
// operator, a value, and the links of a main criterion to its day-before and day-after criteria.
class QueryData
{
public:
    QueryData();

    qint32 Criteria = 0;    // 0 is, 1 is not, 2 greater than, 3 less than, 4 contains
    qint32 ExtraIndex = 0;  // stored position within its template, for criteria from the online service
    qint32 ID = 0;          // group number shared by a main criterion and its linked criteria
    bool IsSub = false;     // a "Day Before:" or "Day After:" criterion
    qint32 Relation = 0;    // 0 all, 1 any
    qint32 SubLastIdx = -1; // list position of the day-before criterion, -1 for none
    qint32 SubNextIdx = -1; // list position of the day-after criterion, -1 for none
    QString Target;         // field key: MOOD, COPED, … NOTES
    QString TargetSub;      // the item of a group, by caption or id
    QVariant Value;         // text for NOTES, double for SLEEP_HOURS, else qint32

    // The item caption that TargetSub stands for, when it holds the id of an item of the
    // criterion's group; otherwise TargetSub itself.
    QString ConvertSubItemIDToText() const;
};
