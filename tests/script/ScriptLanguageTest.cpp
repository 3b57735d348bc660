// The script language as tables of sources and what they print, or the error they end with.
#include "ScriptTestContext.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using namespace Scripting;

// Runs small scripts through RunScript and compares how they end, and what they print or which
// fault they report, with the rows of tables. Rows of one kind feed the Prints fixture and must
// end as Done; rows of the other feed Fails and must stop with a given line and number. A row
// keeps its script as a list of lines that the test joins with line feeds, so a place in that list
// is also the line number of a fault, counted from 0. Separate tests cover line ends, the step
// budget, call depth and sources damaged at random. The tests share only the constant kClass, so
// they can run in any order.
struct Printed
{
    // Serves failure output only, through PrintTo; the suites give no name generator, so the tests
    // themselves are numbered by their place in the table.
    const char* name;
    // Held without line ends, because the test puts a line feed between the entries.
    QStringList source;
    // The output of all Print calls with a bar between them, so three prints of 0, 3 and x are
    // expected as "0|3|x".
    QString printed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing row would be shown as raw bytes instead of its name.
void PrintTo(const Printed& c, std::ostream* os)
{
    *os << c.name;
}

// Carries no state of its own; it exists so that the Statements and Functions tables can both
// attach to the one test body below.
class Prints : public testing::TestWithParam<Printed>
{
};

// Both checks are EXPECT, so a script that stops early still shows how far its output got, next to
// the message and line of the fault.
TEST_P(Prints, WhatTheScriptPrints)
{
    const Printed& c = GetParam();
    const ScriptResult r = RunScript(c.source.join('\n'));
    EXPECT_EQ(r.ending, Script::Ending::Done) << r.message.toStdString() << " at line " << r.line;
    EXPECT_EQ(r.printed, c.printed);
}

const QStringList kClass = {
    "Class Counter",
    "  Dim Count As Integer",
    "  Dim Name As String",
    "  Sub Constructor(start As Integer)",
    "    Count = start",
    "  End Sub",
    "  Sub Total(Assigns TheValue As Integer)",
    "    Count = TheValue * 10",
    "  End Sub",
    "  Function Total() As Integer",
    "    Return Count + 1",
    "  End Function",
    "  Sub Bump()",
    "    Self.Count = Me.Count + 1",
    "  End Sub",
    "  Function Twin() As Counter",
    "    Dim c As New Counter(Count)",
    "    Return c",
    "  End Function",
    "End Class",
};

INSTANTIATE_TEST_SUITE_P(
    Statements, Prints,
    testing::Values(
        Printed{"DimWithAndWithoutValue",
                {"Dim a As Integer", "Dim b As Integer = 3", "Dim c = \"x\"", "Print(a)", "Print(b)", "Print(c)"},
                "0|3|x"},
        Printed{"DimOfSeveralNames", {"Dim a, b As Integer", "a = 2", "b = a * 2", "Print(a & b)"}, "24"},
        Printed{"ConstFolded",
                {"Const Greeting = \"hi\" & Chr(33)", "Const Row = -5", "Print(Greeting)", "Print(Row)"},
                "hi!|-5"},
        Printed{"IfElseIfElse",
                {"For i = 1 To 3", "  If i = 1 Then", "    Print(\"one\")", "  ElseIf i = 2 Then", "    Print(\"two\")",
                 "  Else", "    Print(\"many\")", "  End If", "Next i"},
                "one|two|many"},
        Printed{"IfOnOneLine",
                {"If 1 < 2 Then Print(\"yes\") Else Print(\"no\")", "If 1 > 2 Then Print \"yes\" Else Print \"no\""},
                "yes|no"},
        Printed{"ForWithStep",
                {"For i = 10 To 1 Step -4", "Print(i)", "Next", "For x = 0.5 To 1.5 Step 0.5", "Print(x)", "Next"},
                "10|6|2|0.5|1|1.5"},
        Printed{"ForThatNeverRuns",
                {"Dim n As Integer = 7", "For n = 3 To 1", "Print(\"never\")", "Next", "Print(n)"},
                "3"},
        Printed{"WhileWend", {"Dim i As Integer", "While i < 3", "i = i + 1", "Wend", "Print(i)"}, "3"},
        Printed{"SelectCase",
                {"For n = 1 To 6", "  Select Case n", "  Case 1, 2", "    Print(\"low\")", "  Case 3 To 4",
                 "    Print(\"mid\")", "  Case Is >= 6", "    Print(\"top\")", "  Case Else", "    Print(\"else\")",
                 "  End Select", "Next"},
                "low|low|mid|mid|else|top"},
        Printed{
            "SelectCaseOnText", {"Select Case \"Apple\"", "Case \"APPLE\"", "Print(\"found\")", "End Select"}, "found"},
        Printed{"ExitForWhileSubFunction",
                {"Function F() As Integer", "  For i = 1 To 10", "    If i = 3 Then Exit For", "  Next", "  While True",
                 "    Exit While", "  Wend", "  Exit Function", "End Function", "Sub S()", "  Print(\"in\")",
                 "  Exit Sub", "  Print(\"never\")", "End Sub", "S", "Print(F())"},
                "in|0"},
        Printed{"ReturnEndsTheScript", {"Print(1)", "Return", "Print(2)"}, "1"},
        Printed{"SubsAndFunctionsBeforeTheirDefinition",
                {"Print(Fact(10))", "Hello \"you\"", "Function Fact(n As Integer) As Integer",
                 "  If n <= 1 Then Return 1", "  Return n * Fact(n - 1)", "End Function", "Sub Hello(who As String)",
                 "  Print(\"hello \" & who)", "End Sub"},
                "3628800|hello you"},
        Printed{"GlobalsSeenInMethods",
                {"Dim total As Integer = 5", "Sub Add(n As Integer)", "total = total + n", "End Sub", "Add 2", "Add(3)",
                 "Print(total)"},
                "10"},
        Printed{"ClassPropertiesConstructorSetterGetter",
                kClass + QStringList{"Dim c As New Counter(4)", "Print(c.Count)", "c.Total = 2", "Print(c.Count)",
                                     "Print(c.Total)", "c.Bump", "c.Bump()", "Print(c.Count)", "Dim d As Counter = c",
                                     "d.Name = \"shared\"", "Print(c.Name)", "Dim t = c.Twin()", "Print(t.Count)",
                                     "Print(t.Name = \"\")"},
                "4|20|21|22|shared|22|True"},
        Printed{"ObjectsAndNil",
                kClass + QStringList{"Dim c As Counter", "Print(c = Nil)", "c = New Counter(1)", "Print(c <> Nothing)"},
                "True|True"},
        Printed{"Arithmetic",
                {"Print(1 + 2 * 3)", "Print((1 + 2) * 3)", "Print(7 \\ 2)", "Print(7 Mod 3)", "Print(7 / 2)",
                 "Print(2 ^ 10)", "Print(-2 ^ 2)", "Print(2 ^ -1)", "Print(-7 \\ 2)", "Print(0.1 + 0.2)"},
                "7|9|3|1|3.5|1024|-4|0.5|-3|0.3"},
        Printed{"NumbersBeyond32Bits",
                {"Dim big As Integer = 3482323423", "Print(big * 2)", "Dim d As Double = 3482323423", "Print(d)",
                 "Print(&HFF)"},
                "6964646846|3482323423|255"},
        Printed{"DoubleToIntegerDropsTheFraction",
                {"Dim i As Integer = 2.9", "Dim j As Integer = -2.9", "Print(i & \" \" & j)"},
                "2 -2"},
        Printed{"TextAndConcatenation",
                {"Print(\"a\"\"b\")", "Print(\"x\" + \"y\" & 1 & True)", "Print(\"\" & 2.5)", "Print(Len(\"héllo\"))"},
                "a\"b|xy1True|2.5|5"},
        Printed{"ComparisonsIgnoreLetterCaseOfTexts",
                {"Print(\"abc\" = \"ABC\")", "Print(\"a\" <> \"\")", "Print(\"a\" < \"B\")", "Print(2 < 3)",
                 "Print(2.5 >= 3)", "Print(True = False)"},
                "True|True|True|True|False|False"},
        Printed{"LogicalAndBitwise",
                {"Print(True And Not False)", "Print(False Or True)", "Print(True Xor True)", "Print(5 And 3)",
                 "Print(5 Or 2)", "Print(Not 0)"},
                "True|True|False|1|7|-1"},
        Printed{"AndStopsEarly",
                kClass +
                    QStringList{"Dim c As Counter", "If c <> Nil And c.Count > 0 Then Print(\"x\")", "Print(\"safe\")"},
                "safe"},
        Printed{"Variants",
                {"Dim v", "v = 5", "v = v & \"a\"", "Print(v)", "Dim w", "w = \" 3 \"", "Dim n As Integer = w",
                 "Print(n + 1)"},
                "5a|4"},
        Printed{"KeywordsAndNamesIgnoreCase",
                {"DIM Total AS INTEGER = 1", "total = TOTAL + 1", "if total = 2 then", "print(\"two\")", "end if"},
                "two"},
        Printed{"Comments",
                {"' a comment", "Print(1) ' after", "// another", "REM and another", "Print(2) // after"},
                "1|2"},
        Printed{"ContextOperations",
                {"Print(_Secret())", "Print(Sum(1, 2))", "Print(Sum(1, 2, 3))", "Print(Twice(1.25))",
                 "Print(Utf8(\"é\"))", "print \"no parentheses\""},
                "hidden|3|6|2.5|2|no parentheses"}));

// Positions count from 1 and 0 means not found, so the three InStr calls give 3, 3 and 0. Lengths
// out of range are clamped: Left("ab", 9) is "ab", Left("ab", -1) is empty and Mid("ab", 0, 1) is
// "a", together "aba". Val reads as far as the text is a number, so 12, 31 and 0 add up to 43. Int
// rounds down, making -3.5 into -4, unlike an assignment to an Integer, which drops the fraction.
INSTANTIATE_TEST_SUITE_P(
    Functions, Prints,
    testing::Values(
        Printed{"Text",
                {"Print(Left(\"abcdef\", 2) & Right(\"abcdef\", 2) & Mid(\"abcdef\", 3, 2) & Mid(\"abcdef\", 5))",
                 "Print(InStr(\"Hello\", \"L\") & InStr(3, \"Hello\", \"l\") & InStr(\"Hello\", \"z\"))",
                 "Print(\"[\" & Trim(\"  x  \") & \"][\" & LTrim(\" x \") & \"][\" & RTrim(\" x \") & \"]\")",
                 "Print(UCase(\"aé\") & LCase(\"AÉ\"))", "Print(Replace(\"a-B-b\", \"b\", \"c\"))",
                 "Print(NthField(\"1|2|3\", \"|\", 2) & CountFields(\"1|2|3\", \"|\") & NthField(\"1|2\", \"|\", 5))",
                 "Print(Chr(65) & Asc(\"a\"))", "Print(Left(\"ab\", 9) & Left(\"ab\", -1) & Mid(\"ab\", 0, 1))"},
                "abefcdef|330|[x][x ][ x]|AÉaé|a-c-c|23|A97|aba"},
        Printed{"Numbers",
                {"Print(Val(\"12 kg\") + Val(\"&H1F\") + Val(\"x\"))", "Print(Val(\" -1.5e2\"))",
                 "Print(Str(2.5) & CStr(3))", "Print(Abs(-3) & \" \" & Abs(-2.5))",
                 "Print(Int(-3.5) & \" \" & Int(3.9))", "Print(Round(2.567, 2) & \" \" & Round(2.5))",
                 "Print(Sqr(16))"},
                "43|-150|2.53|3 2.5|-4 3|2.57 3|4"},
        Printed{"Format",
                {"Print(Format(1234.5, \"#,##0.00\"))", "Print(Format(0.256, \"0.0%\"))", "Print(Format(-3, \"000\"))",
                 "Print(Format(2.5, \"\"))", "Print(Format(7, \"$0.00 each\"))", "Print(Format(0.5, \"#.##\"))"},
                "1,234.50|25.6%|-003|2.5|$7.00 each|.5"}));

// A source of several lines whose line ends are carriage returns, line feeds or both.
TEST(ScriptLines, EachLineEndCountsOnce)
{
    const ScriptResult r = RunScript("Print(1)\r\nPrint(2)\rPrint(3)\n\r\n\rPrint(zz)");
    EXPECT_EQ(r.ending, Script::Ending::CompileFailed);
    EXPECT_EQ(r.line, 5);
    EXPECT_EQ(r.number, UndeclaredName);
}

// A row for a script that has to stop with a fault; the kind of ending is not stored, since the
// test derives it from the number.
struct Failing
{
    const char* name;
    QStringList source;
    // Counted from 0, so it equals the index of the faulty entry in source.
    int line;
    // Below 100 for a fault found while compiling, 100 or more for one met while running.
    int number;
};

// Needed beside the overload for Printed, since the two row types are unrelated and GoogleTest
// picks by type.
void PrintTo(const Failing& c, std::ostream* os)
{
    *os << c.name;
}

// Kept apart from Prints because a fixture has one parameter type, and these rows are of type
// Failing.
class Fails : public testing::TestWithParam<Failing>
{
};

TEST_P(Fails, WithItsLineAndNumber)
{
    const Failing& c = GetParam();
    // The second argument limits the steps to 100000, so that the rows with endless loops stop
    // soon instead of using up the larger default.
    const ScriptResult r = RunScript(c.source.join('\n'), 100000);
    // The number decides which ending is expected: DivisionByZero has to come with RuntimeFailed,
    // SyntaxError with CompileFailed. A new error number on the wrong side of 100 would fail here.
    EXPECT_EQ(r.ending, c.number < 100 ? Script::Ending::CompileFailed : Script::Ending::RuntimeFailed)
        << r.message.toStdString();
    EXPECT_EQ(r.line, c.line) << r.message.toStdString();
    EXPECT_EQ(r.number, c.number) << r.message.toStdString();
    // Rows such as Syntax and UnterminatedText have a valid Print(1) ahead of the broken line, so
    // empty output shows that the whole source is compiled before its first statement runs.
    if (c.number < 100) {
        EXPECT_TRUE(r.printed.isEmpty()) << "a script that does not compile never runs";
    }
}

INSTANTIATE_TEST_SUITE_P(
    CompileErrors, Fails,
    testing::Values(
        Failing{"Syntax", {"Print(1)", "Print(1", "Print(2)"}, 1, SyntaxError},
        Failing{"CallWithoutParenthesesOfAValue", {"Dim x As Integer", "x"}, 1, SyntaxError},
        Failing{"Undeclared", {"Dim total As Integer", "Print(totl)"}, 1, UndeclaredName},
        Failing{"UsedBeforeItsDim", {"Print(later)", "Dim later As Integer"}, 0, UndeclaredName},
        Failing{"TextWhereANumberIsWanted", {"Dim i As Integer = \"12\""}, 0, TypeMismatch},
        Failing{"TextPlusNumber", {"Print(\"a\" + 1)"}, 0, TypeMismatch},
        Failing{"ConditionOfText", {"If \"yes\" Then", "End If"}, 0, TypeMismatch},
        Failing{"WrongNumberOfArguments", {"Print(Left(\"a\"))"}, 0, WrongArgumentCount},
        Failing{"WrongNumberForTheContext", {"Print(Sum(1))"}, 0, WrongArgumentCount},
        Failing{"Duplicate", {"Dim x", "Dim X"}, 1, DuplicateName},
        Failing{"DuplicateMethod", {"Sub A()", "End Sub", "Sub a()", "End Sub"}, 2, DuplicateName},
        Failing{"UnterminatedText", {"Print(1)", "Print(\"abc)"}, 1, UnterminatedString},
        Failing{"InvalidCharacter", {"Print(1 # 2)"}, 0, InvalidCharacter},
        Failing{"IfWithoutEndIf", {"Print(1)", "If True Then", "Print(2)"}, 1, BlockNotClosed},
        Failing{"ForWithoutNext", {"Sub S()", "  For i = 1 To 2", "End Sub"}, 1, BlockNotClosed},
        Failing{"EndWithoutStart", {"Print(1)", "End If"}, 1, BlockEndWithoutStart},
        Failing{"NextWithoutFor", {"Next"}, 0, BlockEndWithoutStart},
        Failing{"ConstAssigned", {"Const c = 1", "c = 2"}, 1, NotAssignable},
        Failing{
            "GetterOnlyAssigned", {"Function F() As Integer", "Return 1", "End Function", "F = 2"}, 3, NotAssignable},
        Failing{"ReturnWithValueOutsideAFunction", {"Return 5"}, 0, ReturnMisplaced},
        Failing{
            "FunctionReturnWithoutValue", {"Function F() As Integer", "  Return", "End Function"}, 1, ReturnMisplaced},
        Failing{"ExitOutsideItsBlock", {"Exit For"}, 0, ExitMisplaced},
        Failing{"UnknownType", {"Dim x As Foo"}, 0, UnknownType},
        Failing{"NoSuchMember", kClass + QStringList{"Dim c As New Counter(1)", "Print(c.Nope)"}, 21, NoSuchMember},
        Failing{"HexOutOfRange", {"Print(&H10000000000000000)"}, 0, NumberOutOfRange},
        Failing{"SubInsideABlock", {"If True Then", "Sub X()", "End Sub", "End If"}, 1, DeclarationMisplaced},
        Failing{"ConstOfAVariable", {"Dim x As Integer = 1", "Const c = x"}, 1, ConstantExpected},
        Failing{"TooDeep", {"Print(" + QString(300, '(') + "1" + QString(300, ')') + ")"}, 0, TooDeeplyNested},
        Failing{"TooLongAChain", {"Print(1" + QString(" + 1").repeated(300) + ")"}, 0, TooDeeplyNested},
        Failing{"SubAsValue", {"Sub S()", "End Sub", "Dim x = S()"}, 2, NoValue},
        // The fault reported is the first in the source, whatever order the checker meets them in.
        Failing{"FirstInTheSource",
                {"Dim a As Integer", "Sub S()", "  Print(inSub)", "End Sub", "Print(inMain)"},
                2,
                UndeclaredName}));

INSTANTIATE_TEST_SUITE_P(
    RuntimeErrors, Fails,
    testing::Values(
        Failing{"DivisionByZero", {"Dim z As Integer", "Print(1 \\ z)"}, 1, DivisionByZero},
        Failing{"Overflow", {"Dim i As Integer = 9223372036854775807", "i = i + 1"}, 1, Overflow},
        Failing{"DoubleTooLargeForInteger", {"Dim d As Double = 1e30", "Dim i As Integer = d"}, 1, Overflow},
        Failing{"NilObject", kClass + QStringList{"Dim c As Counter", "Print(c.Count)"}, 21, NilObject},
        Failing{"TextThatIsNoNumber", {"Dim v", "v = \"abc\"", "Dim n As Integer = v"}, 2, RuntimeTypeMismatch},
        Failing{"RunawayLoop", {"Dim i As Integer", "While True", "  i = i + 1", "Wend"}, 2, StepBudgetUsedUp},
        Failing{"EmptyRunawayLoop", {"While True", "Wend"}, 0, StepBudgetUsedUp},
        Failing{"StepZero", {"For i = 1 To 2 Step 0", "Next"}, 0, StepBudgetUsedUp},
        Failing{"DeepRecursion",
                {"Function F(n As Integer) As Integer", "  Return F(n + 1)", "End Function", "Print(F(0))"},
                1,
                CallsTooDeep},
        Failing{"InvalidArgument", {"Print(Chr(-1))"}, 0, InvalidArgument}));

// The default budget ends a runaway loop too (counted in steps, not time).
TEST(ScriptLimits, TheDefaultBudgetEndsARunawayLoop)
{
    // No second argument, so this depends on the default of RunScript, unlike the rows above,
    // which pass their own limit.
    const ScriptResult r = RunScript("Dim i As Integer\nWhile True\ni = i + 1\nWend");
    EXPECT_EQ(r.number, StepBudgetUsedUp);
    // Every pass links the new object to the previous one and then keeps the new one in a, so all
    // objects stay reachable and memory grows with the number of passes.
    const ScriptResult objects = RunScript("Class C\nDim Other As C\nEnd Class\nDim a As New C\nWhile True\n"
                                           "Dim b As New C\nb.Other = a\na = b\nWend");
    // Either limit may be reached first, the steps or the memory, so both endings are accepted.
    EXPECT_TRUE(objects.number == StepBudgetUsedUp || objects.number == OutOfMemory) << objects.number;
}

TEST(ScriptLimits, RecursionJustWithinTheLimitRuns)
{
    // F(n) calls itself down to 0, which takes n + 1 nested calls, so an argument of MaxCallDepth
    // - 1 makes exactly MaxCallDepth calls of F. The text variable gives each call that goes
    // deeper something to hold besides its number.
    const ScriptResult r = RunScript(QStringList{"Function F(n As Integer) As Integer", "  If n = 0 Then Return 0",
                                                 "  Dim a As String = \"x\" & n", "  Return 1 + F(n - 1)",
                                                 "End Function", QStringLiteral("Print(F(%1))").arg(MaxCallDepth - 1)}
                                         .join('\n'));
    EXPECT_EQ(r.ending, Script::Ending::Done) << r.message.toStdString();
    // Each level above the last adds 1 to the 0 returned at the bottom, so the result equals the
    // argument and shows that no level was lost.
    EXPECT_EQ(r.printed, QString::number(MaxCallDepth - 1));
}

// Sources broken at random (lines dropped, doubled or swapped, words and characters put in, text
// cut) end in one of the ways a script ends, never in a crash or a hang, and a fault names a line
// of the source.
TEST(ScriptLimits, BrokenSourcesEndAsScriptsEnd)
{
    // A valid program of 43 lines that mixes classes, recursion, loops and text functions, so that
    // damage can hit many kinds of statement. Undamaged it ends quickly: Fib(6) is 8 and sets
    // Count to 80, s starts as five characters, has 8 after two passes of the For loop and 19
    // after the third, and the While loop adds 21 letters to reach 40.
    const QStringList base = kClass + QStringList{"Function Fib(n As Integer) As Integer",
                                                  "  If n < 2 Then Return n",
                                                  "  Return Fib(n - 1) + Fib(n - 2)",
                                                  "End Function",
                                                  "Dim c As New Counter(2)",
                                                  "c.Total = Fib(6)",
                                                  "Dim s As String = \"a\"\"b\" & c.Count",
                                                  "For i = 1 To 3",
                                                  "  Select Case i",
                                                  "  Case 1, 2",
                                                  "    s = s + Left(\"xyz\", i)",
                                                  "  Case Else",
                                                  "    s = s & Mid(s, 2) & Format(i / 3, \"0.00\")",
                                                  "  End Select",
                                                  "Next",
                                                  "While Len(s) < 40",
                                                  "  s = s & NthField(\"p|q\", \"|\", 2)",
                                                  "Wend",
                                                  "If s <> \"\" And Not (c = Nil) Or False Then",
                                                  "  Print(UCase(s))",
                                                  "ElseIf InStr(s, \"q\") > 0 Then",
                                                  "  Print(Str(Val(s) Mod 7))",
                                                  "End If"};
    // Chosen to upset the structure when dropped into a line: block words without their partner, a
    // lone quote that opens a text, an apostrophe that turns the rest into a comment, a hex prefix
    // without digits and a whole number too large for 64 bits.
    const QStringList words = {"If",       "Then",
                               "End",      "Else",
                               "For",      "Next",
                               "While",    "Wend",
                               "Select",   "Case",
                               "Class",    "Sub",
                               "Function", "Return",
                               "Dim",      "As",
                               "New",      "Nil",
                               "(",        ")",
                               "\"",       ",",
                               ".",        "=",
                               "<>",       "&",
                               "+",        "*",
                               "\\",       "^",
                               "-",        "Mod",
                               "Exit",     "Const",
                               "Assigns",  "Me",
                               "Self",     "9999999999999999999999",
                               "1e308",    "&H",
                               "'",        "_"};
    // The fixed seed gives a build the same 1500 sources on every run, so a failure can be
    // repeated. One more or one fewer draw anywhere in the loop changes all the sources after it.
    QRandomGenerator random(20261217);
    for (int round = 0; round < 1500; ++round) {
        QStringList lines = base;
        // One to three changes, few enough that much of the program stays intact and some damage
        // gets past the parser.
        const int changes = 1 + random.bounded(3);
        for (int k = 0; k < changes; ++k) {
            // Drawn from the present size, since an earlier change of the same round may have
            // added or removed a line.
            const int at = random.bounded(int(lines.size()));
            switch (random.bounded(6)) {
            case 0:
                lines.removeAt(at);
                break;
            case 1:
                // The copy may land far from its origin, which yields duplicate declarations or a
                // second End Class in the middle of a method.
                lines.insert(at, lines.at(random.bounded(int(lines.size()))));
                break;
            case 2:
                // Both places may be the same, and then this change leaves the source as it was.
                lines.swapItemsAt(at, random.bounded(int(lines.size())));
                break;
            case 3: {
                QString& line = lines[at];
                // The + 1 allows the end of the line as a place and keeps the bound above zero for
                // an empty line. The spaces make the word a token of its own, though it may also
                // split another: "Wend" can become "We If nd".
                line.insert(random.bounded(int(line.size()) + 1),
                            QLatin1Char(' ') + words.at(random.bounded(int(words.size()))) + QLatin1Char(' '));
                break;
            }
            case 4: {
                QString& line = lines[at];
                // Draws from 1 to 0x2FFF, so there is no null character and no half of a surrogate
                // pair. Line feeds and carriage returns are in the range, so one list entry may
                // become two lines of source.
                line.insert(random.bounded(int(line.size()) + 1), QChar(char16_t(random.bounded(1, 0x3000))));
                break;
            }
            default: {
                QString& line = lines[at];
                // A length of 0 empties the line and the full length leaves it alone; a cut inside
                // quotes leaves a text without its end.
                line.truncate(random.bounded(int(line.size()) + 1));
                break;
            }
            }
            // The draw of the next place needs a bound above zero, so an emptied list gets one
            // blank line back.
            if (lines.isEmpty())
                lines << QString();
        }
        const QString source = lines.join('\n');
        // The small budget ends loops that the damage has made endless. Without the line that
        // lengthens s, for example, the While loop would wait at 19 characters for 40.
        const ScriptResult r = RunScript(source, 20000);
        // An ASSERT, so the first bad source stops the test and is printed whole. Endings such as
        // None, Dropped or Abandoned do not count as a proper end here.
        ASSERT_TRUE(r.ending == Script::Ending::Done || r.ending == Script::Ending::CompileFailed ||
                    r.ending == Script::Ending::RuntimeFailed)
            << source.toStdString();
        if (r.ending != Script::Ending::Done) {
            EXPECT_GE(r.line, 0) << source.toStdString();
            // The first + 1 counts the last line, which has no line feed after it. The second
            // leaves room for one more, because a carriage return put in by the damage also ends a
            // line but is not counted by count('\n').
            EXPECT_LT(r.line, source.count('\n') + 1 + 1) << source.toStdString();
            EXPECT_GT(r.number, 0) << source.toStdString();
        }
    }
}

} // namespace
