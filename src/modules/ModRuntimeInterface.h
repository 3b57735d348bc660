#pragma once

#include "platform/script/ScriptContext.h"

#include <QString>

// The operations of every macro context: what a running macro reaches outside the script (cells,
// the shown day, web data, messages, date arithmetic). The script calls each as a global function
// by its name; ModMacro asks _GetModuleTitle and _GetDateSec while it puts a run's source
// together. No operation reports an error to the script: what cannot be served gives the empty
// text, "Not Available" or no change. Rows count from 0; check boxes cross as "TRUE" and "FALSE",
// dates and times as ISO date-time text.
class ModRuntimeInterface : public ScriptContext
{
    Q_OBJECT
public:
    using ScriptContext::ScriptContext;

    Q_INVOKABLE virtual QString CStr(double number) = 0;
    Q_INVOKABLE virtual QString EncodeURL(const QString& text) = 0;
    Q_INVOKABLE virtual QString GetCell(int row, const QString& fieldRef) = 0;
    Q_INVOKABLE virtual QString GetStartDate(int row) = 0;
    Q_INVOKABLE virtual QString HttpGet(const QString& url, int timeout) = 0;
    Q_INVOKABLE virtual QString ParseGWeather(const QString& xml, const QString& language) = 0;
    Q_INVOKABLE virtual QString ParseISOLangName(const QString& name) = 0;
    Q_INVOKABLE virtual int RowsUbound() = 0;
    Q_INVOKABLE virtual void SetCell(int row, const QString& fieldRef, const QString& value) = 0;
    Q_INVOKABLE virtual void ShowMessage(const QString& text) = 0;
    Q_INVOKABLE virtual QString _DateGetISODate(double seconds, double offset) = 0;
    Q_INVOKABLE virtual double _DateGetNumValue(double seconds, int selector) = 0;
    Q_INVOKABLE virtual QString _DateGetStrValue(double seconds, int selector) = 0;
    Q_INVOKABLE virtual double _DateSet(int year, int month, int day, int hour, int minute, int second,
                                        double base) = 0;
    Q_INVOKABLE virtual QString _DateSetISODate(const QString& text) = 0;
    Q_INVOKABLE virtual QString _GetDateSec() = 0;
    Q_INVOKABLE virtual QString _GetModuleTitle() = 0;
};
