#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "platform/RecordingGraphics.h"
#include "report/ReportTextFit.h"

using namespace ReportTextFit;

namespace {

// Fixed metrics at size 10: every character 5 wide, every line 11 high.
struct FixedSurface : RecordingGraphics
{
    FixedSurface() { TextSize = 10; }
};

} // namespace

TEST(ReportTextFit, GetStrAdjMovesTheBoundaryToWholeTokens)
{
    struct Case
    {
        const char* head;
        const char* tail;
        int limit; // at wrap width 50: ten characters a line, 11 a line
        const char* headAfter;
        const char* tailAfter;
    };
    const Case cases[] = {
        {"", "abc", 22, "", "abc"},                                                 // an empty head changes nothing
        {"abc", "", 22, "abc", ""},                                                 // nor an empty tail
        {"ab c", "de fg", 22, "ab cde fg", ""},                                     // a tail that fits goes whole
        {"one tw", "o three four five six", 22, "one two three four", " five six"}, // the cut word goes back
        {"one ", "two", 22, "one two", ""},                   // a head ending with a blank keeps it
        {"abcdefghijkl", "mnop", 11, "abcdefghijkl", "mnop"}, // no blank: the caller's cut stays
        {"aaaa bbbb ", "\rcc", 11, "aaaa bbbb ", "cc"},       // a line end at the cut is dropped
        {"aaaa bbbb ", "\r\rcc", 11, "aaaa bbbb ", "\rcc"},   // only one of them
        {"aaaa bbbb", "  cc", 11, "aaaa bbbb ", " cc"},       // a blank that does not fit starts the tail
    };
    for (const Case& c : cases) {
        FixedSurface g;
        QString head = QString::fromLatin1(c.head);
        QString tail = QString::fromLatin1(c.tail);
        getStrAdj(head, tail, g, 50, c.limit);
        EXPECT_EQ(head, QString::fromLatin1(c.headAfter)) << c.head << "|" << c.tail;
        EXPECT_EQ(tail, QString::fromLatin1(c.tailAfter)) << c.head << "|" << c.tail;
    }
}

TEST(ReportTextFit, MegStrAndReplaceStr)
{
    const QStringList four = {"X", "Y", "", "Z"};
    EXPECT_EQ(MegStr(four, 1, 3, " "), "Y  Z");
    EXPECT_EQ(MegStr(four, 1, 99, " "), "Y  Z");
    EXPECT_EQ(MegStr({"one"}, 1, 0, " "), "");
    EXPECT_EQ(MegStr({}, 0, 0, " "), "");
    EXPECT_EQ(MegStr(four, 5, 6, " "), "");

    const QString p = "&nbsp;";
    EXPECT_EQ(replaceStr("X,Y (3),Z,", ",", p), "&nbsp;X<br/>&nbsp;Y (3)<br/>&nbsp;Z");
    EXPECT_EQ(replaceStr("", ",", p), "");
    EXPECT_EQ(replaceStr("X", ",", p), "");
    EXPECT_EQ(replaceStr("X,Y", ",", p), "&nbsp;X");
    EXPECT_EQ(replaceStr("X,,Y,", ",", p), "&nbsp;X<br/>&nbsp;Y");
    EXPECT_EQ(replaceStr("X,Y,,", ",", p), "&nbsp;X<br/>&nbsp;Y<br/>");
}

TEST(ReportTextFit, StringForGraphicsWidthKeepsWholeWords)
{
    struct Case
    {
        const char* text;
        int width; // five points a character
        const char* result;
    };
    const Case cases[] = {
        {"", 50, ""},
        {"fits  ", 30, "fits  "},
        {"Stay Well Strategies", 70, "Stay Well "}, // "Stay Well St" is cut back
        {"Stay Well Strategies", 45, "Stay Well"},  // the cut falls on the blank
        {"Triggers", 35, ""},                       // one word too wide
        {"Triggers", 0, ""},
        {"a  b  cdef", 40, "a  b  "},
    };
    for (const Case& c : cases) {
        FixedSurface g;
        EXPECT_EQ(StringForGraphicsWidth(g, QString::fromLatin1(c.text), c.width), QString::fromLatin1(c.result))
            << c.text << " at " << c.width;
    }
}

TEST(ReportTextFit, PlanSplitLosesNothingAndFitsTheRoom)
{
    const QString text = QString("word ").repeated(200) + "end";
    for (int room : {11, 55, 300, 2000}) {
        FixedSurface g;
        QString part = text;
        QString rest;
        int calls = 0;
        ReportPlanStr(g, 50, room, part, rest, calls);
        EXPECT_EQ(part + rest, text);
        EXPECT_LE(g.StringHeight(part, 50), room);
        EXPECT_LE(calls, 21);
        getStrAdj(part, rest, g, 50, room);
        EXPECT_LE(g.StringHeight(part, 50), room);
    }
    // Less room than one line of text: everything goes on.
    FixedSurface g;
    QString part = "abc";
    QString rest = "def";
    int calls = 0;
    ReportPlanStr(g, 50, 9, part, rest, calls);
    EXPECT_EQ(part, "");
    EXPECT_EQ(rest, "abcdef");
}
