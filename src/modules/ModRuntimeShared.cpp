#include "modules/ModRuntimeShared.h"

#include "modules/ModShared.h"
#include "platform/Date.h"
#include "platform/Dialogs.h"
#include "platform/HttpGet.h"
#include "platform/NetworkAvailability.h"
#include "platform/script/ScriptCode.h"
#include "platform/script/ScriptErrors.h"
#include "platform/script/ScriptValue.h"

#include <QUrl>
#include <algorithm>
#include <limits>

namespace {

struct WeatherLanguage
{
    const char* name;
    const char* humidity;
    const char* wind;
    const char* days; // Sunday first
};

// The first is also the one for any other name.
const WeatherLanguage kWeatherLanguages[] = {
    {"English (US)", "Humidity: ", "Wind: ", "Sun,Mon,Tue,Wed,Thu,Fri,Sat"},
    {"French", "Humidité : ", "Vent : ", "dim.,lun.,mar.,mer.,jeu.,ven.,sam."},
    {"German", "Feuchtigkeit: ", "Wind: ", "So.,Mo.,Di.,Mi.,Do.,Fr.,Sa."},
    {"Italian", "Umidità: ", "Vento: ", "dom,lun,mar,mer,gio,ven,sab"},
    {"Spanish", "Humedad: ", "Viento: ", "dom,lun,mar,mié,jue,vie,sáb"},
};

// Where the value of the element's data attribute begins (`label` included in the search), or -1.
qsizetype valueStart(const QString& xml, const QString& element, const QString& label = QString(), qsizetype from = 0)
{
    const QString search = QLatin1Char('<') + element + QStringLiteral(" data=\"") + label;
    const qsizetype at = xml.indexOf(search, from);
    return at < 0 ? -1 : at + search.size();
}

// The number a text begins with: a sign, digits, a decimal part; 0 when it begins with none.
double leadingDecimal(QStringView text)
{
    qsizetype end = 0;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))
        ++end;
    const qsizetype digits = end;
    while (end < text.size() && text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9'))
        ++end;
    if (end == digits)
        return 0;
    if (end + 1 < text.size() && text[end] == QLatin1Char('.') && text[end + 1] >= QLatin1Char('0') &&
        text[end + 1] <= QLatin1Char('9')) {
        ++end;
        while (end < text.size() && text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9'))
            ++end;
    }
    return text.left(end).toDouble();
}

// The text from `start` to the next double quote; empty (and false) when none follows.
bool quotedValue(const QString& xml, qsizetype start, QString* value)
{
    if (start < 0)
        return false;
    const qsizetype end = xml.indexOf(QLatin1Char('"'), start);
    if (end < 0)
        return false;
    *value = xml.mid(start, end - start).replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    return true;
}

} // namespace

QString ModRuntimeShared::CStr(double number)
{
    return Scripting::NumberText(number);
}

