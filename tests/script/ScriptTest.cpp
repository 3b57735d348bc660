// The script object: compile without running, the events, and runs that are asked for again or
// lose their script or context while they wait.
#include "ScriptTestContext.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace Scripting;

// Exercises a Script object directly: a test sets Source, calls Compile or Run, and then looks at
// the signals, at LastOutcome and at what the context printed. The helper hands a new context over
// to the script and returns a plain pointer to it, which is good only while the script keeps that
// context. Several tests use the onCall hook, which runs when the script reaches Call, to
// interfere in the middle of a run by starting it again, deleting the script or replacing its
// context.
ScriptTestContext* withContext(Script& script)
{
    auto context = std::make_unique<ScriptTestContext>();
    // Has to be taken before the move, which leaves the unique_ptr empty.
    ScriptTestContext* c = context.get();
    script.Context = std::move(context);
    return c;
}

TEST(ScriptObject, CompileReportsTheFaultBeforeItReturnsAndRunsNothing)
{
    Script script;
    ScriptTestContext* context = withContext(script);
    QSignalSpy compileErrors(&script, &Script::CompilerError);
    QSignalSpy runtimeErrors(&script, &Script::RuntimeError);
    script.Source = "Print(1)\n\nSub S()\n  Print(undeclared)\nEnd Sub";
    EXPECT_FALSE(script.Compile());
    // No event loop runs in between, so the signal must have arrived by the time Compile returns.
    // The ASSERT guards the first() calls below against an empty list.
    ASSERT_EQ(compileErrors.size(), 1);
    EXPECT_EQ(compileErrors.first().at(0).toInt(), 3);
    EXPECT_EQ(compileErrors.first().at(1).toInt(), UndeclaredName);
    EXPECT_TRUE(compileErrors.first().at(2).toString().contains("undeclared"));
    script.Source = "Print(1)";
    EXPECT_TRUE(script.Compile());
    EXPECT_EQ(compileErrors.size(), 1);
    EXPECT_TRUE(context->printed.isEmpty());
    EXPECT_TRUE(runtimeErrors.isEmpty());
}

TEST(ScriptObject, ARunCompilesTheSourceAsSetEachTime)
{
    Script script;
    ScriptTestContext* context = withContext(script);
    QSignalSpy runtimeErrors(&script, &Script::RuntimeError);
    script.Source = "Print(\"a\")";
    EXPECT_TRUE(script.Run());
    // The division fails only when reached: "b" is already printed and stays so, "c" never
    // follows.
    script.Source = "Print(\"b\")\nPrint(1 \\ 0)\nPrint(\"c\")";
    EXPECT_FALSE(script.Run());
    EXPECT_EQ(context->printed, QStringList({"a", "b"}));
    ASSERT_EQ(runtimeErrors.size(), 1);
    EXPECT_EQ(runtimeErrors.first().at(0).toInt(), 1);
    EXPECT_EQ(runtimeErrors.first().at(1).toInt(), DivisionByZero);
}

TEST(ScriptObject, AScriptWithoutContextHasNoContextOperations)
{
    Script script;
    script.Source = "Dim x = Len(\"abc\")";
    EXPECT_TRUE(script.Run());
    // Print belongs to the context, unlike Len, so without a context it is an undeclared name.
    script.Source = "Print(1)";
    EXPECT_FALSE(script.Run());
    EXPECT_EQ(script.LastOutcome().error.number, UndeclaredName);
}

TEST(ScriptObject, ARunAskedForDuringItsOwnRunIsDropped)
{
    Script script;
    ScriptTestContext* context = withContext(script);
    script.Source = "Print(\"before\")\nCall\nPrint(\"after\")";
    bool inner = true;
    Script::Ending innerEnding = Script::Ending::None;
    context->onCall = [&] {
        inner = script.Run();
        // Read inside the hook, while the refused inner run is the latest outcome; the outer run
        // has yet to finish.
        innerEnding = script.LastOutcome().ending;
        EXPECT_FALSE(script.Compile());
    };
    EXPECT_TRUE(script.Run());
    EXPECT_FALSE(inner);
    EXPECT_EQ(innerEnding, Script::Ending::Dropped);
    EXPECT_EQ(context->printed, QStringList({"before", "after"}));
    EXPECT_EQ(context->calls, 1);
    // Once it has ended the script runs again.
    context->onCall = nullptr;
    EXPECT_TRUE(script.Run());
}

TEST(ScriptObject, AScriptDeletedDuringItsRunEndsWithoutTouchingAnything)
{
    auto* script = new Script;
    ScriptTestContext* context = withContext(*script);
    // The context goes away with the script, so its own list cannot be read afterwards; the shared
    // pointer keeps this one alive.
    auto log = std::make_shared<QStringList>();
    context->log = log;
    // The variable k holds an object at the moment of deletion, so the run has something left to
    // let go.
    script->Source = "Class K\nDim V As String\nEnd Class\nDim k As New K\nPrint(\"before\")\nCall\nPrint(\"after\")";
    context->onCall = [&] { delete script; };
    EXPECT_FALSE(script->Run());
    EXPECT_EQ(*log, QStringList{"before"});
}

