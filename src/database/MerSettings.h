/*
 * Declares a record of plain values that the object store reaches by property name through the
 * meta-object system. Each property is bound straight to its field with MEMBER, so a write through
 * the property and a direct assignment have the same effect, and neither emits a signal. The
 * initialisers below are what a new object holds until something sets other values.
 */
#pragma once

#include <QString>

#include "database/PersistenceShared.h"

// The settings kept inside the diary database: one row at ID 0 of table MerSettings.
class MerSettings : public PersistenceShared
{
    Q_OBJECT
    Q_PROPERTY(float DatabaseVersion MEMBER DatabaseVersion)
    Q_PROPERTY(int DefaultChartsView MEMBER DefaultChartsView)
    Q_PROPERTY(bool FirstSync MEMBER FirstSync)
    Q_PROPERTY(double LastModification MEMBER LastModification)
    Q_PROPERTY(bool OnlineSync MEMBER OnlineSync)
    Q_PROPERTY(QString ProxyAddress MEMBER ProxyAddress)
    Q_PROPERTY(int ProxyPort MEMBER ProxyPort)
    Q_PROPERTY(bool ProxyUsed MEMBER ProxyUsed)
    Q_PROPERTY(int ReportColor MEMBER ReportColor)
    Q_PROPERTY(bool SavePassword MEMBER SavePassword)
    Q_PROPERTY(QString StayTitle MEMBER StayTitle)
    Q_PROPERTY(QString SymptomTitle MEMBER SymptomTitle)
    Q_PROPERTY(QString TriggerTitle MEMBER TriggerTitle)
    Q_PROPERTY(QString WebPassword MEMBER WebPassword)
    Q_PROPERTY(QString WebUserName MEMBER WebUserName)
    Q_PROPERTY(int reportdefaultday MEMBER reportdefaultday)
    Q_PROPERTY(bool FirstLogin MEMBER FirstLogin)
    Q_PROPERTY(bool SecureMode MEMBER SecureMode)
    Q_PROPERTY(int AdsCount MEMBER AdsCount)
    Q_PROPERTY(QString AdsViewersID MEMBER AdsViewersID)
    Q_PROPERTY(QString PwQuestion MEMBER PwQuestion)
    Q_PROPERTY(QString PwAnswer MEMBER PwAnswer)

public:
    explicit MerSettings(QObject* parent = nullptr);

    // A float is kept as "Single". 3.0 is exact in it, but a value such as 3.1f does not equal the
    // double 3.1, so compare floats with floats.
    float DatabaseVersion = 3.0f;
    qint32 DefaultChartsView = 2;
    bool FirstSync = true;
    // On this scale 1970-01-01 is 2082844800, and later times soon pass the qint32 limit of
    // 2147483647; a double still holds such whole seconds exactly.
    double LastModification = -1; // seconds since 1904-01-01 00:00 UTC; -1 when none
    bool OnlineSync = false;
    QString ProxyAddress;
    qint32 ProxyPort = 0;
    bool ProxyUsed = false;
    qint32 ReportColor = 0;
    bool SavePassword = false;
    QString StayTitle = QStringLiteral("Stay Well Strategies");
    QString SymptomTitle = QStringLiteral("Symptoms");
    QString TriggerTitle = QStringLiteral("Triggers");
    QString WebPassword; // enciphered text
    QString WebUserName;
    qint32 reportdefaultday = 7;
    bool FirstLogin = true;
    bool SecureMode = true;
    qint32 AdsCount = 0;
    QString AdsViewersID;
    QString PwQuestion;
    QString PwAnswer; // enciphered text
};
