#pragma once

#include <QString>

#include "database/PersistenceShared.h"

// The user's plan: five free texts, one row at ID 0 of table MerPlanData.
class MerPlanData : public PersistenceShared
{
    Q_OBJECT
    Q_PROPERTY(QString GettingHelp MEMBER GettingHelp)
    Q_PROPERTY(QString Signs MEMBER Signs)
    Q_PROPERTY(QString StayWell MEMBER StayWell)
    Q_PROPERTY(QString Symptoms MEMBER Symptoms)
    Q_PROPERTY(QString Triggers MEMBER Triggers)

public:
    explicit MerPlanData(QObject* parent = nullptr);

    QString GettingHelp;
    QString Signs;
    QString StayWell;
    QString Symptoms;
    QString Triggers;
};
