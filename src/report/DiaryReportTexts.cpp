/*
 * Supplies the titles and answers that reports print, and turns numbers into short decimal text. A
 * Titles starts with the values of freshly made settings and core definitions, and fromDiary lays
 * those of the open diary over them. The column methods fill in a word only when asked, so the
 * stored titles stay as they are.
 */
#include "report/DiaryReportTexts.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerCoreDefine.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"

namespace DiaryReportTexts {

namespace {

void take(Titles& t, const MerSettings& s)
{
    t.StayTitle = s.StayTitle;
    t.TriggerTitle = s.TriggerTitle;
    t.SymptomTitle = s.SymptomTitle;
}

void take(Titles& t, const MerCoreDefine& c)
{
    t.Short1 = c.Short1;
    t.Short2 = c.Short2;
    t.Short3 = c.Short3;
    t.Short4 = c.Short4;
    t.Short5 = c.Short5;
    t.Short6 = c.Short6;
    t.LabelYes = c.LabelYes;
    t.LabelNo = c.LabelNo;
    t.LabelNA = c.LabelNA;
}

} // namespace

Titles::Titles()
{
    take(*this, MerSettings());
    take(*this, MerCoreDefine());
}

Titles Titles::fromDiary()
{
    Titles t;
    // The two parts are taken separately: a diary that has only one of them keeps the defaults for
    // the other.
    if (MerDatabase* db = GlobalFunctions::db.get()) {
        if (db->Setting)
            take(t, *db->Setting);
        if (db->CoreDefine)
            take(t, *db->CoreDefine);
    }
    return t;
}

QString Titles::stayColumn() const
{
    return StayTitle.isEmpty() ? QStringLiteral("Strategies Used") : StayTitle;
}

QString Titles::triggerColumn() const
{
    return TriggerTitle.isEmpty() ? QStringLiteral("Triggers") : TriggerTitle;
}

QString Titles::symptomColumn() const
{
    return SymptomTitle.isEmpty() ? QStringLiteral("Symptoms") : SymptomTitle;
}

QString Titles::medication(int value) const
{
    return value == 1 ? LabelYes : value == 2 ? LabelNo : LabelNA;
}

QString plainDecimal(double value)
{
    // Six decimals always leave a point in the text, so chopping zeros stops there: 10 goes from
    // "10.000000" to "10." and then "10".
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative number such as -0.0000001 rounds to "-0.000000" and would otherwise end as
    // "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace DiaryReportTexts
