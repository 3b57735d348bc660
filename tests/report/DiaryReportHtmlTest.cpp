/*
 * Checks the HTML diary report at three levels: the helpers that turn item lists and notes into
 * markup, the whole page built by Document from days made in memory, and the reports Make builds
 * from a stored diary file. The stored diary contains rows whose dates are malformed, and the
 * tests follow the good days from the loaded list into the page and into the PDF drawing, which
 * must show the same days. Day lists keep element 0 unused, so real days start at index 1. The
 * last test holds the bulk loading of days against loading them singly.
 */
#include <gtest/gtest.h>

#include "DrawnTexts.h"
#include "LogWatch.h"
#include "MalformedDayDiary.h"
#include "ReportFixture.h"
#include "platform/RecordingGraphics.h"
#include "platform/SqlDatabase.h"
#include "record/MerDate.h"
#include "report/DiaryReportHtml.h"
#include "report/ReportPrintDiary.h"

#include <QRegularExpression>

namespace {

// Makes a day that counts as read: Document leaves out a day whose IsRec is not set. The other
// fields keep their defaults, which the page shows as "-", as an empty list or not at all.
MerDate recorded(int year, int month, int day)
{
    MerDate m;
    m.DateT = Date(year, month, day);
    m.IsRec = true;
    return m;
}

// The fixed part of every page up to the range heading.
const char* const kHead =
    R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<html xmlns="http://www.w3.org/1999/xhtml">
<head>
<meta http-equiv="Content-Language" content="en-us">
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>Merrowin</title>
<style type="text/css">
<!--
#Layer1 {
position:absolute;
width:200px;
height:115px;
z-index:1;
left: 549px;
top: 61px;
}
.STYLE1 {
font-family: Arial;
font-weight: bold;
font-size: 14pt;
}
.STYLE2 {
font-family: Arial;
font-weight: bold;
font-size: 12pt;
}
.STYLE3 {
font-family: Arial;
font-weight: bold;
font-size: 11pt;
}
.STYLE6 {
font-family: Arial;
font-size: 11pt;
}
body {
margin-left: 5%;
margin-top: 5%;
margin-right: 5%;
margin-bottom: 5%;
}
.STYLE7 {
font-family: Arial;
font-size: 10pt;
}
.STYLE10 {
font-family: Arial;
font-size: 9pt;
}
.STYLE11 {
font-family: Arial;
font-size: 10pt;
font-weight: bold;
}
.STYLE12 {
font-family: Arial;
font-size: 10pt;
font-weight: bold;
}
.STYLE16 {
font-family:  Arial;
font-size: 14pt;
}
td {
overflow-wrap: anywhere;
}
.day > table {
border-top-style: hidden;
}
.later {
content-visibility: auto;
contain-intrinsic-size: auto 230px;
}
-->
</style>
</head>
<body>
<table width="100%" border="1" cellpadding="0" cellspacing="0" style="border-collapse: collapse" bordercolor="#FFFFFF">
<tr>
<th width="75%" height="20" bordercolor="#FFFFFF" scope="col"><div align="left">
<span class="STYLE6">Diary Records from</span>
)";

