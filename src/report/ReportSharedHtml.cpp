// The module-aware day report as an XHTML document.
#include "report/ReportShared.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerCoreDefine.h"
#include "database/MerDatabase.h"
#include "modules/ModController.h"
#include "record/MerDate.h"
#include "report/DiaryReportHtml.h"

#include <QList>
#include <QPair>

namespace ReportShared {

namespace {

// Every piece the report appends by itself ends with the system line end.
const QString kEnd = QStringLiteral("\n");

// The templates break their lines with CR.
QString lines(std::initializer_list<const char*> parts)
{
    QStringList all;
    for (const char* p : parts)
        all << QString::fromUtf8(p);
    // The carriage return stands only between the parts, so a text begins with one only when its
    // first part is empty: {"", "a"} gives CR then a, while {"a", "b"} has none at either end.
    return all.join(QLatin1Char('\r'));
}

// Opens the html element that closingTemplate ends. %CSS is the one token here, and it stands
// inside the head because styleSheet returns a complete style element.
QString headTemplate()
{
    return lines({"",
                  // The address (22 characters) names no real host.
                  "<!-- saved from url=(0022)http://report.invalid/ -->",
                  "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                  "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
                  "<html xmlns=\"http://www.w3.org/1999/xhtml\">",
                  "<head>",
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />",
                  "<title>Report</title>",
                  "%CSS",
                  "<!-- auto wrap text-->",
                  "<script type=\"text/javascript\">",
                  "function toBreakWord(intLen, id){",
                  "  var obj = document.getElementById(id);",
                  "  var strContent = obj.innerHTML;",
                  "  var strTemp = \"\";",
                  "  while (strContent.length > intLen){",
                  "    strTemp += strContent.substr(0, intLen) + \"<br>\";",
                  "    strContent = strContent.substr(intLen, strContent.length);",
                  "  }",
                  "  strTemp += strContent;",
                  "  obj.innerHTML = strTemp;",
                  "}",
                  "</script>",
                  "<!-- auto wrap text-->",
                  "</head>"});
}

// Opens the body and the outer table, and both stay open until closingTemplate. Whatever is put
// between the two must therefore be whole table rows, as columnsTemplate and moduleSection
// produce.
QString dayTemplate()
{
    return lines({"<body>",
                  "<table width=\"100%\" border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" "
                  "class=\"mid\">",
                  "<tr>",
                  "<td class=\"day_data\">%Date</td>",
                  "</tr>"});
}

// One row of the outer table with four cells of 25% each. The first cell has its heading fixed
// here, while the other three get theirs from groupBlock. Each token stands directly inside a
// table element, so the text filled in must consist of complete tr rows.
QString columnsTemplate()
{
    return lines({"<tr>",
                  "<td class=\"header_data\"><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">",
                  "<tr>",
                  "<td width=\"25%\" valign=\"top\" class=\"header_data_line\"><table width=\"100%\" border=\"0\" "
                  "cellspacing=\"0\" cellpadding=\"0\">",
                  "<tr>",
                  "<td class=\"header_title grid_head_title\">Main Entries</td>",
                  "</tr>",
                  "<tr>",
                  "<td><table width=\"90%\" border=\"0\" align=\"center\" cellpadding=\"3\" cellspacing=\"0\" "
                  "style=\"margin-bottom:10px;\">",
                  "%CoreDate</table></td>",
                  "</tr>",
                  "</table></td>",
                  "<td width=\"25%\" valign=\"top\" class=\"header_data_line\"><table width=\"100%\" border=\"0\" "
                  "align=\"center\" cellpadding=\"0\" cellspacing=\"0\">",
                  "%StayWell</table></td>",
                  "<td width=\"25%\" valign=\"top\" class=\"header_data_line\"><table width=\"100%\" border=\"0\" "
                  "align=\"center\" cellpadding=\"0\" cellspacing=\"0\">",
                  "%Triggers</table></td>",
                  "<td width=\"25%\" valign=\"top\"><table width=\"100%\" border=\"0\" align=\"center\" "
                  "cellpadding=\"0\" cellspacing=\"0\">",
                  "%Symptoms</table></td>",
                  "</tr>",
                  "</table></td>",
                  "</tr>"});
}

// A table of its own, put into the foot cell of closingTemplate. The notes go straight into a td,
// so they must already be escaped when they are filled in.
QString notesTemplate()
{
    return lines({"",
                  "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">",
                  "<tr>",
                  "<td width=\"100\" valign=\"top\" class=\"foot_title\">Notes:</td>",
                  "<td class=\"foot_txt grid_cell_text\" id=\"content\">%Notes</td>",
                  "<!-- auto wrap text-->",
                  "</tr>",
                  "</table>"});
}

// Holds the last row of the outer table, then ends the table and the body opened by dayTemplate
// and the html element opened by headTemplate.
QString closingTemplate()
{
    return lines({"",
                  "<tr>",
                  "<td class=\"foot_data\">",
                  "%NotesTable",
                  "</td>",
                  "</tr>",
                  "</table>",
                  "</body>",
                  "</html>"});
}

// Both schemes share one set of rules and differ only in the colours that pick chooses. The class
// names are repeated as plain text in the templates, groupBlock, coreRows and moduleTable, so
// renaming one here means renaming it there too.
QString styleSheet(bool blue)
{
    const auto pick = [blue](const char* b, const char* grey) { return QString::fromUtf8(blue ? b : grey); };
    QStringList rules;
    rules << (blue ? QStringLiteral("body {font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 9pt; "
                                    "color: #144EA1;}")
                   : QStringLiteral("body {font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 9pt;}"));
    rules << QStringLiteral(".top {border-bottom: 1px solid #000; font-size: 8pt; color: #000;}");
    rules << QStringLiteral(".mid {margin-top: 10px;}");
    rules << QStringLiteral(".day_data {font-size: 10.5pt; font-weight: bold; color: #fff; height: 25px; "
                            "line-height: 25px; text-align: center; border-top: 1px solid #8E8E8E; "
                            "border-left: 1px solid #8E8E8E; border-right: 1px solid #8E8E8E; "
                            "border-bottom: 1px solid #DBDBDB; background-color: %1;}")
                 .arg(pick("#1187E1", "#969696"));
    rules << QStringLiteral(".header_data {border-left: 1px solid #8E8E8E; border-right: 1px solid #8E8E8E;}");
    rules << QStringLiteral(".header_title {text-align: center; font-size: 10pt; font-weight: bold; color: #000; "
                            "height: 30px; line-height: 30px; background-color: %1;}")
                 .arg(pick("#C8E1FB", "#f0f0f0"));
    rules << QStringLiteral(".header_txt {height: 20px; line-height: 20px; padding-left: 10px; "
                            "padding-right: 10px; padding-bottom: 10px;}");
    rules << QStringLiteral(".header_data_line {border-right: 1px solid #DBDBDB;}");
    rules << QStringLiteral(".mid_data {border-left: 1px solid #8E8E8E; border-right: 1px solid #8E8E8E;}");
    rules << QStringLiteral(".mid_table {height: 18px; line-height: 18px; text-align: center;}");
    // The call of arg with two texts fills %1 and %2 together: blue gives #000 text on #A2CBEB,
    // grey gives #fff on #b4b4b4.
    rules << QStringLiteral(".mid_table_title {text-align: center; font-size: 10pt; font-weight: bold; height: 25px; "
                            "line-height: 25px; border-top: 1px solid #8E8E8E; color: %1; background-color: %2;}")
                 .arg(pick("#000", "#fff"), pick("#A2CBEB", "#b4b4b4"));
    // Shared by the three title cell classes below, so that a module's title row keeps one
    // background across its whole width, the last cell included.
    const QString titleBack = pick("#F2F9FF", "#e1e1e1");
    rules << QStringLiteral(".mid_table_ltitle {border-right: 1px solid #8E8E8E; border-bottom: 1px solid #8E8E8E; "
                            "font-weight: bold; background-color: %1;}")
                 .arg(titleBack);
    rules << QStringLiteral(".mid_table_ltitle_end {border-right: 0px solid #8E8E8E; border-bottom: 1px solid "
                            "#8E8E8E; font-weight: bold; background-color: %1;}")
                 .arg(titleBack);
    rules << QStringLiteral(".mid_table_rtitle {border-bottom: 1px solid #8E8E8E; font-weight: bold; "
                            "background-color: %1;}")
                 .arg(titleBack);
    rules << QStringLiteral(".mid_table_color {background-color: %1;}").arg(pick("#F2F9FF", "#f0f0f0"));
    rules << QStringLiteral(".foot_data {border-top: 1px solid #8E8E8E; border-left: 1px solid #8E8E8E; "
                            "border-right: 1px solid #8E8E8E; border-bottom: 1px solid #8E8E8E;}");
    rules << QStringLiteral(".foot_title {text-align: center; font-size: 10pt; font-weight: bold; color: #000; "
                            "line-height: 30px;}");
    rules << QStringLiteral(".foot_txt {line-height: 20px; padding: 5px;}");
    rules << QStringLiteral(".grid_cell_text {font-size: 10pt;}");
    rules << QStringLiteral(".grid_head_title {font-size: 10pt;}");
    // The table and td rules stand in a first comment block of their own and the collected rules
    // in a second. Everything is parted by CR, as in the templates.
    return QStringLiteral("<style type=\"text/css\">\r<!--\rtable {table-layout: fixed;}\r"
                          "td {word-break: break-all; word-wrap: break-word;}\r-->\r<!--\r") +
           rules.join(QLatin1Char('\r')) + QStringLiteral("\r-->\r</style>");
}

// Fills the template's tokens, each at its first occurrence in the template itself; the
// inserted texts are never searched again, so a user's text that looks like a token stays
// as typed.
QString fill(const QString& templ, const QList<QPair<QString, QString>>& tokens)
{
    QString out;
    int from = 0;
    // Positions are all taken from the untouched template before anything is inserted. For "a%Xb"
    // with %X given as "1", the token is found at 1, the output becomes "a1", from moves to 3, and
    // the rest "b" gives "a1b".
    QList<QPair<int, QPair<QString, QString>>> found;
    for (const auto& t : tokens) {
        const int at = int(templ.indexOf(t.first));
        // A token that the template does not contain is dropped without a message, so a misspelt
        // name in a call leaves the template's own token visible in the page.
        if (at >= 0)
            found.append({at, t});
    }
    // Sorting by position lets the output be built from left to right, so callers may give their
    // tokens in any order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& f : found) {
        // A token that begins inside one already filled is skipped; otherwise the length passed to
        // mid would be negative, and mid would then copy the whole rest of the template.
        if (f.first < from)
            continue;
        out += templ.mid(from, f.first - from) + f.second.second;
        from = f.first + int(f.second.first.size());
    }
    return out + templ.mid(from);
}

// A user title in a page: the four characters that HTML gives a meaning as entities.
QString entities(const QString& text)
{
    QString s = text;
    // The ampersand must be replaced first. Done later, it would also hit the entities just made,
    // and "<" would end up as "&amp;lt;" and show as "&lt;" on the page.
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return s;
}

// Builds the rows for %CoreDate, one per value with its title on the left. The titles are escaped
// here because fill inserts the finished rows as they are.
QString coreRows(const MerDate& day, const MerCoreDefine& titles)
{
    // The limit itself counts as not entered. With limit 0 a value of 0 shows "-", while with
    // limit -1 a value of 0 is a real entry and shows "0", and only -1 or less shows "-".
    const auto above = [](double v, double limit) {
        return v > limit ? QString::number(v) : QStringLiteral("-");
    };
    // Only 1 and 2 are answers; every other value, 0 included, shows as "N/A".
    const QString medication = day.intmedications == 1   ? QStringLiteral("Yes")
                               : day.intmedications == 2 ? QStringLiteral("No")
                                                         : QStringLiteral("N/A");
    // The order of this list is the order on the page; Short5 stands before Short4 on purpose of
    // the layout, so each title must stay paired with its own value when rows are moved.
    const QList<QPair<QString, QString>> rows = {
        {entities(titles.Short1), above(day.intFelt, 0)},
        {entities(titles.Short2), above(day.IntThingsWent, 0)},
        {entities(titles.Short5), above(day.IntSleepHours, -1)},
        {entities(titles.Short4), above(day.IntExercise, -1)},
        {entities(titles.Short6), medication},
        {QStringLiteral("Sleep Quality"), above(day.IntSleepQuality, 0)},
    };
    QString out;
    for (const auto& row : rows) {
        out += QStringLiteral("<tr>") + kEnd;
        out += QStringLiteral("<td width=\"80%\" class=\"grid_cell_text\">") + row.first + QStringLiteral("</td>") +
               kEnd;
        out += QStringLiteral("<td class=\"grid_cell_text\">") + row.second + QStringLiteral("</td>") + kEnd;
        out += QStringLiteral("</tr>") + kEnd;
    }
    return out;
}

// Builds the heading row and the text row of one column. The title goes in unescaped and so must
// be valid HTML already, as the fixed words passed by GenerateReport are; the items are user text
// and are escaped here.
QString groupBlock(const QString& title, const QString& items)
{
    QString text = ReplaceAllCharForHTML(items);
    // Commas become breaks only after escaping, or the "<br>" would itself be turned into
    // entities. "Walk,Rest & read" becomes "Walk<br>Rest &amp; read". A comma within an item
    // breaks the line as well.
    text.replace(QLatin1Char(','), QLatin1String("<br>"));
    QString out;
    out += QStringLiteral("<tr>") + kEnd;
    out += QStringLiteral("<td class=\"header_title grid_head_title\">") + title + QStringLiteral("</td>") + kEnd;
    out += QStringLiteral("</tr>") + kEnd;
    out += QStringLiteral("<tr>") + kEnd;
    out += QStringLiteral("<td class=\"header_txt grid_cell_text\">") + text + QStringLiteral("</td>") + kEnd;
    out += QStringLiteral("</tr>") + kEnd;
    return out;
}

// Nests two tables: the outer one carries the module's name, the inner one a title row and then
// the value rows. Fields must have an entry for every column up to ValuesUbound(2), because the
// title row indexes it directly.
QString moduleTable(const ModOutput& m)
{
    const QString table = QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"");
    QString out;
    out += QStringLiteral("<!-- Table Loop -->") + kEnd;
    out += table + QStringLiteral(">") + kEnd;
    out += QStringLiteral("<tr>") + kEnd;
    out += QStringLiteral("<td class=\"mid_table_title\">") + ReplaceAllCharForHTML(m.Name) + QStringLiteral("</td>") +
           kEnd;
    out += QStringLiteral("</tr>") + kEnd;
    out += QStringLiteral("<tr>") + kEnd;
    out += QStringLiteral("<td>") + table + QStringLiteral(" class=\"mid_table\">") + kEnd;
    out += QStringLiteral("<tr>") + kEnd;
    // ValuesUbound gives the last index and not a count, so the loops over columns and rows run up
    // to and including it. Three columns give last = 2.
    const int last = m.ValuesUbound(2);
    for (int j = 0; j <= last; ++j) {
        const ModFieldOutput& f = m.Fields.at(j);
        const QString cls = j == last ? QStringLiteral("mid_table_ltitle_end grid_head_title")
                                      : QStringLiteral("mid_table_ltitle grid_head_title");
        // Buttons and untitled columns get a blank that keeps the cell filled. It must bypass
        // ReplaceAllCharForHTML, which would turn its ampersand into "&amp;" and print the
        // entity's name.
        const QString title = f.Title.isEmpty() || f.IsButton ? QStringLiteral("&nbsp;") : ReplaceAllCharForHTML(f.Title);
        // Only %1 and %2 are placeholders, and the percent sign after %2 stays: a Width of 25
        // gives width="25%". The title is appended after the arg calls, so a title containing "%1"
        // is left as typed.
        out += QStringLiteral("<td class=\"%1\" width=\"%2%\">").arg(cls).arg(f.Width) + title +
               QStringLiteral("</td>") + kEnd;
    }
    out += QStringLiteral("</tr>") + kEnd;
    for (int r = 0; r <= m.ValuesUbound(1); ++r) {
        out += QStringLiteral("<tr>") + kEnd;
        // Rows count from 0, so the first, third and fifth are plain and the second and fourth
        // take the tinted class.
        const QString cls = r % 2 == 0 ? QStringLiteral("grid_cell_text") : QStringLiteral("mid_table_color grid_cell_text");
        for (int j = 0; j <= last; ++j) {
            const QString cell = m.Value(r, j);
            out += QStringLiteral("<td class=\"%1\">").arg(cls) +
                   (cell.isEmpty() ? QStringLiteral("&nbsp;") : ReplaceAllCharForHTML(cell)) + QStringLiteral("</td>") +
                   kEnd;
        }
        out += QStringLiteral("</tr>") + kEnd;
    }
    out += QStringLiteral("</table></td>") + kEnd;
    out += QStringLiteral("</tr>") + kEnd;
    out += QStringLiteral("</table>") + kEnd;
    out += QStringLiteral("<!-- Table Loop -->") + kEnd;
    return out;
}