QString ModRuntimeShared::EncodeURL(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString ModRuntimeShared::ParseISOLangName(const QString& name)
{
    static const std::pair<const char*, const char*> codes[] = {
        {"English (US)", "en"}, {"French", "fr"}, {"German", "de"}, {"Italian", "it"}, {"Spanish", "es"}};
    for (const auto& [language, code] : codes)
        if (name.compare(QString::fromUtf8(language), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(code);
    return QStringLiteral("en-gb");
}

void ModRuntimeShared::ShowMessage(const QString& text)
{
    Dialogs::MessageBox box;
    box.message = text;
    box.icon = Dialogs::Icon::None;
    box.plainText = true;
    // From the second box of a run (or of the runs of one load) on, the user may stop the macro.
    Scripting::Budget* budget = Scripting::WaitOutside::currentBudget();
    const bool offerStop = budget && budget->messages++ > 0;
    if (offerStop)
        box.alternateCaption = QStringLiteral("Stop Macro");
    // Escape closes the box as it closes the box without that button: the macro goes on.
    box.escapeButton = Dialogs::Button::Action;
    // When nobody is there to answer the box, the macro goes on to the end of its work.
    box.endingAnswer = Dialogs::Button::Action;
    const Scripting::WaitOutside wait;
    if (Dialogs::showMessageBox(box) == Dialogs::Button::Alternate && offerStop)
        budget->stop(Scripting::StoppedByUser, QString());
}

QString ModRuntimeShared::ParseGWeather(const QString& xml, const QString& language)
{
    // The text comes decoded (HttpGet reads a page in the character set it declares), so the
    // replies in ISO-8859-1 need no conversion here.
    const WeatherLanguage* lang = &kWeatherLanguages[0];
    for (const WeatherLanguage& l : kWeatherLanguages)
        if (language.compare(QString::fromUtf8(l.name), Qt::CaseInsensitive) == 0)
            lang = &l;
    QString fields[7];

    const qsizetype system = valueStart(xml, QStringLiteral("unit_system"));
    const bool fahrenheit = system >= 0 && xml.mid(system, 2) == QLatin1String("US");
    const QString unit = fahrenheit ? QStringLiteral(" °F") : QStringLiteral(" °C");

    Date forecastDay; // now, unless the reply says otherwise
    const qsizetype current = valueStart(xml, QStringLiteral("current_date_time"));
    if (current >= 0) {
        QString stamp = xml.mid(current, 25); // 'YYYY-MM-DD HH:MM:SS +0000'
        Date read;
        if (read.setSQLDateTime(stamp.left(19)))
            forecastDay = read;
        const qsizetype blank = stamp.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            stamp[blank] = QLatin1Char('T');
        const QString offset = stamp.right(5);
        fields[0] = stamp.left(19) + offset.left(3) + QLatin1Char(':') + offset.right(2);
    }

    const qsizetype temperature = valueStart(xml, fahrenheit ? QStringLiteral("temp_f") : QStringLiteral("temp_c"));
    if (temperature >= 0)
        fields[2] = CStr(leadingDecimal(QStringView(xml).mid(temperature))) + unit;

    quotedValue(xml, valueStart(xml, QStringLiteral("condition")), &fields[1]);

    const qsizetype humidity = valueStart(xml, QStringLiteral("humidity"), QString::fromUtf8(lang->humidity));
    if (humidity >= 0) {
        const QString percent = CStr(leadingDecimal(QStringView(xml).mid(humidity)));
        if (percent != QLatin1String("0"))
            fields[5] = percent;
    }

    quotedValue(xml, valueStart(xml, QStringLiteral("wind_condition"), QString::fromUtf8(lang->wind)), &fields[6]);

    const QStringList days = QString::fromUtf8(lang->days).split(QLatin1Char(','));
    const qsizetype day = valueStart(xml, QStringLiteral("day_of_week"), days.value(forecastDay.DayOfWeek() - 1));
    if (day >= 0) {
        const qsizetype low = valueStart(xml, QStringLiteral("low"), QString(), day);
        if (low >= 0)
            fields[4] = CStr(leadingDecimal(QStringView(xml).mid(low))) + unit;
        const qsizetype high = valueStart(xml, QStringLiteral("high"), QString(), day);
        if (high >= 0)
            fields[3] = CStr(leadingDecimal(QStringView(xml).mid(high))) + unit;
    }
    return QStringList(std::begin(fields), std::end(fields)).join(QLatin1Char('|'));
}

// ---- Dates -----------------------------------------------------------------------------------

namespace {

Date dateAt(double seconds)
{
    Date d;
    if (seconds != -1)
        d.setTotalSeconds(seconds);
    return d;
}

} // namespace

double ModRuntimeShared::_DateGetNumValue(double seconds, int selector)
{
    const Date d = dateAt(seconds);
    switch (selector) {
    case 0:
        return d.Day();
    case 1:
        return d.Month();
    case 2:
        return d.Year();
    case 3:
        return d.Hour();
    case 4:
        return d.Minute();
    case 5:
        return d.Second();
    case 6:
        return d.GMTOffset();
    case 10:
        return d.DayOfWeek();
    case 11:
        return d.DayOfYear();
    case 12:
        return d.WeekOfYear();
    case 40:
        return d.TotalSeconds();
    default:
        return 0;
    }
}

QString ModRuntimeShared::_DateGetStrValue(double seconds, int selector)
{
    const Date d = dateAt(seconds);
    switch (selector) {
    case 20:
        return d.AbbreviatedDate();
    case 21:
        return d.LongDate();
    case 22:
        return d.LongTime();
    case 23:
        return d.ShortDate();
    case 24:
        return d.ShortTime();
    case 30:
        return d.SQLDate();
    case 31:
        return d.SQLDateTime();
    default:
        return QString();
    }
}

double ModRuntimeShared::_DateSet(int year, int month, int day, int hour, int minute, int second, double base)
{
    Date d;
    d.setTotalSeconds(base);
    if (year != -1)
        d.setYear(year);
    if (month != -1)
        d.setMonth(month);
    if (day != -1)
        d.setDay(day);
    if (hour != -1)
        d.setHour(hour);
    if (minute != -1)
        d.setMinute(minute);
    if (second != -1)
        d.setSecond(second);
    return d.TotalSeconds();
}

// The offset comes as the script's date holds it, a part of an hour included, so that the text
// names the moment that the seconds and the offset name together.
QString ModRuntimeShared::_DateGetISODate(double seconds, double offset)
{
    Date d;
    d.setGMTOffset(offset);
    d.setTotalSeconds(seconds);
    return ModShared::ConvertDateToText(d);
}

QString ModRuntimeShared::_DateSetISODate(const QString& text)
{
    std::optional<Date> d;
    if (!ModShared::ParseISODateTime(text, d))
        return QString();
    return Scripting::NumberText(d->TotalSeconds()) + QLatin1Char('|') + Scripting::NumberText(d->GMTOffset());
}

// ---- Web -------------------------------------------------------------------------------------

QString ModRuntimeShared::_HttpGetData(const QString& url, int timeout)
{
    const QUrl address(url);
    if (!NetworkAvailability::IsConnected(address))
        return QString();
    HttpGet::Options options;
    options.limits =
        HttpLimits::For(HttpLimits::Call::MacroFetch,
                        int(std::clamp<qint64>(qint64(timeout) * 1000, 0, std::numeric_limits<int>::max())));
    options.yield = true;
    options.allowHttp = true;
    const Scripting::WaitOutside wait;
    return HttpGet::Text(HttpGet::Fetch(address, options));
}
