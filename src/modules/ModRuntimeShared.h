#pragma once

#include "modules/ModRuntimeInterface.h"

// What the grid's and the report's macro contexts share: the operations that do not depend on where
// the macro runs (number text, URL encoding, messages, language codes, the weather summary, the
// date functions behind the prelude's Date class) and the web fetch behind their HttpGet. It keeps
// no state.
class ModRuntimeShared : public ModRuntimeInterface
{
    Q_OBJECT
public:
    using ModRuntimeInterface::ModRuntimeInterface;

    // Whole numbers without a decimal point: 0, 72, -3.
    QString CStr(double number) override;
    QString EncodeURL(const QString& text) override;
    // "date|condition|temperature|high|low|humidity|wind" from a weather service's XML reply.
    QString ParseGWeather(const QString& xml, const QString& language) override;
    // "English (US)" en, "French" fr, "German" de, "Italian" it, "Spanish" es, any other en-gb.
    QString ParseISOLangName(const QString& name) override;
    // A plain message box; returns when it is closed.
    void ShowMessage(const QString& text) override;

    // A date's seconds value is its TotalSeconds; -1 stands for now in the two readers.
    QString _DateGetISODate(double seconds, double offset) override;
    double _DateGetNumValue(double seconds, int selector) override;
    QString _DateGetStrValue(double seconds, int selector) override;
    double _DateSet(int year, int month, int day, int hour, int minute, int second, double base) override;
    // "seconds|offset", or empty for a text that is no ISO date-time.
    QString _DateSetISODate(const QString& text) override;

protected:
    // A GET of an http or https address, waiting with the event loop running. The body whatever
    // the status, as text (by the page's character set); what arrived by a time-out (seconds, from
    // the connection's being made or the last piece of the body; 0 or less: none), by the speed
    // rule (HttpLimits) or a failure; empty at once when the computer is offline.
    QString _HttpGetData(const QString& url, int timeout);
};
