// The bounds of a run: time on the monotonic clock (a clock the test moves), text work counted by
// its length, the memory a run holds, budgets shared by several runs; and positions at the ends
// of the integer range, and classes that bind alike in every program.
#include "ScriptTestContext.h"

#include "platform/Clock.h"

#include <QUuid>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace Scripting;

// A monotonic clock that moves on by `step` nanoseconds each time it is read, and by what a test
// adds; the system clock again when it goes.
class SteppingClock
{
public:
    explicit SteppingClock(qint64 stepNs)
    {
        Clock::setMonotonicSource([this, stepNs] { return now += stepNs; });
    }
    ~SteppingClock() { Clock::setMonotonicSource(nullptr); }
    qint64 now = 0;
};

constexpr qint64 kMs = 1'000'000;

struct Run1
{
    Script script;
    ScriptTestContext* context;
    Run1()
    {
        auto c = std::make_unique<ScriptTestContext>();
        context = c.get();
        script.Context = std::move(c);
    }
    bool run(const QString& source)
    {
        script.Source = source;
        return script.Run();
    }
    const Script::Outcome& outcome() const { return script.LastOutcome(); }
};

TEST(ScriptBounds, ARunawayLoopEndsWhenItsTimeIsUp)
{
    SteppingClock clock(10 * kMs);
    Run1 r;
    r.script.StepBudget = std::numeric_limits<qint64>::max();
    EXPECT_FALSE(r.run("Dim i As Integer\nWhile i < 10\nWend"));
    EXPECT_EQ(r.outcome().error.number, StepBudgetUsedUp);
    EXPECT_EQ(r.outcome().error.line, 1);
    EXPECT_TRUE(r.outcome().error.message.contains("1000 ms")) << r.outcome().error.message.toStdString();
    // It ended as soon as its time was up.
    EXPECT_LT(clock.now, 1100 * kMs);
}

// Time spent in a context operation counts, unless the operation waits for the user or the network
// (WaitOutside), with the event loop running.
TEST(ScriptBounds, WaitingOutsideTheScriptDoesNotCount)
{
    SteppingClock clock(0);
    for (const bool waits : {false, true}) {
        Run1 r;
        r.context->onCall = [&] {
            std::optional<WaitOutside> wait;
            if (waits)
                wait.emplace();
            clock.now += 5000 * kMs;
        };
        EXPECT_EQ(r.run("Call\nPrint(\"after\")"), waits);
        EXPECT_EQ(r.context->printed, waits ? QStringList{"after"} : QStringList{}) << waits;
        if (!waits) {
            EXPECT_EQ(r.outcome().error.number, StepBudgetUsedUp);
        }
    }
}

