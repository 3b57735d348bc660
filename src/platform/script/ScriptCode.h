#pragma once

#include "platform/script/ScriptValue.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class ScriptContext;

// The code that runs: the checker's output, names resolved to slots, calls to their targets and
// every conversion made explicit. A tree of nodes that execute themselves.
namespace Scripting {

struct Run;
struct MethodCode;

// One call's variables (parameters first, then its locals) and the object it runs on.
struct Frame
{
    std::vector<Value> slots;
    Instance* self = nullptr;
    Value result;
};

enum class Flow : quint8 { Next, Return, ExitFor, ExitWhile };

struct Expression
{
    explicit Expression(int line, Type type) : line(line), type(type) {}
    virtual ~Expression() = default;
    virtual Value eval(Run& run, Frame& frame) const = 0;
    // A value known when the script is compiled (literals, constants and operators on them).
    virtual bool constant() const { return false; }
    int line;
    Type type;
};
using ExpressionPtr = std::unique_ptr<Expression>;

struct Statement
{
    explicit Statement(int line) : line(line) {}
    virtual ~Statement() = default;
    virtual Flow exec(Run& run, Frame& frame) const = 0;
    int line;
};
using StatementPtr = std::unique_ptr<Statement>;
using Statements = std::vector<StatementPtr>;

Flow ExecBlock(const Statements& block, Run& run, Frame& frame);

struct MethodCode
{
    QString name;
    int line = 0;
    bool isFunction = false;
    bool assigns = false; // the setter of a name: called by assignment only
    std::vector<Type> params;
    Type result = Type::of(Base::Void);
    int frameSize = 0;
    Statements body;
    const ClassCode* owner = nullptr;
};

struct ClassCode
{
    QString name;
    std::vector<QString> propertyNames;
    std::vector<Type> propertyTypes;
    QHash<QString, int> properties;                         // by key: index into the two lists
    QHash<QString, std::vector<const MethodCode*>> methods; // by key: the method, or a getter and a setter
    std::vector<std::unique_ptr<MethodCode>> ownMethods;
    const MethodCode* constructor = nullptr;
};

// An object of a script class. Every object of a run is listed in the run, so that objects that
// refer to each other are let go when it ends.
struct Instance : std::enable_shared_from_this<Instance>
{
    Instance(const ClassCode* cls, Run* run);
    ~Instance();
    const ClassCode* cls;
    std::vector<Value> fields;
    Run* run;
    Instance* prev = nullptr;
    Instance* next = nullptr;
};

// Deletes objects one after another, never inside each other's deletion.
struct InstanceDeleter
{
    void operator()(Instance* object) const;
};

// A public operation of the context, as the script calls it.
struct HostMethod
{
    QString name;
    int index = -1;              // in the context's meta-object
    std::vector<int> paramTypes; // meta-type ids
    int resultType = 0;          // meta-type id; 0 for void
};

// The compiled script.
struct Program
{
    std::vector<std::shared_ptr<const ClassCode>> classes;
    std::vector<std::unique_ptr<MethodCode>> functions;
    std::vector<Type> globalTypes;
    Statements main;
    int mainFrameSize = 0;
};

// Limits of a run. Steps count statements, loop rounds and calls, and text work by its length:
// an operation on texts costs a step for every CharsPerStep characters it reads or makes.
constexpr qint64 DefaultStepBudget = 2'000'000;
constexpr qint64 DefaultTimeBudgetMs = 1000;
constexpr qint64 DefaultMemoryBudget = 64 * 1024 * 1024; // bytes
constexpr qint64 CharsPerStep = 256;
constexpr int MaxCallDepth = 200;
constexpr int MaxObjects = 200'000;

// What the runs under it may take together: steps and time on the monotonic clock (Clock), and
// the memory that the texts and objects of one run hold at a time. The runs of one load or one
// event share one budget; a run that passes a bound ends with a run-time error, which the budget
// keeps: every later run under it ends at once with the same error. Time that a context operation
// spends waiting for the user or the network (WaitOutside) does not count.
struct Budget
{
    Budget(qint64 steps = DefaultStepBudget, qint64 timeMs = DefaultTimeBudgetMs,
           qint64 memoryBytes = DefaultMemoryBudget);

    // Ends the runs under this budget: the running one after the context operation it is in.
    void stop(int number, const QString& detail);
    bool spent() const { return spentNumber != 0; }

    qint64 stepLimit;
    qint64 timeLimitNs;
    qint64 memoryLimit;
    qint64 steps = 0;      // used by the runs so far
    qint64 timeNs = 0;     // used by the runs so far
    qint64 peakMemory = 0; // the most that one run was seen to hold
    int messages = 0;      // message boxes shown by the runs
    int spentNumber = 0;   // the error that ended the runs; 0 while none did
    QString spentDetail;
};

// While one lives, the time of the script running on this thread (if any) does not count: a
// context operation that waits for the user or the network, with the event loop running, makes
// one for the wait.
class WaitOutside
{
public:
    WaitOutside();
    ~WaitOutside();
    WaitOutside(const WaitOutside&) = delete;
    WaitOutside& operator=(const WaitOutside&) = delete;
    // The budget of the script running on this thread; nullptr outside a run.
    static Budget* currentBudget();

private:
    Run* m_run;
};

// The state of one run.
struct Run
{
    Run(const Program& program, ScriptContext* context, std::shared_ptr<bool> alive, Budget& budget);
    ~Run();

