#include "platform/script/ScriptCode.h"

#include "platform/script/ScriptContext.h"
#include "platform/script/ScriptErrors.h"

#include <QMetaObject>
#include <QVariant>
#include <limits>

namespace Scripting {

namespace {

// The stack a run may take below its start; calls that would need more end the run.
constexpr std::ptrdiff_t kMaxStack = 2 * 1024 * 1024;

Instance* objectOf(const Value& v, int line)
{
    if (v.kind != Kind::Object)
        throw RuntimeError(line, NilObject);
    return v.o.get();
}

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

Run::Run(const Program& program, ScriptContext* context, std::shared_ptr<bool> alive, qint64 budget)
    : program(program), context(context), alive(std::move(alive)), budget(budget)
{
    globals.reserve(program.globalTypes.size());
    for (const Type& t : program.globalTypes)
        globals.push_back(DefaultOf(t));
}

Run::~Run()
{
    release();
}

void Run::throwBudget(int line)
{
    throw RuntimeError(line, StepBudgetUsedUp, QStringLiteral("more than %1 steps").arg(budget));
}

void Run::checkAlive() const
{
    if (!*alive || !context)
        throw RunAbandoned{};
}

void Run::release()
{
    std::vector<std::shared_ptr<Instance>> all;
    for (Instance* i = firstObject; i; i = i->next)
        all.push_back(i->shared_from_this());
    for (const std::shared_ptr<Instance>& i : all)
        i->fields.clear();
    globals.clear();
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
        Instance* next = pending.back();
        pending.pop_back();
        delete next;
    }
    deleting = false;
}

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
    if (run.depth >= MaxCallDepth || run.stackBase - &probe > kMaxStack)
        throw RuntimeError(line, CallsTooDeep, method.name);
    Frame frame;
    frame.slots = std::move(args);
    frame.slots.resize(size_t(method.frameSize));
    frame.self = self;
    struct Depth
    {
        explicit Depth(Run& r) : r(r) { ++r.depth; }
        ~Depth() { --r.depth; }
        Run& r;
    } depth(run);
    if (ExecBlock(method.body, run, frame) == Flow::Return && method.isFunction && frame.result.kind != Kind::Empty)
        return std::move(frame.result);
    return method.isFunction ? DefaultOf(method.result) : Value();
}

// ---- Expressions -----------------------------------------------------------------------------

Value GlobalGet::eval(Run& run, Frame&) const
{
    return run.globals[size_t(slot)];
}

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
    const Value o = object->eval(run, f);
    return objectOf(o, line)->fields[size_t(slot)];
}

Value BinaryExpr::eval(Run& run, Frame& f) const
{
    Value x = a->eval(run, f);
    return Binary(op, x, b->eval(run, f), line);
}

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

Value BuiltinCall::eval(Run& run, Frame& f) const
{
    std::vector<Value> values;
    values.reserve(args.size());
    for (const ExpressionPtr& a : args)
        values.push_back(a->eval(run, f));
    return fn(values, line);
}

Value UserCall::eval(Run& run, Frame& f) const
{
    Value target;
    Instance* self = nullptr;
    if (object) {
        target = object->eval(run, f);
        self = objectOf(target, line);
    } else if (onSelf) {
        self = f.self;
    }
    std::vector<Value> values;
    values.reserve(size_t(method->frameSize));
    for (const ExpressionPtr& a : args)
        values.push_back(a->eval(run, f));
    return CallMethod(run, *method, self, std::move(values), line);
}

Value HostCall::eval(Run& run, Frame& f) const
{
    std::vector<QVariant> storage;
    storage.reserve(args.size() + 1);
    std::vector<void*> argv(args.size() + 1, nullptr);
    for (size_t i = 0; i < args.size(); ++i) {
        storage.push_back(toHost(args[i]->eval(run, f), method.paramTypes[i], line));
        argv[i + 1] = storage.back().data();
    }
    QVariant result;
    if (method.resultType != QMetaType::Void) {
        result = QVariant(QMetaType(method.resultType));
        argv[0] = result.data();
    }
    run.step(line);
    run.checkAlive();
    QMetaObject::metacall(run.context.data(), QMetaObject::InvokeMetaMethod, method.index, argv.data());
    run.checkAlive();
    return fromHost(result, method.resultType);
}

Value NewExpr::eval(Run& run, Frame& f) const
{
    if (run.objects >= MaxObjects)
        throw RuntimeError(line, OutOfMemory, QStringLiteral("too many objects"));
    std::vector<Value> values;
    values.reserve(args.size());
    for (const ExpressionPtr& a : args)
        values.push_back(a->eval(run, f));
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
    if (bodies.size() > conditions.size())
        return ExecBlock(bodies.back(), run, f);
    return Flow::Next;
}

Flow ForStatement::exec(Run& run, Frame& f) const
{
    run.step(line);
    // Frames and the globals keep their size for the whole run, so the reference stays good.
    Value& var = where == Store::Local ? f.slots[size_t(slot)] : run.globals[size_t(slot)];
    const Value first = from->eval(run, f);
    const Value last = to->eval(run, f);
    const Value by = step ? step->eval(run, f) : Convert(Value::integer(1), varType, line);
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
        var = Convert(Binary(Op::Add, var, by, line), varType, line);
    }
}

Flow WhileStatement::exec(Run& run, Frame& f) const
{
    for (;;) {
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

Flow SelectStatement::exec(Run& run, Frame& f) const
{
    run.step(line);
    const Value v = subject->eval(run, f);
    for (const Clause& clause : clauses) {
        bool match = clause.isElse;
        for (size_t i = 0; !match && i < clause.tests.size(); ++i) {
            const Test& t = clause.tests[i];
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

Flow ReturnStatement::exec(Run& run, Frame& f) const
{
    run.step(line);
    if (value)
        f.result = value->eval(run, f);
    return Flow::Return;
}

} // namespace Scripting