// Pins the page down to each space and line end, so any change to the markup must be repeated in
// kHead or in the expected text below. Titles, item names and notes all carry characters that HTML
// must escape.
TEST(DiaryReportHtmlTest, TheWholePageOfAHostileDiary)
{
    DiaryReportTexts::Titles titles;
    titles.StayTitle = "Do's & <Don'ts>";
    // An empty title falls back to the standard one: the expected header has "Triggers" and
    // "Symptoms", next to the custom first title.
    titles.TriggerTitle.clear();
    titles.SymptomTitle.clear();
    titles.Short1 = "Mood \"today\"";
    // Shown for the third day, whose medication value is 3, and escaped there like any other text.
    titles.LabelNA = "n/a <none>";

    // Sized for three days plus the unused first element.
    QList<MerDate> days(4); // element 0 is never read
    days[1] = recorded(2009, 3, 5);
    days[1].intFelt = 7;
    // A 0 is treated differently by field: here it is shown as "-", while the exercise value 0
    // below is shown as "0".
    days[1].IntThingsWent = 0;
    days[1].IntSleepQuality = 3;
    days[1].IntSleepHours = 7.5;
    days[1].IntExercise = 0;
    days[1].intmedications = 1;
    // Each item ends with a comma, the last one too, so this list gives the two lines Walk and
    // Yoga (7).
    days[1].TxtStraTegies = "Walk,Yoga (7),";
    days[1].TxtSymptoms = "Héadache & <pain>,\"Fog\",";
    // Has a CR LF, a bare CR and an LF, which become one <br> each, and a <b> tag that must arrive
    // as visible text and not as markup.
    days[1].TxtNotes = "He said \"no\" & left <b>early</b>, then\r\nslept; café\rdone\nend";
    // Only the date and the notes are set and IsRec is not, so neither may reach the page.
    days[2].DateT = Date(2009, 3, 6); // a day that could not be read is left out
    days[2].TxtNotes = "never shown";
    days[3] = recorded(2009, 3, 7);
    // Negative hours mean no value and are shown as "-". This day has no notes either, so its
    // table ends without the Notes row that the first day has.
    days[3].IntSleepHours = -1;
    days[3].intmedications = 3;

    const QString page =
        DiaryReportHtml::Document(days, Date(2009, 3, 5), Date(2009, 3, 7), Date(2009, 4, 1, 9), titles);

    // The literals go through fromUtf8 because of the accented letters. Only March 5 and March 7
    // have a block; March 6 leaves no gap or empty row, although the heading still names the full
    // range.
    const QString expected =
        QString::fromUtf8(kHead) +
        QString::fromUtf8(R"(<span class="STYLE6">Thursday, March 5, 2009 to Saturday, March 7, 2009</span></div></th>
<th width="25%" height="20" valign="bottom" bordercolor="#FFFFFF" scope="col">
<div align="right" class="STYLE10">Printed: 4/1/09  </div></th>
</tr>
<tr>
<th height="14" colspan="2" bordercolor="#FFFFFF" scope="col"><div align="left">
<hr size="1"  noshade="noshade" color="#290020" />
<br />
</div>    </th>
</tr>
</table>
<table width="100%" border="1" cellpadding="0" style="border-collapse: collapse" cellspacing="0" bordercolor="#290020"><tr>
<th width="25%" height="48" bordercolor="#290020" bgcolor="#DBDBDB" class="STYLE3"><div align="center">&nbsp; Date</div></th>
<th width="25%" bordercolor="#290020" bgcolor="#DBDBDB" class="STYLE3"><div align="center">&nbsp; Do&#39;s &amp; &lt;Don&#39;ts&gt;</div></th>
<th width="25%" bordercolor="#290020" bgcolor="#DBDBDB" class="STYLE3"> <div align="center">&nbsp; Triggers</div></th>
<th width="25%" bordercolor="#290020" bgcolor="#DBDBDB" class="STYLE3"><div align="center">&nbsp; Symptoms</div></th>
</tr>
</table>
<div id="days">
<div class="day">
<table width="100%" border="1" cellpadding="0" style="border-collapse: collapse" cellspacing="0" bordercolor="#290020">
<tr>
<td width="25%" height="36" bordercolor="#290020"><span class="STYLE11">&nbsp;3/5/09 (Thursday)</span></td>
<td width="25%" bordercolor="#290020">&nbsp;</td>
<td width="25%" bordercolor="#290020">&nbsp;</td>
<td width="25%" bordercolor="#290020">&nbsp;</td>
</tr>
<tr>
<td width="25%" height="130"  valign="top"    bordercolor="#290020" class="STYLE7">
<table border="0" width="100%" id="table1" style="border-collapse: collapse" bordercolordark="#FFFFFF" bordercolorlight="#FFFFFF">
<tr>
<td width="55%" height="20"><span class="STYLE7">&nbsp;Mood &quot;today&quot;</span></td>
<td width="28%" height="20"><span class="STYLE7">7</span></td>
</tr>
<tr>
<td height="20"><div align="left" class="STYLE7">&nbsp;How Coped</div></td>
<td height="20"><div align="left" class="STYLE7">-</div></td>
</tr>
<tr>
<td height="20"><div align="left" class="STYLE7">&nbsp;Sleep Hours</div></td>
<td height="20"><div align="left" class="STYLE7">7.5</div></td>
</tr>
<tr>
<td height="20"><div align="left" class="STYLE7">&nbsp;Exercise</div></td>
<td height="20"><div align="left" class="STYLE7">0</div></td>
</tr>
<tr>
<td height="20"><div align="left" class="STYLE7">&nbsp;Medication Taken</div></td>
<td height="20"><div align="left" class="STYLE7">Yes</div></td>
</tr>
<tr>
<td height="20"><div align="left" class="STYLE7">&nbsp;Sleep Quality</div></td>
<td height="20"><div align="left" class="STYLE7"> 3</div></td>
</tr>
</table>
</td>
<td width="25%" valign="top" bordercolor="#290020" class="STYLE7">
<table border="0" width="100%" id="table1" style="border-collapse: collapse" bordercolordark="#FFFFFF" bordercolorlight="#FFFFFF">
<tr>
<td height="20"><div align="left">&nbsp;Walk<br/>&nbsp;Yoga (7)</div></td>
</tr>
</table></td>
<td width="25%" valign="top" bordercolor="#290020" class="STYLE7">
<table border="0" width="100%" id="table1" style="border-collapse: collapse" bordercolordark="#FFFFFF" bordercolorlight="#FFFFFF">
<tr>
<td height="20"><div align="left"></div></td>
</tr>
</table></td>
<td width="25%" valign="top" bordercolor="#290020" class="STYLE7">
<table border="0" width="100%" id="table1" style="border-collapse: collapse" bordercolordark="#FFFFFF" bordercolorlight="#FFFFFF">
<tr>
<td height="20"><div align="left">&nbsp;Héadache &amp; &lt;pain&gt;<br/>&nbsp;&quot;Fog&quot;</div></td>
</tr>
</table></td>
</tr>
<tr>
<td colspan="4"  class="STYLE7">
<table border="0" width="100%" id="table1">
<tr>
<td height="20"><span style="font-size: 10pt; text-indent:0pt;"><b>Notes:</b> He said &quot;no&quot; &amp; left &lt;b&gt;early&lt;/b&gt;, then<br>slept; café<br>done<br>end</span></td>
</tr>
</table>
</td>
</tr>
</table>
</div>
<div class="day">
<table width="100%" border="1" cellpadding="0" style="border-collapse: collapse" cellspacing="0" bordercolor="#290020">
<tr>
<td width="25%" height="36" bordercolor="#290020"><span class="STYLE11">&nbsp;3/7/09 (Saturday)</span></td>
<td width="25%" bordercolor="#290020">&nbsp;</td>
<td width="25%" bordercolor="#290020">&nbsp;</td>
<td width="25%" bordercolor="#290020">&nbsp;</td>
</tr>
<tr>
<td width="25%" height="130"  valign="top"    bordercolor="#290020" class="STYLE7">
<table border="0" width="100%" id="table1" style="border-collapse: collapse" bordercolordark="#FFFFFF" bordercolorlight="#FFFFFF">
<tr>
<td width="55%" height="20"><span class="STYLE7">&nbsp;Mood &quot;today&quot;</span></td>
<td width="28%" height="20"><span class="STYLE7">-</span></td>
</tr>
<tr>
<td height="20"><div align="left" class="STYLE7">&nbsp;How Coped</div></td>
<td height="20"><div align="left" class="STYLE7">-</div></td>
</tr>
<tr>
<td height="20"><div align="left" class="STYLE7">&nbsp;Sleep Hours</div></td>
<td height="20"><div align="left" class="STYLE7">-</div></td>
</tr>
<tr>
<td height="20"><div align="left" class="STYLE7">&nbsp;Exercise</div></td>
<td height="20"><div align="left" class="STYLE7">-</div></td>
</tr>
<tr>
<td height="20"><div align="left" class="STYLE7">&nbsp;Medication Taken</div></td>
<td height="20"><div align="left" class="STYLE7">n/a &lt;none&gt;</div></td>
</tr>
<tr>
<td height="20"><div align="left" class="STYLE7">&nbsp;Sleep Quality</div></td>
<td height="20"><div align="left" class="STYLE7"> -</div></td>
</tr>
</table>
</td>
<td width="25%" valign="top" bordercolor="#290020" class="STYLE7">
<table border="0" width="100%" id="table1" style="border-collapse: collapse" bordercolordark="#FFFFFF" bordercolorlight="#FFFFFF">
<tr>
<td height="20"><div align="left"></div></td>
</tr>
</table></td>
<td width="25%" valign="top" bordercolor="#290020" class="STYLE7">
<table border="0" width="100%" id="table1" style="border-collapse: collapse" bordercolordark="#FFFFFF" bordercolorlight="#FFFFFF">
<tr>
<td height="20"><div align="left"></div></td>
</tr>
</table></td>
<td width="25%" valign="top" bordercolor="#290020" class="STYLE7">
<table border="0" width="100%" id="table1" style="border-collapse: collapse" bordercolordark="#FFFFFF" bordercolorlight="#FFFFFF">
<tr>
<td height="20"><div align="left"></div></td>
</tr>
</table></td>
</tr>
</table>
</div>
</div>
<p>&nbsp;</p>
</body>
</html>
)");
    // Compared line by line first, so that a difference names its line.
    const QStringList got = page.split('\n');
    // Splitting at LF keeps empty lines, so the index plus one is the line number within the page.
    const QStringList want = expected.split('\n');
    // Runs to the shorter of the two lists to stay in bounds. The ASSERT stops at the first
    // difference, since one extra line would make all later ones differ as well.
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
        ASSERT_EQ(got.at(i).toStdString(), want.at(i).toStdString()) << "line " << i + 1;
    // Catches what the loop cannot see, namely a page that matches so far but has more or fewer
    // lines than expected.
    EXPECT_EQ(page, expected);
}

