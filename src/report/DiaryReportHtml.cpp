/*
 * Writes the diary report as one HTML text and reads from the diary the days it shows. Read lists
 * the days, loads them through ReadDays and finds the first and last recorded one; Make then
 * passes them to Document, which joins Start, Days and Finish. These three pieces must follow each
 * other in that order, because Start leaves open the block that Finish closes. Within a piece a
 * Writer gathers the lines, and titles, items and notes go through Escape before they are placed
 * between tags. Lists of days count from element 1; element 0 only holds the place.
 */
#include "report/DiaryReportHtml.h"

#include "record/MerDate.h"
#include "report/ReportTextFit.h"

#include <QStringList>

#include <algorithm>

namespace DiaryReportHtml {

namespace {

const QLatin1Char kEnd('\n');

// The fixed style sheet: a selector line, its declarations, one per line, and "}".
const char* const kStyleSheet[] = {
    "#Layer1 {",
    "position:absolute;",
    "width:200px;",
    "height:115px;",
    "z-index:1;",
    "left: 549px;",
    "top: 61px;",
    "}",
    ".STYLE1 {",
    "font-family: Arial;",
    "font-weight: bold;",
    "font-size: 14pt;",
    "}",
    ".STYLE2 {",
    "font-family: Arial;",
    "font-weight: bold;",
    "font-size: 12pt;",
    "}",
    ".STYLE3 {",
    "font-family: Arial;",
    "font-weight: bold;",
    "font-size: 11pt;",
    "}",
    ".STYLE6 {",
    "font-family: Arial;",
    "font-size: 11pt;",
    "}",
    "body {",
    "margin-left: 5%;",
    "margin-top: 5%;",
    "margin-right: 5%;",
    "margin-bottom: 5%;",
    "}",
    ".STYLE7 {",
    "font-family: Arial;",
    "font-size: 10pt;",
    "}",
    ".STYLE10 {",
    "font-family: Arial;",
    "font-size: 9pt;",
    "}",
    ".STYLE11 {",
    "font-family: Arial;",
    "font-size: 10pt;",
    "font-weight: bold;",
    "}",
    ".STYLE12 {",
    "font-family: Arial;",
    "font-size: 10pt;",
    "font-weight: bold;",
    "}",
    ".STYLE16 {",
    "font-family:  Arial;",
    "font-size: 14pt;",
    "}",
    // A word longer than its cell is broken there rather than widening the whole table.
    "td {",
    "overflow-wrap: anywhere;",
    "}",
    // The line above a day is the bottom line of what comes before it.
    ".day > table {",
    "border-top-style: hidden;",
    "}",
    // The days added after the first screen's are laid out and drawn only near the screen: a
    // report of years shows as soon as one of days. The height stands in for a day not yet laid
    // out (a day is about 226 px), so the scroll bar is about right from the start.
    ".later {",
    "content-visibility: auto;",
    "contain-intrinsic-size: auto 230px;",
    "}",
};

// The last line opens an HTML comment around the style rules, which the first line of kHeadEnd
// closes, so the two lists have to change together. The charset named here is UTF-8: the text must
// be stored in that encoding, or letters outside ASCII show wrongly.
const char* const kHead[] = {
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">",
    "<head>",
    "<meta http-equiv=\"Content-Language\" content=\"en-us\">",
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
    "<title>Merrowin</title>",
    "<style type=\"text/css\">",
    "<!--",
};

// Closes in reverse order what kHead opened; the body stays open until Finish.
const char* const kHeadEnd[] = {"-->", "</style>", "</head>", "<body>"};

// Opens a title cell of a core measure, with a space that keeps the title off the cell's edge. It
// leaves a div and a cell open, and kDivCellEnd closes both.
const QString kTitleCell = QStringLiteral("<td height=\"20\"><div align=\"left\" class=\"STYLE7\">&nbsp;");
const QString kValueCell = QStringLiteral("<td height=\"20\"><div align=\"left\" class=\"STYLE7\">");
const QString kDivCellEnd = QStringLiteral("</div></td>");
// The frame of one day. Its colour and collapsed borders are those of the column titles' table in
// Start, so the separate tables look like one grid.
const QString kDayTable =
    QStringLiteral("<table width=\"100%\" border=\"1\" cellpadding=\"0\" style=\"border-collapse: "
                   "collapse\" cellspacing=\"0\" bordercolor=\"#290020\">");
// Nested in a cell of the day's table and without lines of its own, so that measures stand in rows
// while only the outer grid shows.
const QString kInnerTable = QStringLiteral("<table border=\"0\" width=\"100%\" id=\"table1\" style=\"border-collapse: "
                                           "collapse\" bordercolordark=\"#FFFFFF\" bordercolorlight=\"#FFFFFF\">");

// Gathers one piece of the page in a single buffer. Each call of line or join adds exactly one
// line end, so the parts given to them carry none at their end.
class Writer
{
public:
    // The reserve is counted in characters and is only an estimate: a longer text still fits, at
    // the cost of the buffer growing.
    explicit Writer(qsizetype reserve) { m_text.reserve(reserve); }

