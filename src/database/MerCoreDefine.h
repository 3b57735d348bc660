/*
 * Holds the texts as plain public strings, each starting with a built-in default except one, and
 * each also declared as a Qt property bound straight to its field. Code can therefore use a field
 * directly or reach it by name through Qt's meta-object system, and both see the same value. No
 * property has a change signal, so a new text is not announced. A renamed or added field needs its
 * property line changed too.
 */
#pragma once

#include <QString>

#include "database/PersistenceShared.h"

// The wording of the six core measures of a day: one row at ID 0 of table MerCoreDefine.
class MerCoreDefine : public PersistenceShared
{
    Q_OBJECT
    Q_PROPERTY(QString AbbrCoped MEMBER AbbrCoped)
    Q_PROPERTY(QString AbbrMood MEMBER AbbrMood)
    Q_PROPERTY(QString LabelDepress MEMBER LabelDepress)
    Q_PROPERTY(QString LabelElevate MEMBER LabelElevate)
    Q_PROPERTY(QString LabelGreat MEMBER LabelGreat)
    Q_PROPERTY(QString LabelMinutes MEMBER LabelMinutes)
    Q_PROPERTY(QString LabelNA MEMBER LabelNA)
    Q_PROPERTY(QString LabelNo MEMBER LabelNo)
    Q_PROPERTY(QString LabelNotWell MEMBER LabelNotWell)
    Q_PROPERTY(QString LabelPoor MEMBER LabelPoor)
    Q_PROPERTY(QString LabelVeryWell MEMBER LabelVeryWell)
    Q_PROPERTY(QString LabelYes MEMBER LabelYes)
    Q_PROPERTY(QString Long1 MEMBER Long1)
    Q_PROPERTY(QString Long2 MEMBER Long2)
    Q_PROPERTY(QString Long3 MEMBER Long3)
    Q_PROPERTY(QString Long4 MEMBER Long4)
    Q_PROPERTY(QString Long5 MEMBER Long5)
    Q_PROPERTY(QString Long6 MEMBER Long6)
    Q_PROPERTY(QString Short1 MEMBER Short1)
    Q_PROPERTY(QString Short2 MEMBER Short2)
    Q_PROPERTY(QString Short3 MEMBER Short3)
    Q_PROPERTY(QString Short4 MEMBER Short4)
    Q_PROPERTY(QString Short5 MEMBER Short5)
    Q_PROPERTY(QString Short6 MEMBER Short6)
    Q_PROPERTY(QString LabelText MEMBER LabelText)

public:
    // The default texts below are in place before the constructor body runs, so a new object is
    // usable before anything is loaded into it.
    explicit MerCoreDefine(QObject* parent = nullptr);

    QString AbbrCoped = QStringLiteral("Coped");
    QString AbbrMood = QStringLiteral("Mood");
    // Opposite ends of one scale; the labels stand in alphabetical order of field name, not in
    // scale order.
    QString LabelDepress = QStringLiteral("Very Depressed");
    QString LabelElevate = QStringLiteral("Very Elevated");
    QString LabelGreat = QStringLiteral("Great Sleep");
    QString LabelMinutes = QStringLiteral("Minutes");
    QString LabelNA = QStringLiteral("N/A");
    QString LabelNo = QStringLiteral("No");
    QString LabelNotWell = QStringLiteral("Not At All Well");
    QString LabelPoor = QStringLiteral("Very Poor");
    QString LabelVeryWell = QStringLiteral("Very Well");
    QString LabelYes = QStringLiteral("Yes");
    // The number links a long text to its short one: Long4 asks about exercise and Short4 is
    // "Exercise". Keep both in step when changing either.
    QString Long1 = QStringLiteral("Rate Your Mood Today");
    QString Long2 = QStringLiteral("Rate How Well You Coped Today");
    QString Long3 = QStringLiteral("Rate the Quality of Your Sleep");
    QString Long4 = QStringLiteral("How Long Did You Exercise Today?");
    QString Long5 = QStringLiteral("How Many Hours Did You Sleep?");
    QString Long6 = QStringLiteral("Did You Take Your Medications?");
    QString Short1 = QStringLiteral("Your Mood");
    QString Short2 = QStringLiteral("How Coped");
    QString Short3 = QStringLiteral("Sleep Quality");
    QString Short4 = QStringLiteral("Exercise");
    QString Short5 = QStringLiteral("Sleep Hours");
    QString Short6 = QStringLiteral("Medication Taken");
    // The only text without a default: it stays a null string until something assigns it.
    QString LabelText;
};
