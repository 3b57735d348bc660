/*
 * Runs a checked program by walking its tree: statements are executed and expressions evaluated
 * against a Run, which holds globals, objects and usage counts, and a Frame, which holds the slots
 * of one call. Each statement returns a Flow that tells the enclosing block, loop or call whether
 * to go on or unwind. Work and memory are charged during the walk, and exceeding a limit throws.
 * Operands already evaluated are pinned while later ones run, so that the memory census sees them.
 * A Run takes its step count from a Budget and writes it back at its end, so successive runs can
 * share one.
 */
#include "platform/script/ScriptCode.h"

#include "platform/Clock.h"
#include "platform/script/ScriptContext.h"
#include "platform/script/ScriptErrors.h"

#include <QMetaObject>
#include <QVariant>
#include <limits>
#include <unordered_set>

namespace Scripting {

namespace {

// The stack a run may take below its start; calls that would need more end the run.
constexpr std::ptrdiff_t kMaxStack = 2 * 1024 * 1024;

// The pointer is borrowed from the value, so a caller keeps that Value in a local for as long as
// it uses the object.
Instance* objectOf(const Value& v, int line)
{
    if (v.kind != Kind::Object)
        throw RuntimeError(line, NilObject);
    return v.o.get();
}

// Reads the member of the value that fits the host's parameter type without looking at its kind,
// so the argument must already have been converted. Only Int can fail: 2147483648 fits the
// script's integer but not an int, and raises Overflow.
QVariant toHost(const Value& v, int type, int line)
{
    switch (type) {
    case QMetaType::Int:
        if (v.i < std::numeric_limits<int>::min() || v.i > std::numeric_limits<int>::max())
            throw RuntimeError(line, Overflow);
        return QVariant(int(v.i));
    case QMetaType::LongLong:
        return QVariant(qlonglong(v.i));
    case QMetaType::Double:
        return QVariant(v.d);
    case QMetaType::Bool:
        return QVariant(v.b);
    case QMetaType::QString:
        return QVariant(v.s);
    case QMetaType::QByteArray:
        return QVariant(v.s.toUtf8());
    default:
        return QVariant();
    }
}

// The characters an operand of a text operation brings.
qint64 chars(const Value& v)
{
    return v.kind == Kind::String ? v.s.size() : 0;
}

// The bytes a text's characters take.
qint64 textBytes(qint64 chars)
{
    return chars * qint64(sizeof(QChar));
}

// The innermost run on this thread. Each Run saves the previous one in outer and puts it back when
// destroyed, so nested runs must end in reverse order.
thread_local Run* t_current = nullptr;

Value fromHost(const QVariant& v, int type)
{
    switch (type) {
    case QMetaType::Int:
        return Value::integer(v.toInt());
    case QMetaType::LongLong:
        return Value::integer(v.toLongLong());
    case QMetaType::Double:
        return Value::real(v.toDouble());
    case QMetaType::Bool:
        return Value::boolean(v.toBool());
    case QMetaType::QString:
        return Value::text(v.toString());
    case QMetaType::QByteArray:
        return Value::text(QString::fromUtf8(v.toByteArray()));
    default:
        return Value();
    }
}

} // namespace

// Stops at the first statement that does not yield Next and passes its flow up unchanged:
// ForStatement consumes ExitFor, WhileStatement ExitWhile, and CallMethod takes Return.
Flow ExecBlock(const Statements& block, Run& run, Frame& frame)
{
    for (const StatementPtr& s : block) {
        const Flow flow = s->exec(run, frame);
        if (flow != Flow::Next)
            return flow;
    }
    return Flow::Next;
}

// ---- Run and objects -------------------------------------------------------------------------

Budget::Budget(qint64 steps, qint64 timeMs, qint64 memoryBytes)
    : stepLimit(steps), timeLimitNs(timeMs * 1'000'000), memoryLimit(memoryBytes)
{
}

// The first reason stays: later stops are ignored, and a spentNumber of 0 means that the budget is
// not used up.
void Budget::stop(int number, const QString& detail)
{
    if (spentNumber)
        return;
    spentNumber = number;
    spentDetail = detail;
}

Run::Run(const Program& program, ScriptContext* context, std::shared_ptr<bool> alive, Budget& budget)
    : program(program), context(context), alive(std::move(alive)), budget(budget), steps(budget.steps),
      lastMark(Clock::monotonicNs()), outer(t_current)
{
    // One past the step limit is the first count that checkpoint refuses, so the next check is
    // never planned later than that, even when a full interval would reach further.
    nextCheck = std::min(steps + kStepsPerCheck, budget.stepLimit + 1);
    t_current = this;
    globals.reserve(program.globalTypes.size());
    for (const Type& t : program.globalTypes)
        globals.push_back(DefaultOf(t));
}

Run::~Run()
{
    // While a WaitOutside is open, the time before the wait is already booked and the wait itself
    // is not charged, so nothing is added here.
    if (waiting == 0)
        budget.timeNs += Clock::monotonicNs() - lastMark;
    // The step that broke the limit is not carried over. The next run on this budget starts at the
    // limit at most, and its first further step exceeds it.
    budget.steps = std::min(steps, budget.stepLimit);
    t_current = outer;
    // Must happen while the Run's members still exist, because each Instance's destructor unlinks
    // itself from firstObject and lowers objects.
    release();
}

// Records the reason in the budget before throwing, so that checkAlive stops other runs sharing
// it. Faults such as NilObject or CallsTooDeep are thrown directly and leave the budget usable.
void Run::fail(int line, int number, const QString& detail)
{
    budget.stop(number, detail);
    throw RuntimeError(line, number, detail);
}

// Books the time since the last mark and then moves the mark, so that no stretch is counted twice
// by later checkpoints, WaitOutside or the destructor.
void Run::checkpoint(int line)
{
    if (steps > budget.stepLimit)
        fail(line, StepBudgetUsedUp, QStringLiteral("more than %1 steps").arg(budget.stepLimit));
    if (waiting == 0) {
        const qint64 now = Clock::monotonicNs();
        budget.timeNs += now - lastMark;
        lastMark = now;
    }
    if (budget.timeNs > budget.timeLimitNs)
        fail(line, StepBudgetUsedUp, QStringLiteral("more than %1 ms").arg(budget.timeLimitNs / 1'000'000));
    nextCheck = std::min(steps + kStepsPerCheck, budget.stepLimit + 1);
}

// Measures what the run holds by visiting globals, frames, pinned values and the list of all its
// objects. Since it walks that list instead of following references, objects that only refer to
// each other count too. The pending bytes, about to be allocated, count towards the limit and the
// peak but not towards held.
void Run::census(qint64 pending, int line)
{
    std::unordered_set<const void*> seen;
    qint64 total = pending;
    const auto count = [&](const Value& v) {
        // Copies of a QString share one buffer, so its address identifies the text: 1000
        // characters held by three variables count once, as 2000 bytes. Equal texts in separate
        // buffers count separately.
        if (v.kind == Kind::String && !v.s.isEmpty() && seen.insert(v.s.constData()).second)
            total += textBytes(v.s.size());
    };
    for (const Value& v : globals)
        count(v);
    for (const Frame* f : frames) {
        total += qint64(f->slots.capacity() * sizeof(Value));
        for (const Value& v : f->slots)
            count(v);
        count(f->result);
    }
    for (const Value& v : pinned)
        count(v);
    for (const Instance* i = firstObject; i; i = i->next) {
        total += qint64(sizeof(Instance) + i->fields.capacity() * sizeof(Value));
        for (const Value& v : i->fields)
            count(v);
    }
    held = total - pending;
    fresh = 0;
    if (total > budget.memoryLimit)
        fail(line, OutOfMemory, QStringLiteral("more than %1 MB held").arg(budget.memoryLimit / (1024 * 1024)));
    budget.peakMemory = std::max(budget.peakMemory, total);
}

// An abandoned run throws RunAbandoned rather than a RuntimeError. A budget that another run used
// up in the meantime raises the recorded reason again, at this line.
void Run::checkAlive(int line)
{
    if (!*alive || !context)
        throw RunAbandoned{};
    if (budget.spent())
        throw RuntimeError(line, budget.spentNumber, budget.spentDetail);
}

// Clears the fields of all objects to break reference cycles, such as two objects that refer to
// each other and would otherwise never be deleted.
void Run::release()
{
    // Owning references are collected first, so that clearing one object's fields cannot delete
    // another and change the list during the walk. The objects left without other owners go when
    // this vector does.
    std::vector<std::shared_ptr<Instance>> all;
    for (Instance* i = firstObject; i; i = i->next)
        all.push_back(i->shared_from_this());
    for (const std::shared_ptr<Instance>& i : all)
        i->fields.clear();
    globals.clear();
}

// Excludes the time until destruction from the run's time limit. Waits may nest: only the
// outermost one books the time so far, and only its end restarts the clock. Without a run on this
// thread it does nothing.
WaitOutside::WaitOutside() : m_run(t_current)
{
    if (!m_run || m_run->waiting++ > 0)
        return;
    const qint64 now = Clock::monotonicNs();
    m_run->budget.timeNs += now - m_run->lastMark;
    m_run->lastMark = now;
}

WaitOutside::~WaitOutside()
{
    if (m_run && --m_run->waiting == 0)
        m_run->lastMark = Clock::monotonicNs();
}

Budget* WaitOutside::currentBudget()
{
    return t_current ? &t_current->budget : nullptr;
}

void InstanceDeleter::operator()(Instance* object) const
{
    // An object whose deletion lets go of the last reference to another (a long chain of objects)
    // queues that one instead of deleting it inside its own deletion, so that the stack stays flat.
    thread_local bool deleting = false;
    thread_local std::vector<Instance*> pending;
    pending.push_back(object);
    if (deleting)
        return;
    deleting = true;
    while (!pending.empty()) {
        // Taken off the list before the delete, since the destructor can push further objects and
        // reallocate the vector.
        Instance* next = pending.back();
        pending.pop_back();
        delete next;
    }
    deleting = false;
}

// Links itself at the front of the run's list, which census and release walk. The run must outlive
// the object, whose destructor writes to it.
Instance::Instance(const ClassCode* cls, Run* run) : cls(cls), run(run)
{
    fields.reserve(cls->propertyTypes.size());
    for (const Type& t : cls->propertyTypes)
        fields.push_back(DefaultOf(t));
    next = run->firstObject;
    if (next)
        next->prev = this;
    run->firstObject = this;
    ++run->objects;
}

Instance::~Instance()
{
    if (prev)
        prev->next = next;
    else
        run->firstObject = next;
    if (next)
        next->prev = prev;
    --run->objects;
}

Value CallMethod(Run& run, const MethodCode& method, Instance* self, std::vector<Value>&& args, int line)
{
    run.step(line);
    const char probe = 0;
    // Two limits guard the native stack: the number of nested calls, and the bytes used, measured
    // as the distance from the run's start down to a local variable. Deeply nested expressions use
    // more stack per call and can reach the second limit first.
    if (run.depth >= MaxCallDepth || run.stackBase - &probe > kMaxStack)
        throw RuntimeError(line, CallsTooDeep, method.name);
    Frame frame;
    // Arguments fill the first slots in order. The resize adds default-constructed Values for the
    // rest of the frame.
    frame.slots = std::move(args);
    frame.slots.resize(size_t(method.frameSize));
    frame.self = self;
    // A destructor undoes the depth and the frame entry, so that an exception passing through
    // leaves no pointer to a dead frame for census to follow.
    struct Depth
    {
        Depth(Run& r, Frame& f) : r(r)
        {
            ++r.depth;
            r.frames.push_back(&f);
        }
        ~Depth()
        {
            --r.depth;
            r.frames.pop_back();
        }
        Run& r;
    } depth(run, frame);
    // A function that ends without setting a result yields the default of its result type; a
    // method that is no function yields an empty Value.
    if (ExecBlock(method.body, run, frame) == Flow::Return && method.isFunction && frame.result.kind != Kind::Empty)
        return std::move(frame.result);
    return method.isFunction ? DefaultOf(method.result) : Value();
}

// ---- Expressions -----------------------------------------------------------------------------

Value GlobalGet::eval(Run& run, Frame&) const
{
    return run.globals[size_t(slot)];
}

// Makes an owning reference from the raw self pointer, which requires that a shared_ptr already
// owns the object. NewExpr ensures this before it runs the constructor.
Value SelfExpr::eval(Run&, Frame& f) const
{
    if (!f.self)
        throw RuntimeError(line, NilObject);
    return Value::object(f.self->shared_from_this());
}

Value MemberGet::eval(Run& run, Frame& f) const
{
    if (!object) {
        if (!f.self)
            throw RuntimeError(line, NilObject);
        return f.self->fields[size_t(slot)];
    }
    // The local keeps a temporary object, such as one returned by a call, alive until its field is
    // copied.
    const Value o = object->eval(run, f);
    return objectOf(o, line)->fields[size_t(slot)];
}

Value BinaryExpr::eval(Run& run, Frame& f) const
{
    Value x = a->eval(run, f);
    Pins pins(run);
    pins.add(x);
    const Value y = b->eval(run, f);
    // Charged before the operation runs: joining "abc" and "de" costs 5 characters of work and
    // announces 10 bytes. Operands without text cost nothing here.
    const qint64 work = chars(x) + chars(y);
    if (work > 0) {
        run.textWork(work, line);
        if ((op == Op::Concat || op == Op::Add) && work <= MaxTextLength)
            run.made(textBytes(work), line);
    }
    return Binary(op, x, y, line);
}

Value ConvertExpr::eval(Run& run, Frame& f) const
{
    Value v = inner->eval(run, f);
    if (v.kind == Kind::String && type.base != Base::String && type.base != Base::Variant)
        run.textWork(v.s.size(), line);
    return Convert(v, type, line);
}

// The right side is evaluated only if the left does not decide: a false left settles And, a true
// left settles Or, and calls on the right then do not happen.
Value ShortCircuitExpr::eval(Run& run, Frame& f) const
{
    const bool x = Truth(a->eval(run, f), line);
    if (isAnd ? !x : x)
        return Value::boolean(x);
    return Value::boolean(Truth(b->eval(run, f), line));
}

bool BuiltinCall::constant() const
{
    for (const ExpressionPtr& a : args)
        if (!a->constant())
            return false;
    return true;
}

// The arguments' text is charged before the function runs, the result's text and memory only
// afterwards, when its length is known.
Value BuiltinCall::eval(Run& run, Frame& f) const
{
    std::vector<Value> values;
    values.reserve(args.size());
    Pins pins(run);
    qint64 work = 0;
    for (const ExpressionPtr& a : args) {
        values.push_back(a->eval(run, f));
        pins.add(values.back());
        work += chars(values.back());
    }
    run.textWork(work, line);
    Value result = fn(values, line);
    if (result.kind == Kind::String) {
        run.textWork(result.s.size(), line);
        run.made(textBytes(result.s.size()), line);
    }
    return result;
}

Value UserCall::eval(Run& run, Frame& f) const
{
    // Holds the receiver for the whole call, so that the object survives even if the method
    // overwrites the variable it came from. The receiver is checked for nil before any argument is
    // evaluated.
    Value target;
    Instance* self = nullptr;
    if (object) {
        target = object->eval(run, f);
        self = objectOf(target, line);
    } else if (onSelf) {
        self = f.self;
    }
    std::vector<Value> values;
    // Room for the whole frame, so that the resize in CallMethod need not reallocate.
    values.reserve(size_t(method->frameSize));
    Pins pins(run);
    for (const ExpressionPtr& a : args) {
        values.push_back(a->eval(run, f));
        pins.add(values.back());
    }
    return CallMethod(run, *method, self, std::move(values), line);
}

// Calls a method of the context through Qt's meta-object system, where argv[0] points to the
// result's storage and the arguments start at argv[1]. For a Void method argv[0] stays null.
Value HostCall::eval(Run& run, Frame& f) const
{
    std::vector<QVariant> storage;
    storage.reserve(args.size() + 1);
    std::vector<void*> argv(args.size() + 1, nullptr);
    Pins pins(run);
    for (size_t i = 0; i < args.size(); ++i) {
        const Value v = args[i]->eval(run, f);
        pins.add(v);
        run.textWork(chars(v), line);
        storage.push_back(toHost(v, method.paramTypes[i], line));
    }
    // Pointers are taken only once storage is complete, as they point into its elements.
    for (size_t i = 0; i < storage.size(); ++i)
        argv[i + 1] = storage[i].data();
    QVariant result;
    if (method.resultType != QMetaType::Void) {
        result = QVariant(QMetaType(method.resultType));
        argv[0] = result.data();
    }
    run.step(line);
    // Evaluating the arguments may itself have called the host and ended the context, so this
    // check stands directly before the call. The one after it covers what the operation itself
    // did.
    run.checkAlive(line);
    QMetaObject::metacall(run.context.data(), QMetaObject::InvokeMetaMethod, method.index, argv.data());
    run.checkAlive(line);
    run.checkpoint(line); // the operation may have taken long
    Value out = fromHost(result, method.resultType);
    if (out.kind == Kind::String) {
        if (out.s.size() > MaxTextLength)
            run.fail(line, OutOfMemory, QStringLiteral("text too long"));
        run.textWork(out.s.size(), line);
        run.made(textBytes(out.s.size()), line);
    }
    return out;
}

// Evaluates the arguments before the object exists and announces its memory before allocating it.
// The constructor's result is dropped.
Value NewExpr::eval(Run& run, Frame& f) const
{
    if (run.objects >= MaxObjects)
        throw RuntimeError(line, OutOfMemory, QStringLiteral("too many objects"));
    std::vector<Value> values;
    values.reserve(args.size());
    Pins pins(run);
    for (const ExpressionPtr& a : args) {
        values.push_back(a->eval(run, f));
        pins.add(values.back());
    }
    run.made(qint64(sizeof(Instance) + cls->propertyTypes.size() * sizeof(Value)), line);
    std::shared_ptr<Instance> object(new Instance(cls, &run), InstanceDeleter());
    if (cls->constructor)
        CallMethod(run, *cls->constructor, object.get(), std::move(values), line);
    return Value::object(std::move(object));
}

// ---- Statements ------------------------------------------------------------------------------

Flow ExprStatement::exec(Run& run, Frame& f) const
{
    run.step(line);
    e->eval(run, f);
    return Flow::Next;
}

// The right side is evaluated before the target object, so calls on the right take effect before
// the object is looked up.
Flow AssignStatement::exec(Run& run, Frame& f) const
{
    run.step(line);
    Value v = value->eval(run, f);
    switch (where) {
    case Store::Local:
        f.slots[size_t(slot)] = std::move(v);
        break;
    case Store::Global:
        run.globals[size_t(slot)] = std::move(v);
        break;
    case Store::Member:
        if (object) {
            Pins pins(run);
            pins.add(v);
            const Value o = object->eval(run, f);
            objectOf(o, line)->fields[size_t(slot)] = std::move(v);
        } else {
            if (!f.self)
                throw RuntimeError(line, NilObject);
            f.self->fields[size_t(slot)] = std::move(v);
        }
        break;
    }
    return Flow::Next;
}

Flow IfStatement::exec(Run& run, Frame& f) const
{
    run.step(line);
    for (size_t i = 0; i < conditions.size(); ++i)
        if (Truth(conditions[i]->eval(run, f), conditions[i]->line))
            return ExecBlock(bodies[i], run, f);
    // One body more than conditions means an Else: If, ElseIf and Else give two conditions and
    // three bodies.
    if (bodies.size() > conditions.size())
        return ExecBlock(bodies.back(), run, f);
    return Flow::Next;
}

Flow ForStatement::exec(Run& run, Frame& f) const
{
    run.step(line);
    // Frames and the globals keep their size for the whole run, so the reference stays good.
    Value& var = where == Store::Local ? f.slots[size_t(slot)] : run.globals[size_t(slot)];
    // Start, end and step are evaluated once, before the variable changes: with i at 2, a loop
    // from i to i + 3 runs from 2 to 5.
    const Value first = from->eval(run, f);
    const Value last = to->eval(run, f);
    const Value by = step ? step->eval(run, f) : Convert(Value::integer(1), varType, line);
    // The sign of the step picks the end test. From 3 to 1 by -1 the body sees 3, 2 and 1, and the
    // loop ends at 0. A step of 0 counts as upward.
    const Op beyond = by.number() >= 0 ? Op::Gt : Op::Lt;
    var = first;
    for (;;) {
        if (Truth(Binary(beyond, var, last, line), line))
            return Flow::Next;
        run.step(line);
        const Flow flow = ExecBlock(body, run, f);
        if (flow == Flow::ExitFor)
            return Flow::Next;
        if (flow != Flow::Next)
            return flow;
        // Adds to the variable's current value, so a change made in the body counts. After a full
        // loop from 1 to 3 the variable holds 4.
        var = Convert(Binary(Op::Add, var, by, line), varType, line);
    }
}

Flow WhileStatement::exec(Run& run, Frame& f) const
{
    for (;;) {
        // Charged before each test of the condition, so that a loop with an empty body uses up
        // steps too.
        run.step(line);
        if (!Truth(condition->eval(run, f), line))
            return Flow::Next;
        const Flow flow = ExecBlock(body, run, f);
        if (flow == Flow::ExitWhile)
            return Flow::Next;
        if (flow != Flow::Next)
            return flow;
    }
}

// Evaluates the subject once and runs the first clause that matches, with no fall-through. An else
// clause matches as soon as it is reached, so clauses after it are not tried.
Flow SelectStatement::exec(Run& run, Frame& f) const
{
    run.step(line);
    const Value v = subject->eval(run, f);
    Pins pins(run);
    pins.add(v);
    for (const Clause& clause : clauses) {
        bool match = clause.isElse;
        for (size_t i = 0; !match && i < clause.tests.size(); ++i) {
            const Test& t = clause.tests[i];
            run.textWork(chars(v), clause.line);
            // Both ends of a range belong to it: 5 matches 1 to 5. The upper bound is evaluated
            // only if the lower one holds.
            if (t.upper)
                match = Truth(Binary(Op::Ge, v, t.value->eval(run, f), clause.line), clause.line) &&
                        Truth(Binary(Op::Le, v, t.upper->eval(run, f), clause.line), clause.line);
            else
                match = Truth(Binary(t.op, v, t.value->eval(run, f), clause.line), clause.line);
        }
        if (match)
            return ExecBlock(clause.body, run, f);
    }
    return Flow::Next;
}

// Leaves the result in the frame, where CallMethod picks it up once Return has passed through the
// enclosing blocks.
Flow ReturnStatement::exec(Run& run, Frame& f) const
{
    run.step(line);
    if (value)
        f.result = value->eval(run, f);
    return Flow::Return;
}

} // namespace Scripting