// A comma closes an item, so text without one yields nothing. An empty entry between two items is
// dropped, as in "X,,Y,", but an extra comma at the end leaves a trailing <br/>, as in "X,Y,,".
// Item names are escaped, whereas the leading &nbsp; and the breaks are markup.
TEST(DiaryReportHtmlTest, ItemListsBecomeOneLinePerItem)
{
    const struct
    {
        const char* list;
        const char* html;
    } cases[] = {
        {"", ""},
        {"Walk", ""}, // nothing follows a comma: no item
        {"Walk,Yoga (7),", "&nbsp;Walk<br/>&nbsp;Yoga (7)"},
        {"X,,Y,", "&nbsp;X<br/>&nbsp;Y"},
        {"X,Y,,", "&nbsp;X<br/>&nbsp;Y<br/>"},
        {"A&B,<i>,", "&nbsp;A&amp;B<br/>&nbsp;&lt;i&gt;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiaryReportHtml::ItemLines(QString::fromUtf8(c.list)), QString::fromUtf8(c.html)) << c.list;
}

// CR LF counts as one line end, but LF followed by CR is two, so "\n\r" gives two breaks. Two CR
// LF pairs in a row keep the blank line between d and e.
TEST(DiaryReportHtmlTest, EveryLineEndIsOneBreak)
{
    EXPECT_EQ(DiaryReportHtml::NotesHtml("a\r\nb\rc\nd\r\n\r\ne"), "a<br>b<br>c<br>d<br><br>e");
    EXPECT_EQ(DiaryReportHtml::NotesHtml("\n\r"), "<br><br>");
}

// The day list is completely empty here, without even the unused first element, and Document must
// cope with that. The container for the days is still written, with nothing in it.
TEST(DiaryReportHtmlTest, AnEmptyRangeHasTheHeadingAndTheColumnTitlesOnly)
{
    const QString page = DiaryReportHtml::Document({}, Date(2009, 3, 1), Date(2009, 3, 10), Date(2009, 4, 1), {});
    EXPECT_TRUE(page.contains("Sunday, March 1, 2009 to Tuesday, March 10, 2009"));
    EXPECT_TRUE(page.contains("&nbsp; Symptoms</div></th>\n</tr>\n</table>\n<div id=\"days\">\n</div>\n<p>&nbsp;</p>\n"));
    // This class attribute is used for the date caption of a day block. The style sheet also names
    // STYLE11, but without the quote and bracket, so it does not match.
    EXPECT_FALSE(page.contains("STYLE11\">"));
}

using DiaryReportMakeTest = ReportTest;

// The page and the PDF of the report page are drawn from the days Make lists.
TEST_F(DiaryReportMakeTest, StoredDaysThatAreNotDaysAreLeftOutOfThePageAndThePdf)
{
    using namespace MalformedDayDiary;
    // The diary must be in place before Make is called, as Make reads its days from storage. A
    // failed write ends the test, since nothing after it would mean anything.
    ASSERT_TRUE(write(supportPath() + "/Merrowin.rsd"));
    // The captions of the good days in ascending date order. The drawn captions are compared with
    // this list as a whole, so the order matters and not just the presence.
    const QStringList captions{"2/29/24 (Thursday)", "3/1/24 (Friday)", "1/5/26 (Monday)", "11/3/26 (Tuesday)",
                               "11/30/26 (Monday)"};
    // Both ways of choosing days must give the same result: the latest days up to a count, and all
    // days within the range.
    const struct
    {
        const char* name;
        bool lastDays;
    } cases[] = {{"the latest days", true}, {"a range", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the single expected entry belongs to one report and does
        // not add up over both.
        LogWatch log;
        // The count equals the number of good days. If malformed rows used up places in it, the
        // latest-days case would lose good days and the checks below would fail.
        const DiaryReportHtml::Report report =
            DiaryReportHtml::Make(day("2024-01-01"), day("2026-12-31"), c.lastDays, qint32(goodDays().size()),
                                  day("2027-01-01"), DiaryReportTexts::Titles());
        EXPECT_EQ(log.containing("YYYY-MM-DD").size(), 1) << log.entries.join("\n").toStdString();

        // Searches for the raw notes in the page, which works only while the notes of the good
        // days contain nothing that gets escaped or turned into breaks, and while none is part of
        // another.
        for (const Day& d : goodDays())
            EXPECT_EQ(report.html.count(d.notes()), 1) << d.text.toStdString();
        for (const QString& caption : captions)
            EXPECT_EQ(report.html.count(caption), 1) << caption.toStdString();
        EXPECT_FALSE(report.html.contains(BadNotes));
        // An item with a value is listed as its caption followed by the value in brackets, so
        // these two lines look for either item with the value 9.
        EXPECT_FALSE(report.html.contains(WalkCaption + " (9)"));
        EXPECT_FALSE(report.html.contains(AcheCaption + " (9)"));

        RecordingGraphics g(562, 742);
        ReportPrintDiary::Input input;
        // The drawing uses the very list the page was made from, so both outputs are checked
        // against one reading of the diary.
        input.days = report.days;
        // The range given to the drawing is the first and the last good day, 2/29/24 and 11/30/26,
        // and not the wider range given to Make.
        input.rangeStart = day("2024-02-29");
        input.rangeEnd = day("2026-11-30");
        input.font = "Arial";
        ReportPrintDiary::Draw(g, input, ReportPrintDiary::Target::Pdf());
        // Picks out day captions by their form: "3/1/24 (Friday)" matches, a date without a
        // bracket after it does not. Being static, the expression is built once for both cases.
        static const QRegularExpression captionForm("^\\d+/\\d+/\\d+ \\(");
        QStringList drawnCaptions;
        QString drawn;
        for (const DrawnText& t : drawnTexts(g)) {
            if (captionForm.match(t.text).hasMatch())
                drawnCaptions << t.text;
            // The line end after each text keeps a search from matching across two texts that were
            // drawn one after the other.
            drawn += t.text + '\n';
        }
        // Comparing the lists shows a missing, a repeated and a misplaced day alike, and also a
        // caption drawn for a malformed row.
        EXPECT_EQ(drawnCaptions, captions);
        for (const Day& d : goodDays())
            EXPECT_EQ(drawn.count(d.notes()), 1) << d.text.toStdString();
        EXPECT_FALSE(drawn.contains("bad row"));
    }
}

// The days of a report are read together; what they hold, and the page made of them, is what
// reading them one by one gives, on a diary with bad rows, items of a day without its row and
// items whose definition is gone.
TEST_F(DiaryReportMakeTest, DaysReadTogetherAreTheDaysReadOneByOne)
{
    using namespace MalformedDayDiary;
    const QString file = supportPath() + "/Merrowin.rsd";
    // Writes the diary first; the rows added below go on top of it.
    ASSERT_TRUE(write(file));
    {
        // This connection lives only in the inner block. The rows are committed and the connection
        // is gone before the first day is loaded, so both ways of loading see the same finished
        // file.
        SqlDatabase conn(file);
        ASSERT_TRUE(conn.Connect());
        // The placeholders are the day, the item and its value; IsCheck is 1 for every added row.
        const QString item = "INSERT INTO RecordItem (NoteDate, ItemID, ItemValue, IsCheck) VALUES (?, ?, ?, 1)";
        const QString firstDay = goodDays().first().text;
        // Gives the first good day an Ache item with the value 4, which the check for " (4)"
        // further down looks for.
        ASSERT_TRUE(conn.SQLExecute(item, {firstDay, AcheId, 4}));
        ASSERT_TRUE(conn.SQLExecute(item, {firstDay, 4711, 3})); // its definition is gone
        ASSERT_TRUE(conn.SQLExecute(item, {firstDay, WalkId, 0}));
        ASSERT_TRUE(conn.SQLExecute(item, {"2025-06-15", WalkId, 5})); // no row for the day
        ASSERT_TRUE(conn.Commit());
    }
    // The result has the same layout as the day lists: element 0 is unused and the days start at
    // index 1.
    const MerDate::DateList list = MerDate::reDateArrForDateA(day("2024-01-01"), day("2026-12-31"));
    // More than two elements means at least two real days; with fewer, reading together would not
    // differ from reading singly.
    ASSERT_GT(list.size(), 2);
    // Has the same size as the list, so an index means the same day in both. Element 0 stays as
    // constructed, because the loop begins at 1.
    QList<MerDate> oneByOne(list.size());
    for (qsizetype i = 1; i < list.size(); ++i)
        oneByOne[i].LoadDateForDay(list.at(i));
    const QList<MerDate> together = MerDate::LoadDays(list);
    // Must stop the test on a difference, because the loop below uses the indexes of one list on
    // the other.
    ASSERT_EQ(together.size(), oneByOne.size());
    // Starts at 0 on purpose: LoadDays must also return the unused first element in its default
    // state.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const MerDate& a = oneByOne.at(i);
        const MerDate& b = together.at(i);
        SCOPED_TRACE(a.DateT.SQLDate().toStdString());
        EXPECT_EQ(b.DateT.SQLDate(), a.DateT.SQLDate());
        EXPECT_EQ(b.IsRec, a.IsRec);
        // Puts the six numbers into one list so that a failure prints them side by side. They are
        // compared exactly, which is right here because both sides come from the same stored
        // values.
        EXPECT_EQ(QList<double>({double(b.intFelt), double(b.IntThingsWent), double(b.IntSleepQuality), b.IntSleepHours,
                                 double(b.IntExercise), double(b.intmedications)}),
                  QList<double>({double(a.intFelt), double(a.IntThingsWent), double(a.IntSleepQuality), a.IntSleepHours,
                                 double(a.IntExercise), double(a.intmedications)}));
        EXPECT_EQ(QStringList({b.TxtNotes, b.TxtStraTegies, b.TxtTriggers, b.TxtSymptoms}),
                  QStringList({a.TxtNotes, a.TxtStraTegies, a.TxtTriggers, a.TxtSymptoms}));
    }
    // The day is looked up by its date, so the test does not depend on the place it has in the
    // list.
    const auto firstDay = std::find_if(together.cbegin(), together.cend(),
                                       [](const MerDate& m) { return m.DateT.SQLDate() == goodDays().first().text; });
    // Guards the dereferences that follow; without the day there would be nothing to point to.
    ASSERT_NE(firstDay, together.cend());
    EXPECT_EQ(firstDay->TxtNotes, goodDays().first().notes());
    // Joins two of the item lists, so the check holds whichever of them Ache is sorted into.
    EXPECT_TRUE((firstDay->TxtStraTegies + firstDay->TxtSymptoms).contains(AcheCaption + " (4)"));

    const DiaryReportTexts::Titles titles;
    // The page of the singly loaded days serves as the reference for the page of the days loaded
    // together.
    const QString byDay =
        DiaryReportHtml::Document(oneByOne, day("2024-01-01"), day("2026-12-31"), day("2027-01-01"), titles);
    // With lastDays false the count of 0 must not empty the report: the range alone decides, and
    // the first day's notes are expected in it below.
    const DiaryReportHtml::Report report =
        DiaryReportHtml::Make(day("2024-01-01"), day("2026-12-31"), false, 0, day("2027-01-01"), titles);
    EXPECT_EQ(DiaryReportHtml::Document(together, day("2024-01-01"), day("2026-12-31"), day("2027-01-01"), titles),
              byDay);
    EXPECT_TRUE(report.html.contains(goodDays().first().notes()));
}

} // namespace