// Runs that share a budget take their time and steps from it together; once one has used it up,
// the others end at once with the same error, without running.
TEST(ScriptBounds, RunsSharingABudgetStopOnceItIsUsedUp)
{
    SteppingClock clock(kMs);
    Run1 r;
    r.script.SharedBudget = std::make_shared<Budget>(DefaultStepBudget, 50);
    int rows = 0;
    for (; rows < 100 && r.run("Print(\"row\")\nDim i As Integer\nWhile i < 3\n  i = i + 1\nWend"); ++rows) {
    }
    EXPECT_GT(rows, 10);
    EXPECT_LT(rows, 50);
    EXPECT_EQ(r.outcome().error.number, StepBudgetUsedUp);
    const int printed = int(r.context->printed.size());
    EXPECT_FALSE(r.run("Print(\"later\")"));
    EXPECT_EQ(r.outcome().error.number, StepBudgetUsedUp);
    EXPECT_EQ(r.context->printed.size(), printed);

    // Steps are shared alike.
    Run1 s;
    s.script.SharedBudget = std::make_shared<Budget>(10'000);
    int done = 0;
    while (done < 1000 && s.run("For i = 1 To 300\nNext"))
        ++done;
    EXPECT_GT(done, 25);
    EXPECT_LT(done, 40);
}

// Work on long texts costs steps by its length, so a statement budget bounds it: the loops below
// do at most a few times the budget's worth of characters before they end.
TEST(ScriptBounds, TextWorkIsCountedByItsLength)
{
    const qint64 budget = 20'000;
    const QString big = "Dim s As String = \"abcdefgh\"\nFor k = 1 To 13\n  s = s & s\nNext\n"; // 64K characters
    const qint64 length = 8 << 13;
    for (const char* body : {"n = InStr(s, \"z\")", "t = UCase(s)", "b = (s = t)", "t = Replace(s, \"a\", \"b\")",
                             "t = Mid(s, 2)", "n = Len(s & \"x\")", "n = CountFields(s, \"a\")", "Print(s)"}) {
        const ScriptResult r =
            RunScript(big +
                          "Dim n As Integer\nDim t As String = s\nDim b As Boolean\nDim i As Integer\n"
                          "While True\n  i = i + 1\n  " +
                          QString::fromLatin1(body) + "\n  Print(\"\" & i)\nWend",
                      budget);
        EXPECT_EQ(r.number, StepBudgetUsedUp) << body;
        const qint64 rounds = r.printed.split('|').last().toLongLong();
        EXPECT_LE(rounds * length, 4 * budget * CharsPerStep) << body << ": " << rounds << " rounds";
    }
}

// A run ends before the memory its texts and objects hold passes the bound, wherever it holds
// them: in objects, in the frames of nested calls, in a text an expression keeps while a call
// works out its other part, or in one text.
TEST(ScriptBounds, ARunEndsBeforeItHoldsMoreThanItsMemory)
{
    const QString big = "Dim big As String = \"abcdefgh\"\nFor k = 1 To 13\n  big = big & big\nNext\n"; // 128 KB
    struct Case
    {
        const char* name;
        QString source;
    };
    const QList<Case> cases = {
        {"Objects", big +
                        "Class Box\n  Dim T As String\n  Dim Other As Box\nEnd Class\nDim head As Box\n"
                        "For i = 1 To 500\n  Dim b As New Box\n  b.T = big & i\n  b.Other = head\n  head = b\nNext\n"},
        {"Frames", big + "Function F(n As Integer) As Integer\n  Dim s As String = big & n\n  If n = 0 Then Return 0\n"
                         "  Return F(n - 1) + 1\nEnd Function\nPrint(\"\" & F(150))\n"},
        {"HeldByAnExpression", big + "Function G(n As Integer) As String\n  If n = 0 Then Return \"\"\n"
                                     "  Return (big & n) & Left(G(n - 1), 1)\nEnd Function\nPrint(Left(G(150), 1))\n"},
        {"OneText", "Dim s As String = \"x\"\nWhile True\n  s = s & s\nWend\n"},
    };
    const qint64 limit = 4 * 1024 * 1024;
    for (const Case& c : cases) {
        Run1 r;
        r.script.MemoryBudget = limit;
        r.script.TimeBudgetMs = 600'000; // the memory decides here, not the machine's speed
        r.script.StepBudget = 100'000'000;
        EXPECT_FALSE(r.run(c.source)) << c.name;
        EXPECT_EQ(r.outcome().error.number, OutOfMemory) << c.name;
        EXPECT_LE(r.outcome().peakMemory, limit) << c.name;
        EXPECT_GT(r.outcome().peakMemory, limit / 2) << c.name;
    }
}

// Mid and InStr take any position, the ends of the integer range included.
TEST(ScriptBounds, PositionsAtTheEndsOfTheIntegerRange)
{
    const QString lowest = "(-9223372036854775807 - 1)";
    const QString highest = "9223372036854775807";
    struct Case
    {
        QString call;
        QString printed;
    };
    const QList<Case> cases = {
        {"Mid(s, " + lowest + ")", "abc"},
        {"Mid(s, " + lowest + ", 2)", "ab"},
        {"Mid(s, " + highest + ")", ""},
        {"Mid(s, " + highest + ", " + highest + ")", ""},
        {"Mid(s, 2, " + highest + ")", "bc"},
        {"Mid(s, 2, " + lowest + ")", ""},
        {"Mid(s, " + lowest + ", " + highest + ")", "abc"},
        {"CStr(InStr(" + lowest + ", s, \"b\"))", "2"},
        {"CStr(InStr(" + lowest + ", s, \"\"))", "1"},
        {"CStr(InStr(" + highest + ", s, \"b\"))", "0"},
        {"CStr(InStr(" + highest + ", s, \"\"))", "4"},
        {"Left(s, " + lowest + ") & Right(s, " + highest + ")", "abc"},
    };
    for (const Case& c : cases) {
        // Once with the position in a variable (worked out as the script runs), once as written
        // (worked out as the script compiles).
        for (const QString& source : {"Dim s As String = \"abc\"\nDim v As String = " + c.call + "\nPrint(v)",
                                      "Const s = \"abc\"\nPrint(" + c.call + ")"}) {
            const ScriptResult r = RunScript(source);
            EXPECT_EQ(r.ending, Script::Ending::Done) << c.call.toStdString() << ": " << r.message.toStdString();
            EXPECT_EQ(r.printed, c.printed) << c.call.toStdString();
        }
    }
}

// A class that calls built-in functions or context operations binds to them in every program, also
// where the program declares a function or a variable of that name, and so alike whether it is
// checked anew or kept from an earlier program.
TEST(ScriptBounds, AClassBindsAlikeWhateverTheProgramAroundIt)
{
    const QString name = "Stamp" + QUuid::createUuid().toString(QUuid::Id128);
    const QString cls = "Class " + name +
                        "\n  Dim V As Double\n  Sub Take(t As String)\n"
                        "    V = Val(NthField(t, \"|\", 2)) + Sum(1, 2)\n  End Sub\nEnd Class\n";
    const QString use = "Dim x As New " + name + "\nx.Take(\"5|40\")\nPrint(CStr(x.V))\n";
    const QStringList shadows = {
        "Function Val(t As String) As Double\n  Return 7\nEnd Function\n",
        "Function NthField(a As String, b As String, n As Integer) As String\n  Return \"1\"\nEnd Function\n",
        "Function Sum(a As Integer, b As Integer) As Integer\n  Return 100\nEnd Function\n",
        "Dim NthField As String = \"x\"\nDim Val As Integer = 3\n",
    };
    for (const QString& shadow : shadows) {
        QStringList printed;
        // Fresh, then after a program without the shadowing name has compiled the class.
        for (const QString& rest : {shadow + use, use, shadow + use}) {
            const ScriptResult r = RunScript(cls + rest);
            printed << r.printed + " " + r.message;
        }
        EXPECT_EQ(printed, QStringList(3, "43 ")) << shadow.toStdString();
    }
    // The program's own code still calls its own function.
    EXPECT_EQ(RunScript(shadows.first() + "Print(CStr(Val(\"2\")))").printed, "7");
}

} // namespace