TEST(ScriptObject, AContextReplacedDuringTheRunEndsIt)
{
    Script script;
    ScriptTestContext* context = withContext(script);
    auto log = std::make_shared<QStringList>();
    context->log = log;
    script.Source = "Print(\"before\")\nCall\nPrint(\"after\")";
    // Replaces the context while one of its own operations is still being carried out; the pointer
    // from above must not be used after that.
    context->onCall = [&] { withContext(script); };
    EXPECT_FALSE(script.Run());
    EXPECT_EQ(script.LastOutcome().ending, Script::Ending::Abandoned);
    EXPECT_EQ(*log, QStringList{"before"});
}

TEST(ScriptObject, ALiteralHoldsAnyTextOnOneLine)
{
    // Mixes quotes with all three kinds of line end. The last part would become a statement of its
    // own if a line feed got through into the source.
    const QString text = "He said \"hi\"\r\nand\rleft\n\"\nPrint(\"injected\")";
    const QString literal = Script::Literal(text);
    EXPECT_FALSE(literal.contains('\r'));
    EXPECT_FALSE(literal.contains('\n'));
    Script script;
    ScriptTestContext* context = withContext(script);
    // A Const accepts only a value known at compile time, so the literal must qualify as one.
    script.Source = "Const T=" + literal + "\nPrint(T)";
    EXPECT_TRUE(script.Run()) << script.LastOutcome().error.message.toStdString();
    EXPECT_EQ(context->printed, QStringList{text});
    EXPECT_EQ(Script::Literal(""), "\"\"");
}

// A class at the top of several sources is read once and, when it refers to nothing of the rest,
// checked once for each context class; each program still gets its own globals and operations.
TEST(ScriptObject, ALeadingClassSharedBySeveralSourcesServesEachAlike)
{
    // Sum comes from the context: for 4 and 3 one context class gives 7, the other 12. A checked
    // class reused across context classes would print the wrong one.
    const QString selfContained =
        "Class Pair\n  Dim A As Integer\n  Function Total() As Integer\n    Return Sum(A, 3)\n"
        "  End Function\nEnd Class\n";
    // Base and Offset are defined by the rest of each source, as constants in one and as variables
    // in the other, so the check cannot be shared: 1 + 10 is 11, 2 + 20 is 22.
    const QString outside =
        "Class Uses\n  Function Get() As Integer\n    Return Base + Offset\n  End Function\nEnd Class\n";
    // The second round meets class texts that the first has already read and must give the same
    // results.
    for (int round = 0; round < 2; ++round) {
        Script first;
        ScriptTestContext* c1 = withContext(first);
        first.Source = selfContained + "Dim p As New Pair\np.A = 4\nPrint(p.Total())";
        EXPECT_TRUE(first.Run());
        EXPECT_EQ(c1->printed, QStringList{"7"});

        Script second;
        auto other = std::make_unique<OtherTestContext>();
        OtherTestContext* c2 = other.get();
        second.Context = std::move(other);
        second.Source = selfContained + "Dim p As New Pair\np.A = 4\nPrint(p.Total())";
        EXPECT_TRUE(second.Run()) << second.LastOutcome().error.message.toStdString();
        EXPECT_EQ(c2->printed, QStringList{"12"});

        for (const auto& [rest, expected] :
             {std::pair{"Const Base = 1\nConst Offset = 10\n", "11"},
              std::pair{"Dim pad As String\nDim Base As Integer = 2\nDim Offset As Integer = 20\n", "22"}}) {
            Script third;
            ScriptTestContext* c3 = withContext(third);
            third.Source = outside + QString::fromLatin1(rest) + "Dim u As New Uses\nPrint(u.Get())";
            EXPECT_TRUE(third.Run()) << third.LastOutcome().error.message.toStdString();
            EXPECT_EQ(c3->printed, QStringList{QString::fromLatin1(expected)});
        }
    }
    // The same class text further down the source is read where it stands: its lines count there.
    Script moved;
    withContext(moved);
    moved.Source = "\n" + selfContained + "Print(zz)";
    EXPECT_FALSE(moved.Run());
    EXPECT_EQ(moved.LastOutcome().error.line, 7);
}

// Objects that refer to each other, and a long chain of them, are let go without trouble.
TEST(ScriptObject, ObjectChainsAndCyclesAreLetGo)
{
    Script script;
    ScriptTestContext* context = withContext(script);
    script.TimeBudgetMs = 600'000; // a busy machine must not end it: this is about letting go
    // The first two nodes refer to each other, so counting references alone would never free them.
    // The loop builds a chain of 100000, where letting go of one node releases the next; a release
    // that calls itself for each node would nest just as deep.
    script.Source = "Class Node\n  Dim Other As Node\nEnd Class\nDim a As New Node\nDim b As New Node\na.Other = b\n"
                    "b.Other = a\nDim head As Node\nFor i = 1 To 100000\n  Dim n As New Node\n  n.Other = head\n"
                    "  head = n\nNext\nhead = Nil\nPrint(\"done\")";
    EXPECT_TRUE(script.Run()) << script.LastOutcome().error.message.toStdString();
    EXPECT_EQ(context->printed, QStringList{"done"});
}

} // namespace
