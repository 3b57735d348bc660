/*
 * Turns day records, a date range and the user's titles into six page texts and writes them to a
 * folder. Each of the three builders first takes the templates with the titles filled in, then
 * puts one point per column into the chart series, and last fills the HTML rows. Two builders lay
 * the records over a calendar, so days without a record keep a column; the third gives each record
 * the next column. Placeholders are replaced one after another in the same text, so the order of
 * the fills matters. Month cells are sized so that their widths add up to 100 percent.
 */
#include "charts/ChartPageWriter.h"

#include "charts/ChartPageTemplates.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerCoreDefine.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "support/KestrinShared.h"

#include <QDate>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

// The braces fill ChartTitles by position, so this order must follow its declaration. The short
// form for coping comes before the one for mood, and swapping two texts would still compile.
ChartTitles ChartTitles::From(const MerCoreDefine& core, const MerSettings& settings)
{
    return {core.Short1,    core.Short2,   core.Short3,        core.Short4,           core.Short5,          core.Short6,
            core.AbbrCoped, core.AbbrMood, settings.StayTitle, settings.TriggerTitle, settings.SymptomTitle};
}

ChartTitles ChartTitles::Defaults()
{
    return From(MerCoreDefine(), MerSettings());
}

ChartTitles ChartTitles::FromDatabase()
{
    const MerDatabase* db = GlobalFunctions::db.get();
    // Both settings objects are needed; if the database or either of them is absent, the default
    // titles are used for everything, not a mixture.
    if (!db || !db->CoreDefine || !db->Setting)
        return Defaults();
    return From(*db->CoreDefine, *db->Setting);
}

// The order is shared with Texts(), as WriteTo pairs the two lists by position. A new file needs
// an entry at the same place in both.
const QStringList& ChartPageFiles::Names()
{
    static const QStringList names{QStringLiteral("popmaincharts.xml"),   QStringLiteral("popfirstcharts.xml"),
                                   QStringLiteral("popsecondcharts.xml"), QStringLiteral("popcharts.html"),
                                   QStringLiteral("styles/popstyle.css"), QStringLiteral("js/main.js")};
    return names;
}

// The pointers lead into this object, so the list must not outlive it.
QList<const QString*> ChartPageFiles::Texts() const
{
    return {&MainXml, &FirstXml, &SecondXml, &Html, &Css, &Script};
}

void ChartPageFiles::WriteTo(const QString& chartsFolder) const
{
    const QList<const QString*> texts = Texts();
    // Position 4, for instance, pairs the style sheet text with "styles/popstyle.css" below the
    // folder.
    for (int i = 0; i < texts.size(); ++i)
        KestrinShared::WriteAllText(chartsFolder + QLatin1Char('/') + Names().at(i), *texts.at(i));
}

namespace ChartPageWriter {

namespace {

const QString kLineEnd = QStringLiteral("\n");
// The empty first entries here and in kMonths let weekdays and months be looked up from 1 without
// subtracting.
const char* const kWeekdays[] = {"", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"",     "Jan", "Feb",  "March", "April", "May", "June",
                               "July", "Aug", "Sept", "Oct",   "Nov",   "Dec"};

// Replaces the first occurrence and does not scan the inserted value again. A token that isn't
// found leaves the text unchanged without any report, so its spelling must match the template
// exactly.
void replaceFirst(QString& text, const QString& token, const QString& value)
{
    const qsizetype at = text.indexOf(token);
    if (at >= 0)
        text.replace(at, token.size(), value);
}

// 1 = Sunday … 7 = Saturday.
int weekday(const QDate& day)
{
    // Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 + 1 = 7.
    return day.dayOfWeek() % 7 + 1;
}

QString pointName(int index)
{
    // Pads to at least three digits, so 7 becomes "007". The five series use the same name for the
    // same column.
    return QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0'));
}

// The five series of one page, built point by point.
struct Series
{
    QString mood, coped, exercise, quality, hours;