    void line(const QString& text)
    {
        m_text += text;
        m_text += kEnd;
    }
    // For the page's own fixed text. The characters are read as Latin-1, so a literal with letters
    // beyond that set would come out garbled.
    void line(const char* text)
    {
        m_text += QLatin1String(text);
        m_text += kEnd;
    }
    // The fold appends the parts from left to right straight into the buffer, so a line made of
    // several pieces needs no joined temporary string.
    template <typename... Parts> void join(const Parts&... parts)
    {
        (m_text += ... += parts);
        m_text += kEnd;
    }
    // Moves the text out instead of copying it, so this is the last call on a Writer.
    QString take() { return std::move(m_text); }

private:
    QString m_text;
};

// `limit` is the highest value that still counts as not given. With limit 0 a stored 0 gives "-"
// and 3 gives "3"; with limit -1 a stored 0 is an answer and gives "0".
QString aboveOrDash(qint64 value, qint64 limit)
{
    return value > limit ? QString::number(value) : QStringLiteral("-");
}

// Escapes the title but not the value: a caller with a value that is text has to escape it first,
// as the medication row does. The open and close parts are markup and go out as they are.
void coreRow(Writer& w, const QString& titleOpen, const QString& title, const QString& titleClose,
             const QString& valueOpen, const QString& value, const QString& valueClose)
{
    w.line("<tr>");
    w.join(titleOpen, Escape(title), titleClose);
    w.join(valueOpen, value, valueClose);
    w.line("</tr>");
}

// Writes two or three rows of four columns: the date, the values and, when there are any, the
// notes. The day's table must already be open, and the caller closes it.
void writeDayRows(Writer& w, const MerDate& day, const DiaryReportTexts::Titles& titles)
{
    // Date row.
    w.line("<tr>");
    w.join(QLatin1String("<td width=\"25%\" height=\"36\" bordercolor=\"#290020\"><span class=\"STYLE11\">&nbsp;"),
           day.DateT.ShortDate(), QLatin1String(" ("), WeekdayName(day.DateT.DayOfWeek()), QLatin1String(")"),
           QLatin1String("</span></td>"));
    // Three blank cells fill the date row, so that it has the same four columns as the values row
    // below.
    for (int i = 0; i < 3; ++i)
        w.line("<td width=\"25%\" bordercolor=\"#290020\">&nbsp;</td>");
    w.line("</tr>");

    // Values row: the core measures, then the three groups.
    w.line("<tr>");
    w.line("<td width=\"25%\" height=\"130\"  valign=\"top\"    bordercolor=\"#290020\" class=\"STYLE7\">");
    w.line(kInnerTable);
    // The measures appear in the order 1, 2, 5, 4, 6, 3 of their short titles, so a new row
    // belongs at its place on the page, not at its number.
    coreRow(w, QStringLiteral("<td width=\"55%\" height=\"20\"><span class=\"STYLE7\">&nbsp;"), titles.Short1,
            QStringLiteral("</span></td>"), QStringLiteral("<td width=\"28%\" height=\"20\"><span class=\"STYLE7\">"),
            aboveOrDash(day.intFelt, 0), QStringLiteral("</span></td>"));
    coreRow(w, kTitleCell, titles.Short2, kDivCellEnd, kValueCell, aboveOrDash(day.IntThingsWent, 0), kDivCellEnd);
    // Hours go through plainDecimal because aboveOrDash takes whole numbers only. 0 hours is a
    // value and shows as "0"; -1 shows as a dash.
    if (day.IntSleepHours > -1) {
        coreRow(w, kTitleCell, titles.Short5, kDivCellEnd, kValueCell,
                DiaryReportTexts::plainDecimal(day.IntSleepHours), kDivCellEnd);
    } else {
        w.line("<tr>");
        w.join(kTitleCell, Escape(titles.Short5), kDivCellEnd);
        w.line("<td height=\"20\"><div align=\"left\" class=\"STYLE7\">-</div></td>");
        w.line("</tr>");
    }
    // Limit -1, unlike the ratings around it: no exercise at all is an answer, so 0 shows as "0".
    coreRow(w, kTitleCell, titles.Short4, kDivCellEnd, kValueCell, aboveOrDash(day.IntExercise, -1), kDivCellEnd);
    coreRow(w, kTitleCell, titles.Short6, kDivCellEnd, kValueCell, Escape(titles.medication(day.intmedications)),
            kDivCellEnd);
    coreRow(w, kTitleCell, titles.Short3, kDivCellEnd,
            QStringLiteral("<td height=\"20\"><div align=\"left\" class=\"STYLE7\"> "),
            aboveOrDash(day.IntSleepQuality, 0), kDivCellEnd);
    w.line("</table>");
    w.line("</td>");
    // The order of the three lists has to be that of the column titles in Start: stay well,
    // triggers, symptoms. Pointers are used so that the texts are not copied.
    for (const QString* list : {&day.TxtStraTegies, &day.TxtTriggers, &day.TxtSymptoms}) {
        w.line("<td width=\"25%\" valign=\"top\" bordercolor=\"#290020\" class=\"STYLE7\">");
        w.line(kInnerTable);
        w.line("<tr>");
        w.join(QLatin1String("<td height=\"20\"><div align=\"left\">"), ItemLines(*list), kDivCellEnd);
        w.line("</tr>");
        w.line("</table></td>");
    }
    w.line("</tr>");

    // Notes row.
    if (day.TxtNotes.isEmpty())
        return;
    // The notes take one cell across all four columns; a day without notes has returned before
    // this and gets no empty row.
    w.line("<tr>");
    w.line("<td colspan=\"4\"  class=\"STYLE7\">");
    w.line("<table border=\"0\" width=\"100%\" id=\"table1\">");
    w.line("<tr>");
    w.join(QLatin1String("<td height=\"20\"><span style=\"font-size: 10pt; text-indent:0pt;\"><b>Notes:</b> "),
           NotesHtml(day.TxtNotes), QLatin1String("</span></td>"));
    w.line("</tr>");
    w.line("</table>");
    w.line("</td>");
    w.line("</tr>");
}

// `later` changes only the class names. Both forms carry "day", which the border rule of the style
// sheet needs; "later" adds the delayed layout.
void writeDay(Writer& w, const MerDate& day, const DiaryReportTexts::Titles& titles, bool later)
{
    w.line(later ? "<div class=\"day later\">" : "<div class=\"day\">");
    w.line(kDayTable);
    writeDayRows(w, day, titles);
    w.line("</table>");
    w.line("</div>");
}

} // namespace

// Goes through the text once, character by character, so the "&" of a reference just written is
// never escaped again: a<b & c becomes a&lt;b &amp; c. Text that already holds references is
// escaped a second time, so call this once for each text.
QString Escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Escapes first: done the other way round, the "&" of the inserted "&nbsp;" would itself be
// escaped and show as text.
QString ItemLines(const QString& list)
{
    return ReportTextFit::replaceStr(Escape(list), QStringLiteral(","), QStringLiteral("&nbsp;"));
}

QString ReplaceLineEnds(QString text, QLatin1String lineBreak)
{
    // The pair has to go first. If single CRs were replaced before it, a CR LF would give two
    // breaks instead of one.
    text.replace(QLatin1String("\r\n"), lineBreak);
    text.replace(QLatin1Char('\r'), lineBreak);
    text.replace(QLatin1Char('\n'), lineBreak);
    return text;
}

// The breaks are put in after escaping, or the "<br>" would show as text. Escape leaves CR and LF
// as they are, so the line ends are still there to be found.
QString NotesHtml(const QString& notes)
{
    return ReplaceLineEnds(Escape(notes), QLatin1String("<br>"));
}

QString WeekdayName(int dayOfWeek)
{
    // The empty first name lets the day number serve as the index; the range check below keeps
    // other numbers from reading outside the array.
    static const char* const names[] = {"",          "Sunday",   "Monday", "Tuesday",
                                        "Wednesday", "Thursday", "Friday", "Saturday"};
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromLatin1(names[dayOfWeek]) : QString();
}

QString Start(const Date& rangeStart, const Date& rangeEnd, const Date& made, const DiaryReportTexts::Titles& titles,
              const QString& token)
{
    // Room for the head, the style sheet and the headings, which have nearly the same length for
    // every report.
    Writer w(8192);
    for (const char* line : kHead)
        w.line(line);
    // The rules have to come between kHead and kHeadEnd, which hold the opening and closing style
    // tags.
    for (const char* line : kStyleSheet)
        w.line(line);
    for (const char* line : kHeadEnd)
        w.line(line);

    // Heading.
    w.line("<table width=\"100%\" border=\"1\" cellpadding=\"0\" cellspacing=\"0\" style=\"border-collapse: "
           "collapse\" bordercolor=\"#FFFFFF\">");
    w.line("<tr>");
    w.line("<th width=\"75%\" height=\"20\" bordercolor=\"#FFFFFF\" scope=\"col\"><div align=\"left\">");
    w.line("<span class=\"STYLE6\">Diary Records from</span>");
    w.join(QLatin1String("<span class=\"STYLE6\">"), rangeStart.LongDate(), QLatin1String(" to "), rangeEnd.LongDate(),
           QLatin1String("</span></div></th>"));
    w.line("<th width=\"25%\" height=\"20\" valign=\"bottom\" bordercolor=\"#FFFFFF\" scope=\"col\">");
    w.join(QLatin1String("<div align=\"right\" class=\"STYLE10\">Printed: "), made.ShortDate(),
           QLatin1String("  </div></th>"));
    w.line("</tr>");
    w.line("<tr>");
    w.line("<th height=\"14\" colspan=\"2\" bordercolor=\"#FFFFFF\" scope=\"col\"><div align=\"left\">");
    w.line("<hr size=\"1\"  noshade=\"noshade\" color=\"#290020\" />");
    w.line("<br />");
    w.line("</div>    </th>");
    w.line("</tr>");
    w.line("</table>");

    // Column titles.
    w.line("<table width=\"100%\" border=\"1\" cellpadding=\"0\" style=\"border-collapse: collapse\" "
           "cellspacing=\"0\" bordercolor=\"#290020\"><tr>");
    // Each of the four titles takes 25% of the width, as do the cells in writeDayRows. The days
    // are separate tables, so only equal widths keep their columns under these titles.
    w.line("<th width=\"25%\" height=\"48\" bordercolor=\"#290020\" bgcolor=\"#DBDBDB\" class=\"STYLE3\"><div "
           "align=\"center\">&nbsp; Date</div></th>");
    w.join(QLatin1String("<th width=\"25%\" bordercolor=\"#290020\" bgcolor=\"#DBDBDB\" class=\"STYLE3\"><div "
                         "align=\"center\">&nbsp; "),
           Escape(titles.stayColumn()), QLatin1String("</div></th>"));
    w.join(QLatin1String("<th width=\"25%\" bordercolor=\"#290020\" bgcolor=\"#DBDBDB\" class=\"STYLE3\"> <div "
                         "align=\"center\">&nbsp; "),
           Escape(titles.triggerColumn()), QLatin1String("</div></th>"));
    w.join(QLatin1String("<th width=\"25%\" bordercolor=\"#290020\" bgcolor=\"#DBDBDB\" class=\"STYLE3\"><div "
                         "align=\"center\">&nbsp; "),
           Escape(titles.symptomColumn()), QLatin1String("</div></th>"));
    w.line("</tr>");
    w.line("</table>");
    // Without a token the page has no script and no mark; Document builds its page this way.
    if (token.isEmpty()) {
        w.line("<div id=\"days\">");
        return w.take();
    }
    // The token travels as an attribute and the script reads it from there, so escaping it for
    // HTML is enough and it never becomes part of the script's code. The element has to stand
    // before the script, which looks it up while the page is still loading.
    w.join(QLatin1String("<div id=\"days\" data-report=\""), Escape(token), QLatin1String("\">"));
    // The viewer shows every report at the one address of its file, where the engine takes a new
    // report for the last one loaded again and puts it where that one was scrolled to. The page
    // keeps its report's mark in its place in the viewer's history: a new report opens at its
    // top, and only the same report loaded again (the viewer's Reload) keeps its place.
    w.line("<script>(function (report) {"
           " var same = history.state === report;"
           " history.replaceState(report, '');"
           " history.scrollRestoration = same ? 'auto' : 'manual';"
           "})(document.getElementById('days').getAttribute('data-report'));</script>");
    return w.take();
}

QString Days(const QList<MerDate>& days, qsizetype first, qsizetype end, const DiaryReportTexts::Titles& titles,
             bool later)
{
    // Brings the range within the list: for 31 elements, first 0 and end 40 become 1 and 31, that
    // is 30 days. Callers may therefore pass an end beyond the list.
    first = std::max<qsizetype>(first, 1);
    end = std::min(end, days.size());
    // About 3072 characters for a day, so 30 days reserve 92160. An empty or reversed range gives
    // a negative count, which is raised to 0, and the result is an empty text.
    Writer w(std::max<qsizetype>(0, end - first) * 3072);
    for (qsizetype i = first; i < end; ++i) {
        if (days.at(i).IsRec)
            writeDay(w, days.at(i), titles, later);
    }
    return w.take();
}

// The first tag closes the block of days that Start opened, so nothing that belongs among the days
// may be added after this piece.
QString Finish()
{
    return QStringLiteral("</div>\n<p>&nbsp;</p>\n</body>\n</html>\n");
}

QString Document(const QList<MerDate>& days, const Date& rangeStart, const Date& rangeEnd, const Date& made,
                 const DiaryReportTexts::Titles& titles)
{
    return Start(rangeStart, rangeEnd, made, titles) + Days(days, 1, days.size(), titles) + Finish();
}

void ReadDays(QList<MerDate>& days, const MerDate::DateList& list, qsizetype first, qsizetype end,
              const SqlHelpers::Reach& reach)
{
    // Set before the early return, so that a call with nothing to read reports the diary as
    // connected rather than leaving an old value there.
    if (reach.connected)
        *reach.connected = true;
    first = std::max<qsizetype>(first, 1);
    // `end` is held to the shorter of the two lists, since the loops below index both with the
    // same number.
    end = std::min({end, list.size(), days.size()});
    if (first >= end)
        return;
    // LoadDays gets a list of its own in the usual form, with an empty element 0, so the wanted
    // days move to the front. For first 31 and end 61 it has 31 elements, and days 31 to 60 stand
    // at 1 to 30.
    MerDate::DateList part{std::nullopt};
    part.reserve(end - first + 1);
    for (qsizetype i = first; i < end; ++i)
        part << list.at(i);
    const QList<MerDate> read = MerDate::LoadDays(part, reach);
    // Undoes that move: with first 31, read.at(1) goes to days[31] and read.at(30) to days[60].
    // Days outside the range keep what they had.
    for (qsizetype i = first; i < end; ++i)
        days[i] = read.at(i - first + 1);
}

Report Read(const Date& from, const Date& to, bool lastDays, qint32 count, qsizetype readEnd,
            const SqlHelpers::Reach& reach)
{
    Report r;
    r.list = lastDays ? MerDate::reDateArr(to, count, reach) : MerDate::reDateArrForDateA(from, to, reach);
    // Copies of one empty day: a day made anew reads the clock, which for years of days shows.
    r.days = QList<MerDate>(r.list.size(), MerDate());
    // A negative `readEnd` means the whole list, and a larger one is cut to its size. The list has
    // one element more than it has days, so a `read` of 1 means that no day is read.
    r.read = readEnd < 0 ? r.list.size() : std::min(readEnd, r.list.size());
    // A list that could not be read is empty: no reading of its days tells otherwise.
    if (r.read > 1)
        ReadDays(r.days, r.list, 1, r.read, reach);
    // The days listed are the recorded ones.
    for (qsizetype i = 1; i < r.list.size(); ++i) {
        // Goes through the whole list, not just the days read so far, so the heading names the
        // full range even when only the first days have been loaded.
        if (r.list.at(i)) {
            if (r.oldest < 0)
                r.oldest = int(i);
            r.newest = int(i);
        }
    }
    // Valid places start at 1, so a place above 0 means that a day was found; otherwise the
    // heading falls back to the range asked for.
    r.rangeStart = r.oldest > 0 ? *r.list.at(r.oldest) : from;
    r.rangeEnd = r.newest > 0 ? *r.list.at(r.newest) : to;
    return r;
}

Report Make(const Date& from, const Date& to, bool lastDays, qint32 count, const Date& made,
            const DiaryReportTexts::Titles& titles)
{
    // Without a `readEnd` every listed day is loaded, which Document needs because it writes the
    // full list at once.
    Report r = Read(from, to, lastDays, count);
    r.html = Document(r.days, r.rangeStart, r.rangeEnd, made, titles);
    return r;
}

} // namespace DiaryReportHtml
