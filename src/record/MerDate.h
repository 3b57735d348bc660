#pragma once

#include <QString>
#include <QVariantList>

#include "platform/Date.h"

// The day record of table Merdate.
class MerDate
{
public:
    // A record holding the values of a day without data, for today.
    MerDate();

    Date DateT;
    qint32 IntExercise = -1;
    qint32 intFelt = 0;
    qint32 intmedications = 3;
    double IntSleepHours = -1;
    qint32 IntSleepQuality = 0;
    qint32 IntThingsWent = 0;
    bool IsRec = false;
    QString TxtNotes;
    QString TxtStraTegies;
    QString TxtSymptoms;
    QString TxtTriggers;

    // Sets the record back to the values of a day without data, then reads the day's row, its
    // checked items of the three groups (each as its caption, " (rating)" when rated, and a
    // comma) and its notes. Database failures are shown and leave the values of a day without data.
    void LoadDateForDay(const Date& day);

    // Runs the query (values bound in order) and returns the column of row n as text: the
    // first row for n <= 1, the last row when there are fewer than n; empty when none.
    static QString SqlFirstItemvalue(const QString& sql, const QVariantList& values, const QString& column, int n);

private:
    void InitDate();
};