// Wraps the tables of all modules in one row of the outer table. It must run before OutPutRead is
// asked in GenerateReport, since the modules are loaded here.
QString moduleSection(ModController& controller, const Date& day)
{
    controller.OutPutDefinations();
    const QList<std::shared_ptr<ModOutput>>& outputs = controller.OutPutValues(day);
    QString out = QStringLiteral("<tr>") + kEnd + QStringLiteral("<td class=\"mid_data\">") + kEnd;
    for (const std::shared_ptr<ModOutput>& m : outputs) {
        // An upper bound of -1 means no rows or no columns. Such a module is left out together
        // with its name; if none remains, the row is still written with an empty cell, which keeps
        // the outer table well formed.
        if (m->ValuesUbound(1) == -1 || m->ValuesUbound(2) == -1)
            continue;
        out += moduleTable(*m);
    }
    out += QStringLiteral("</td>") + kEnd + QStringLiteral("</tr>") + kEnd;
    return out;
}

} // namespace

// Declared outside the unnamed namespace so that it refers to the function of that name in
// ReportShared; inside it, the declaration would mean a separate function local to this source.
const MerCoreDefine& coreTitles();

QString getDateString(const Date& day)
{
    return day.SQLDate();
}

QString ReplaceAllCharForHTML(const QString& text)
{
    // Escaping comes first, because the inserted "</br>" would otherwise be escaped too. "a<b", CR
    // LF, "c" becomes "a&lt;b</br>c".
    return DiaryReportHtml::ReplaceLineEnds(entities(text), QLatin1String("</br>"));
}