    void addRecord(int index, const ChartData& row)
    {
        add(mood, index, rating(row.Mood), false);
        add(coped, index, rating(row.Coped), false);
        // Exercise and sleep hours skip rating(): a 0 there is a real amount and stays a value.
        add(exercise, index, row.Exercise, true);
        add(quality, index, rating(row.SleepQuality), false);
        add(hours, index, row.SleepHours, true);
    }
    // Ratings run from 1; a stored 0 means "not rated" and gives a point without a value, so
    // the line breaks there as it does over a day without a record.
    static QString rating(const QString& value) { return value == QLatin1String("0") ? QString() : value; }
    // A column without a record; its bars carry the bar style only when `styledBars`.
    void addEmpty(int index, bool styledBars)
    {
        // Appends to all five series, as addRecord does, so they stay equally long and their
        // columns keep matching.
        for (QString* s : {&mood, &coped, &quality})
            add(*s, index, QString(), false);
        for (QString* s : {&exercise, &hours})
            add(*s, index, QString(), styledBars);
    }
    static void add(QString& series, int index, const QString& value, bool barStyle)
    {
        // An empty value still writes a point, with y="", so the column exists but shows nothing.
        series += TabChars(3) + QStringLiteral("<point name = \"") + pointName(index) + QStringLiteral("\" y=\"") +
                  ChartData::EscapeHtml(value) +
                  (barStyle ? QStringLiteral("\" style=\"bar_style1\"/>") : QStringLiteral("\"/>")) + kLineEnd;
    }
    void fill(QString& first, QString& second) const
    {
        replaceFirst(first, QStringLiteral("#MOODDATAHERE#"), mood);
        replaceFirst(first, QStringLiteral("#COPEDDATAHERE#"), coped);
        replaceFirst(first, QStringLiteral("#EXERCDATAHERE#"), exercise);
        replaceFirst(second, QStringLiteral("#QUALITYDATAHERE#"), quality);
        replaceFirst(second, QStringLiteral("#HOURSDATAHERE#"), hours);
    }
};

// The templates with the user's titles put in; the page template by kind.
ChartPageFiles templatesWithTitles(const ChartTitles& t, bool dayTable)
{
    ChartPageFiles f;
    f.MainXml = ChartPageTemplates::Dashboard();
    f.FirstXml = ChartPageTemplates::FirstChart();
    f.SecondXml = ChartPageTemplates::SecondChart();
    f.Html = dayTable ? ChartPageTemplates::DayTablePage() : ChartPageTemplates::ChartsOnlyPage();
    f.Css = ChartPageTemplates::StyleSheet();
    f.Script = ChartPageTemplates::PageScript();

    // The tokens searched for below include the surrounding text element, so this puts it back
    // around the title.
    const auto text = [](const QString& title) { return QStringLiteral("<text>") + title + QStringLiteral("</text>"); };
    replaceFirst(f.FirstXml, QStringLiteral("<text>#Exercise#</text>"), text(EscapeTitle(t.Short4)));
    replaceFirst(f.FirstXml, QStringLiteral("<text>#Coped/Mood#</text>"),
                 text(EscapeTitle(t.AbbrCoped) + QLatin1Char('/') + EscapeTitle(t.AbbrMood)));
    replaceFirst(f.SecondXml, QStringLiteral("<text>#Sleep Quality#</text>"), text(EscapeTitle(t.Short3)));
    replaceFirst(f.SecondXml, QStringLiteral("<text>#Sleep Hours#</text>"), text(EscapeTitle(t.Short5)));
    replaceFirst(f.Html, QStringLiteral("#Your Mood#"), EscapeTitle(t.Short1));
    replaceFirst(f.Html, QStringLiteral("#How You Coped#"), EscapeTitle(t.Short2));
    replaceFirst(f.Html, QStringLiteral("#Sleep Quality#"), EscapeTitle(t.Short3));
    replaceFirst(f.Html, QStringLiteral("#Medicine Taken#"), EscapeTitle(t.Short6));
    replaceFirst(f.Html, QStringLiteral("#Sleep Hours#"), EscapeTitle(t.Short5));
    replaceFirst(f.Html, QStringLiteral("#Exercise#"), EscapeTitle(t.Short4));

    // Opens the paragraph that the page script closes, even when there is no title. The title is
    // escaped as HTML first and as script text second, because it becomes HTML inside a quoted
    // JavaScript string.
    const auto heading = [](const QString& title) {
        if (title.isEmpty())
            return QStringLiteral("<p>");
        return QStringLiteral("<p><strong>") + ScriptString(EscapeTitle(title)) + QStringLiteral("</strong><br>");
    };
    replaceFirst(f.Script, QStringLiteral("###Strategies###"), heading(t.StayTitle));
    replaceFirst(f.Script, QStringLiteral("###Triggers###"), heading(t.TriggerTitle));
    replaceFirst(f.Script, QStringLiteral("###Symptoms###"), heading(t.SymptomTitle));
    return f;
}

QString cell(const QString& inner)
{
    return TabChars(12) + inner + kLineEnd;
}

// Month widths count ten-thousandths of a percent.
constexpr qint64 kWholeRow = 1000000;

// A width as the month row writes it: "50", "34.4444".
QString percentText(qint64 width)
{
    QString text = QString::number(width / 10000);
    // The padding keeps leading zeros: 50500 splits into 5 and "0500", which is trimmed to "05"
    // and gives "5.05". For 500000 the whole fraction is trimmed away, leaving "50".
    QString fraction = QStringLiteral("%1").arg(width % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return fraction.isEmpty() ? text : text + QLatin1Char('.') + fraction;
}

QString monthCell(const QString& key, qint64 width)
{
    return cell(QStringLiteral("<td width=\"") + percentText(width) + QStringLiteral("%\">") + ConvertYearMonth(key) +
                QStringLiteral("</td>"));
}

// A month cell of whole-percent columns.
QString monthCell(const QString& key, int percent)
{
    // The argument's type chooses the unit: int means whole percent, qint64 means ten-thousandths.
    // The product is a qint64, so this calls the overload above and not itself; 31 becomes 310000.
    return monthCell(key, qint64(percent) * (kWholeRow / 100));
}

QString dayCell(int dayOfMonth)
{
    return cell(QStringLiteral("<td>") + QString::number(dayOfMonth) + QStringLiteral("</td>"));
}

QString weekdayCell(int day)
{
    const QString name = QLatin1String(kWeekdays[day]);
    // Sunday and Saturday are shown in green. The day must lie between 1 and 7, as it indexes the
    // name table.
    if (day == 1 || day == 7)
        return cell(QStringLiteral("<td><p style=\"color:green;\">") + name + QStringLiteral("</p></td>"));
    return cell(QStringLiteral("<td>") + name + QStringLiteral("</td>"));
}

void fillDayRows(QString& html, const QString& dayNumbers, const QString& weekdays, const QString& months)
{
    replaceFirst(html, QStringLiteral("#DAYVALUESHERE#"), dayNumbers);
    replaceFirst(html, QStringLiteral("#WEEKVALUESHERE#"), weekdays);
    replaceFirst(html, QStringLiteral("#MONTHVALUESHERE#"), months);
}

// The day table's rows and script data, column by column.
struct DayTable
{
    QString pens, capsules, arrows, data, pdata;

    void addColumn(int index, const ChartData* row, const QString& arrowEnd)
    {
        // Ids count from 1, and the page script subtracts 1 to find the entry in data or pdata.
        // The caller's arrowEnd closes the id, the span and the cell.
        arrows += cell(QStringLiteral("<td><span class=\"arrow\" id=\"arrow") + QString::number(index + 1) + arrowEnd);
        pens += cell(QStringLiteral("<td><span class=\"pen\" id=\"pen") + QString::number(index + 1) +
                     QStringLiteral("\"></span ></td>"));
        capsules += cell(row && row->MedicationTaken ? QStringLiteral("<td><img src=\"images/capsule.gif\"/></td>")
                                                     : QStringLiteral("<td>&nbsp;</td>"));
        // A day without a record leaves only after its three cells are added, so the table rows
        // keep the same number of columns.
        if (!row)
            return;
        // Without any of the three texts no entry is written, and the page then keeps that arrow
        // hidden.
        if (!row->Strategies.isEmpty() || !row->Triggers.isEmpty() || !row->Symptoms.isEmpty())
            data +=
                cell(QStringLiteral("data[") + QString::number(index) + QStringLiteral("] = {stratediesused:\"") +
                     ScriptString(row->Strategies) + QStringLiteral("\",triggers:\"") + ScriptString(row->Triggers) +
                     QStringLiteral("\",symptoms:\"") + ScriptString(row->Symptoms) + QStringLiteral("\"};"));
        if (row->NotesWritten)
            pdata += cell(QStringLiteral("pdata[") + QString::number(index) + QStringLiteral("] = \"<b>Notes for ") +
                          ScriptString(row->ShortDate) + QStringLiteral("</b><br>") + ScriptString(row->NotesText) +
                          QStringLiteral("\";"));
    }
    void fill(QString& html, int columns) const
    {
        replaceFirst(html, QStringLiteral("#ALLPENCILSHERE#"), pens);
        replaceFirst(html, QStringLiteral("#ALLCAPSULESHERE#"), capsules);
        replaceFirst(html, QStringLiteral("#ALLARROWSHERE#"), arrows);
        // The users' texts go in after the symbol rows. The page has the day count's placeholder
        // ahead of the data, so the last replacement finds that one first, even if a note contains
        // the same word.
        replaceFirst(html, QStringLiteral("#ALLDATAHERE#"), data + kLineEnd + pdata);
        replaceFirst(html, QStringLiteral("#COUNTOFDAYS#"), QString::number(columns));
    }
};

// Each calendar day from start to end with the position of its row, or -1 for a day without one.
QList<int> dayMap(const QList<ChartData>& rows, const QDate& start, const QDate& end)
{
    // Walks the days and rows side by side. Rows must be in ascending order, one per day, none
    // before the start, with ISO dates as text, since a row that never matches holds up those
    // behind it. For 1 to 5 March with rows for the 2nd and 4th the map is -1, 0, -1, 1, -1.
    QList<int> map;
    int k = 0;
    for (QDate day = start; day.isValid() && day <= end; day = day.addDays(1)) {
        if (k < rows.size() && day.toString(Qt::ISODate) == rows.at(k).SQLData)
            map.append(k++);
        else
            map.append(-1);
    }
    return map;
}

// One point per calendar day of the day map in each series; days without a record have no values.
void fillCalendarSeries(ChartPageFiles& f, const QList<ChartData>& rows, const QList<int>& map)
{
    Series series;
    for (int i = 0; i < map.size(); ++i) {
        if (map.at(i) >= 0)
            series.addRecord(i, rows.at(map.at(i)));
        else
            series.addEmpty(i, false);
    }
    series.fill(f.FirstXml, f.SecondXml);
}

// The base width of `count` columns in whole percent.
int baseWidth(int count)
{
    // The count must not be 0. For 30 columns 3.33 is cut to 3, and above 100 columns the result
    // is 0.
    return int(std::floor((1.0 / count) * 100.0));
}

// Per column, its width: the wide width for the chosen columns, the base width for the others.
QList<int> columnWidths(int count, QRandomGenerator& random)
{
    const int base = baseWidth(count);
    QList<int> widths(count, base);
    // The extra percents bring the sum to 100: with 30 columns, ten get 4 and twenty keep 3.
    for (int column : WideColumns(count, random))
        widths[column] = base + 1;
    return widths;
}

const QString kArrowEnd = QStringLiteral("\"><a href=\"#\" class=\"arrow\" ></a></span></td>");

} // namespace

QString TabChars(qint32 count)
{
    return count < 1 ? QString() : QString(count, QLatin1Char('\t'));
}

QString ConvertYearMonth(const QString& text)
{
    // "2024-03-15" is cut to "2024-03" and gives "March 2024". Shorter text comes back as it is,
    // and a month outside 0 to 12 gets no name, which also keeps the index inside the table.
    const QString key = text.left(7);
    if (key.size() < 7)
        return key;
    const int month = key.mid(5).toInt();
    const QString name = month >= 0 && month <= 12 ? QLatin1String(kMonths[month]) : QString();
    return name + QLatin1Char(' ') + key.left(4);
}

QString ScriptString(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // One pass over the source text, so backslashes added here are not escaped again.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\'':
            out += QStringLiteral("\\'");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        // JavaScript engines before ES2019 take U+2028 and U+2029 as line ends, which would break
        // the string literal.
        case 0x2028:
            out += QStringLiteral("\\u2028");
            break;
        case 0x2029:
            out += QStringLiteral("\\u2029");
            break;
        // A slash after a less-than sign gets a backslash, so a closing script tag within a note
        // can't end the page's script block.
        case '/':
            out += i > 0 && text.at(i - 1) == QLatin1Char('<') ? QStringLiteral("\\/") : QStringLiteral("/");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString EscapeTitle(const QString& text)
{
    // '#' as a character reference too, so a title never reads as one of the placeholders.
    return ChartData::EscapeHtml(text).replace(QLatin1Char('#'), QStringLiteral("&#35;"));
}

QList<int> WideColumns(int count, QRandomGenerator& random)
{
    if (count <= 0)
        return {};
    // What rounding down left over: 28 columns of 3 percent make 84, so 16 columns become wider.
    // For 50 columns nothing is left.
    const int extra = 100 - count * baseWidth(count);
    if (extra <= 0)
        return {};
    QList<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    // Shuffles the positions by swapping each with a random one at or before it; bounded()
    // excludes its upper limit, hence i + 1. The first entries are then distinct columns.
    for (int i = count - 1; i > 0; --i)
        std::swap(order[i], order[int(random.bounded(i + 1))]);
    QList<int> wide = order.mid(0, std::min(extra, count));
    std::sort(wide.begin(), wide.end());
    return wide;
}

ChartPageFiles DayTableFiles(const QList<ChartData>& rows, const Date& start, const Date& end,
                             const ChartTitles& titles, QRandomGenerator& random)
{
    const QDate first = start.toQDate();
    const QList<int> map = dayMap(rows, first, end.toQDate());
    const int n = int(map.size());
    ChartPageFiles f = templatesWithTitles(titles, true);
    fillCalendarSeries(f, rows, map);

    // The check keeps columnWidths from dividing by a count of 0.
    const QList<int> widths = n > 0 ? columnWidths(n, random) : QList<int>();
    QString months, dayNumbers, weekdays;
    QString key = first.toString(Qt::ISODate).left(7);
    int open = 0;
    int remaining = 100;
    QDate day = first;
    for (int d = 0; d < n; ++d, day = day.addDays(1)) {
        // Closes the month's cell when the next one begins. A range that starts on the 1st has
        // nothing open yet, so it gets no empty cell.
        if (day.day() == 1 && open > 0) {
            months += monthCell(key, open);
            remaining -= open;
            open = 0;
            key = day.toString(Qt::ISODate).left(7);
        }
        open += widths.at(d);
        dayNumbers += dayCell(day.day());
        weekdays += weekdayCell(weekday(day));
    }
    // The last month takes whatever is left of the 100 percent. With an empty range that is the
    // whole row.
    fillDayRows(f.Html, dayNumbers, weekdays, months + (remaining > 0 ? monthCell(key, remaining) : QString()));

    DayTable table;
    for (int i = 0; i < n; ++i)
        table.addColumn(i, map.at(i) >= 0 ? &rows.at(map.at(i)) : nullptr, kArrowEnd);
    table.fill(f.Html, n);
    return f;
}

ChartPageFiles OverviewFiles(const QList<ChartData>& rows, const Date& start, const Date& end,
                             const ChartTitles& titles)
{
    const QDate first = start.toQDate();
    const QList<int> map = dayMap(rows, first, end.toQDate());
    const int n = int(map.size());
    ChartPageFiles f = templatesWithTitles(titles, false);
    fillCalendarSeries(f, rows, map);

    // Each month's cell spans its share of the range's days. The edges between the cells lie where
    // each month's first day begins, to a ten-thousandth of a percent, so no cell drifts from its
    // days and none shrinks to nothing however many months the range holds.
    QString months;
    QString key = first.toString(Qt::ISODate).left(7);
    qint64 edge = 0;
    QDate day = first;
    for (int d = 0; d < n; ++d, day = day.addDays(1)) {
        if (day.day() == 1 && d > 0) {
            // Rounding each edge from the start of the range keeps errors from adding up. With 31,
            // 28 and 31 days the edges are 344444 and 655556, so the cells are 34.4444, 31.1112
            // and 34.4444 percent wide.
            const qint64 next = std::llround(double(d) * kWholeRow / n);
            months += monthCell(key, next - edge);
            edge = next;
            key = day.toString(Qt::ISODate).left(7);
        }
    }
    months += monthCell(key, kWholeRow - edge);
    replaceFirst(f.Html, QStringLiteral("#MONTHVALUESHERE#"), months);
    return f;
}

ChartPageFiles FreeRangeFiles(const QList<ChartData>& rows, const ChartTitles& titles, QRandomGenerator& random)
{
    const int n = int(rows.size());
    // At least ten columns are laid out, so a few records don't stretch over the whole chart; the
    // padding loops below use the same 10.
    const int columns = std::max(n, 10);
    ChartPageFiles f = templatesWithTitles(titles, true);

    Series series;
    for (int i = 0; i < n; ++i)
        series.addRecord(i, rows.at(i));
    for (int j = n; j < 10; ++j)
        series.addEmpty(j, true);
    series.fill(f.FirstXml, f.SecondXml);

    const QList<int> widths = columnWidths(columns, random);
    QString months, dayNumbers, weekdays;
    QString key = n > 0 ? rows.first().SQLData.left(7) : QString();
    int remaining = 100;
    int accumulated = 0;
    for (int i = 0; i < n; ++i) {
        const ChartData& row = rows.at(i);
        // A month ends where the first seven characters of the date change, as records may skip
        // the 1st.
        if (row.SQLData.left(7) != key && accumulated > 0) {
            months += monthCell(key, accumulated);
            remaining -= accumulated;
            accumulated = 0;
            key = row.SQLData.left(7);
        }
        accumulated += widths.at(i);
        dayNumbers += dayCell(row.SQLData.mid(8, 2).toInt());
        weekdays += weekdayCell(weekday(QDate::fromString(row.SQLData, Qt::ISODate)));
    }
    for (int j = n; j < 10; ++j) {
        dayNumbers += cell(QStringLiteral("<td>&nbsp;</td>"));
        weekdays += cell(QStringLiteral("<td>&nbsp;</td>"));
    }
    // The last month's cell also covers the padding: with two records in March and one in April,
    // March gets 20 percent and April 80.
    fillDayRows(f.Html, dayNumbers, weekdays, months + (remaining > 0 ? monthCell(key, remaining) : QString()));

    DayTable table;
    for (int i = 0; i < n; ++i)
        table.addColumn(i, &rows.at(i), kArrowEnd + QLatin1Char(' '));
    table.fill(f.Html, columns);
    return f;
}

} // namespace ChartPageWriter