    void step(int line)
    {
        if (++steps >= nextCheck)
            checkpoint(line);
    }
    // Work on `chars` characters of text.
    void textWork(qint64 chars, int line)
    {
        steps += chars / CharsPerStep;
        if (steps >= nextCheck)
            checkpoint(line);
    }
    // A text or an object of `bytes` is about to be made (or was just made) and is not yet held
    // by a variable; past the memory bound the run ends.
    void made(qint64 bytes, int line)
    {
        fresh += bytes;
        if (fresh >= std::min(kCensusEvery, budget.memoryLimit / 4) || held + fresh > budget.memoryLimit)
            census(bytes, line);
    }
    // Counts the steps and the time so far; a bound passed ends the run.
    void checkpoint(int line);
    // Measures what the run holds (plus `pending` bytes about to be made); past the bound the run ends.
    void census(qint64 pending, int line);
    [[noreturn]] void fail(int line, int number, const QString& detail);
    // After a call out of the script: the script object or its context may have gone meanwhile,
    // or the budget may have been stopped.
    void checkAlive(int line);
    // Lets go of every object, cycles included.
    void release();

    static constexpr qint64 kStepsPerCheck = 1024;
    static constexpr qint64 kCensusEvery = 4 * 1024 * 1024;

    const Program& program;
    QPointer<ScriptContext> context;
    std::shared_ptr<bool> alive;
    Budget& budget;
    std::vector<Value> globals;
    qint64 steps = 0;
    qint64 nextCheck = 0;
    qint64 lastMark = 0; // the monotonic clock when time was last counted
    int waiting = 0;     // WaitOutside objects alive for this run
    qint64 held = 0;     // bytes held at the last census
    qint64 fresh = 0;    // bytes made since
    int depth = 0;
    const char* stackBase = nullptr;
    int objects = 0;
    Instance* firstObject = nullptr;
    std::vector<Frame*> frames; // the main program's and every call's, innermost last
    std::vector<Value> pinned;  // texts held by an expression while it works out another part
    Run* outer = nullptr;       // the run this one interrupted on this thread
};

// Keeps texts that an expression holds while it works out its other parts in view of the census.
struct Pins
{
    explicit Pins(Run& run) : run(run), mark(run.pinned.size()) {}
    ~Pins() { run.pinned.resize(mark); }
    void add(const Value& v)
    {
        if (v.kind == Kind::String && !v.s.isEmpty())
            run.pinned.push_back(v);
    }
    Run& run;
    size_t mark;
};

// Node kinds the checker makes.
struct ConstantExpr : Expression
{
    ConstantExpr(int line, Type type, Value v) : Expression(line, type), value(std::move(v)) {}
    Value eval(Run&, Frame&) const override { return value; }
    bool constant() const override { return true; }
    Value value;
};

struct LocalGet : Expression
{
    LocalGet(int line, Type type, int slot) : Expression(line, type), slot(slot) {}
    Value eval(Run&, Frame& f) const override { return f.slots[size_t(slot)]; }
    int slot;
};

struct GlobalGet : Expression
{
    GlobalGet(int line, Type type, int slot) : Expression(line, type), slot(slot) {}
    Value eval(Run& run, Frame&) const override;
    int slot;
};

struct SelfExpr : Expression
{
    SelfExpr(int line, Type type) : Expression(line, type) {}
    Value eval(Run&, Frame& f) const override;
};

// `object`.property; `object` empty for the running method's own object.
struct MemberGet : Expression
{
    MemberGet(int line, Type type, ExpressionPtr object, int slot)
        : Expression(line, type), object(std::move(object)), slot(slot)
    {
    }
    Value eval(Run& run, Frame& f) const override;
    ExpressionPtr object;
    int slot;
};

struct ConvertExpr : Expression
{
    ConvertExpr(Type type, ExpressionPtr inner) : Expression(inner->line, type), inner(std::move(inner)) {}
    Value eval(Run& run, Frame& f) const override;
    bool constant() const override { return inner->constant(); }
    ExpressionPtr inner;
};

struct UnaryExpr : Expression
{
    UnaryExpr(int line, Type type, Op op, ExpressionPtr a) : Expression(line, type), op(op), a(std::move(a)) {}
    Value eval(Run& run, Frame& f) const override { return Unary(op, a->eval(run, f), line); }
    bool constant() const override { return a->constant(); }
    Op op;
    ExpressionPtr a;
};

struct BinaryExpr : Expression
{
    BinaryExpr(int line, Type type, Op op, ExpressionPtr a, ExpressionPtr b)
        : Expression(line, type), op(op), a(std::move(a)), b(std::move(b))
    {
    }
    Value eval(Run& run, Frame& f) const override;
    bool constant() const override { return a->constant() && b->constant(); }
    Op op;
    ExpressionPtr a;
    ExpressionPtr b;
};

// A built-in function; pure, so calls on constants fold.
using BuiltinFunction = Value (*)(const std::vector<Value>& args, int line);
struct BuiltinCall : Expression
{
    BuiltinCall(int line, Type type, BuiltinFunction fn, std::vector<ExpressionPtr> args)
        : Expression(line, type), fn(fn), args(std::move(args))
    {
    }
    Value eval(Run& run, Frame& f) const override;
    bool constant() const override;
    BuiltinFunction fn;
    std::vector<ExpressionPtr> args;
};

// A method of the script; `object` empty for a function of the script or a method of the running
// method's own object.
struct UserCall : Expression
{
    UserCall(int line, Type type, const MethodCode* method, ExpressionPtr object, std::vector<ExpressionPtr> args)
        : Expression(line, type), method(method), object(std::move(object)), args(std::move(args))
    {
    }
    Value eval(Run& run, Frame& f) const override;
    const MethodCode* method;
    ExpressionPtr object;
    bool onSelf = false; // the running method's own object
    std::vector<ExpressionPtr> args;
};

struct HostCall : Expression
{
    HostCall(int line, Type type, HostMethod method, std::vector<ExpressionPtr> args)
        : Expression(line, type), method(std::move(method)), args(std::move(args))
    {
    }
    Value eval(Run& run, Frame& f) const override;
    HostMethod method;
    std::vector<ExpressionPtr> args;
};

struct NewExpr : Expression
{
    NewExpr(int line, Type type, const ClassCode* cls, std::vector<ExpressionPtr> args)
        : Expression(line, type), cls(cls), args(std::move(args))
    {
    }
    Value eval(Run& run, Frame& f) const override;
    const ClassCode* cls;
    std::vector<ExpressionPtr> args;
};

// a And b, a Or b on Booleans: b only when a does not decide.
struct ShortCircuitExpr : Expression
{
    ShortCircuitExpr(int line, bool isAnd, ExpressionPtr a, ExpressionPtr b)
        : Expression(line, Type::of(Base::Boolean)), isAnd(isAnd), a(std::move(a)), b(std::move(b))
    {
    }
    Value eval(Run& run, Frame& f) const override;
    bool constant() const override { return a->constant() && b->constant(); }
    bool isAnd;
    ExpressionPtr a;
    ExpressionPtr b;
};

// ---- Statements ------------------------------------------------------------------------------

struct ExprStatement : Statement
{
    explicit ExprStatement(ExpressionPtr e) : Statement(e->line), e(std::move(e)) {}
    Flow exec(Run& run, Frame& f) const override;
    ExpressionPtr e;
};

// Where an assignment stores.
enum class Store : quint8 { Local, Global, Member };

struct AssignStatement : Statement
{
    AssignStatement(int line, Store where, int slot, ExpressionPtr object, ExpressionPtr value)
        : Statement(line), where(where), slot(slot), object(std::move(object)), value(std::move(value))
    {
    }
    Flow exec(Run& run, Frame& f) const override;
    Store where;
    int slot;
    ExpressionPtr object; // Member: the object; empty for the running method's own object
    ExpressionPtr value;
};

struct IfStatement : Statement
{
    using Statement::Statement;
    Flow exec(Run& run, Frame& f) const override;
    std::vector<ExpressionPtr> conditions;
    std::vector<Statements> bodies; // one per condition, then the Else body when there is one
};

struct ForStatement : Statement
{
    using Statement::Statement;
    Flow exec(Run& run, Frame& f) const override;
    Store where = Store::Local;
    int slot = 0;
    Type varType;
    ExpressionPtr from, to, step;
    Statements body;
};

struct WhileStatement : Statement
{
    using Statement::Statement;
    Flow exec(Run& run, Frame& f) const override;
    ExpressionPtr condition;
    Statements body;
};

struct SelectStatement : Statement
{
    struct Test
    {
        Op op = Op::Eq; // Eq for a value; Le/Ge and the like for Is; a range uses `upper`
        ExpressionPtr value;
        ExpressionPtr upper;
    };
    struct Clause
    {
        int line = 0;
        bool isElse = false;
        std::vector<Test> tests;
        Statements body;
    };
    using Statement::Statement;
    Flow exec(Run& run, Frame& f) const override;
    ExpressionPtr subject;
    std::vector<Clause> clauses;
};

struct ReturnStatement : Statement
{
    ReturnStatement(int line, ExpressionPtr value) : Statement(line), value(std::move(value)) {}
    Flow exec(Run& run, Frame& f) const override;
    ExpressionPtr value;
};

struct ExitStatement : Statement
{
    ExitStatement(int line, Flow flow) : Statement(line), flow(flow) {}
    Flow exec(Run& run, Frame&) const override
    {
        run.step(line);
        return flow;
    }
    Flow flow;
};

// Calls a method of the script with its arguments in a new frame.
Value CallMethod(Run& run, const MethodCode& method, Instance* self, std::vector<Value>&& args, int line);

} // namespace Scripting