// Fills each section's template separately and joins the sections at the end. An empty result
// therefore means either a missing argument or modules that could not be read, and callers must
// not take it for a day without entries.
QString GenerateReport(const std::optional<Date>& day, ModController* controller, qint32 scheme)
{
    if (!day || !controller)
        return {};
    MerDate record;
    record.LoadDateForDay(*day);

    const QString head = fill(headTemplate(), {{QStringLiteral("%CSS"), styleSheet(scheme == 1)}});
    const QString heading = fill(dayTemplate(), {{QStringLiteral("%Date"), getDateString(*day)}});
    // The token names must match columnsTemplate letter for letter, including the spelling
    // %CoreDate.
    const QString columns = fill(columnsTemplate(),
                                 {{QStringLiteral("%CoreDate"), coreRows(record, coreTitles())},
                                  {QStringLiteral("%StayWell"), groupBlock(QStringLiteral("Stay Well"), record.TxtStraTegies)},
                                  {QStringLiteral("%Triggers"), groupBlock(QStringLiteral("Triggers"), record.TxtTriggers)},
                                  {QStringLiteral("%Symptoms"), groupBlock(QStringLiteral("Symptoms"), record.TxtSymptoms)}});
    const QString modules = moduleSection(*controller, *day);
    // Modules that could not be read make no page without them (told by the controller).
    if (!controller->OutPutRead())
        return {};
    // The notes need two steps: fill never searches inserted text, so %Notes would stay unfilled
    // if the notes table were put into the closing template first.
    const QString notes = fill(notesTemplate(), {{QStringLiteral("%Notes"), ReplaceAllCharForHTML(record.TxtNotes)}});
    const QString closing = fill(closingTemplate(), {{QStringLiteral("%NotesTable"), notes}});
    // The order is fixed by the markup, since each section relies on elements that an earlier one
    // opened and the closing text ends them all.
    return head + heading + columns + modules + closing;
}

} // namespace ReportShared
