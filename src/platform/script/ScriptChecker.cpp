/*
 * Turns the syntax tree of a program into typed code that can be run, or throws the CompileError
 * that comes first in the source. One Binder serves one check: it declares all classes, then their
 * members and the functions, then binds the main program and at last the bodies, so that names are
 * known before code that uses them. Binding an expression finds what its names mean, checks the
 * types, inserts conversions and works out constant parts. The state of the method at hand is
 * reached through one pointer, which most helpers read. Classes that refer to nothing in the
 * program around them are kept in a cache shared by all checks.
 */
#include "platform/script/ScriptChecker.h"

#include "platform/script/ScriptBuiltins.h"
#include "platform/script/ScriptContext.h"
#include "platform/script/ScriptErrors.h"

#include <QMutex>
#include <algorithm>
#include <map>
#include <optional>

namespace Scripting::Checker {

using namespace Syntax;

namespace {

// Classes checked before, by their syntax tree and the context class they were checked against.
struct CachedClass
{
    std::shared_ptr<const ClassDecl> decl; // keeps the key alive
    std::shared_ptr<const ClassCode> code;
};
// Held only while the cache is searched or filled, not while a class is bound. Two threads may
// thus bind the same class at once; the later one replaces the entry, and each program keeps the
// code it holds.
QMutex g_cacheMutex;
// The context class is part of the key because the same source binds to other operations under
// another context. The tree is known by its address, so it has to stay alive as long as its entry.
std::map<std::pair<const ClassDecl*, const QMetaObject*>, CachedClass> g_classCache;
constexpr size_t kClassCacheSize = 16;

const Type kVoid = Type::of(Base::Void);
const Type kBoolean = Type::of(Base::Boolean);
const Type kInteger = Type::of(Base::Integer);
const Type kDouble = Type::of(Base::Double);
const Type kString = Type::of(Base::String);
const Type kVariant = Type::of(Base::Variant);
const Type kNil = Type::of(Base::Nil);

QString typeName(const Type& t)
{
    switch (t.base) {
    case Base::Void:
        return QStringLiteral("no value");
    case Base::Boolean:
        return QStringLiteral("Boolean");
    case Base::Integer:
        return QStringLiteral("Integer");
    case Base::Double:
        return QStringLiteral("Double");
    case Base::String:
        return QStringLiteral("String");
    case Base::Variant:
        return QStringLiteral("Variant");
    case Base::Object:
        return t.cls ? t.cls->name : QStringLiteral("Object");
    case Base::Nil:
        return QStringLiteral("Nil");
    }
    return QString();
}

Type typeOf(const Value& v)
{
    switch (v.kind) {
    case Kind::Boolean:
        return kBoolean;
    case Kind::Integer:
        return kInteger;
    case Kind::Double:
        return kDouble;
    case Kind::String:
        return kString;
    default:
        return kVariant;
    }
}

// Maps the types of the context's operations to script types. A result of a type not listed
// becomes Void, so such a call can stand as a statement but not be used as a value.
Type hostType(int metaType)
{
    switch (metaType) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return kInteger;
    case QMetaType::Double:
        return kDouble;
    case QMetaType::Bool:
        return kBoolean;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return kString;
    default:
        return kVoid;
    }
}

// Looks at the bound code, not the syntax, because a bare name may be a variable or a call without
// arguments, and only binding tells which.
bool isCall(const Expression* e)
{
    return dynamic_cast<const UserCall*>(e) || dynamic_cast<const HostCall*>(e) || dynamic_cast<const BuiltinCall*>(e);
}

struct ClassEntry
{
    std::shared_ptr<const ClassDecl> decl;
    std::shared_ptr<const ClassCode> code;
    // Points to the same object as code, but allows changes; it is owned through code.
    ClassCode* building = nullptr; // the class being made; nullptr for one taken from the cache
    // Once set, the class is not put in the cache, since its code depends on this one program.
    bool outside = false;          // refers to something outside itself
    // The methods belong to decl and their code to the class, so both raw pointers live as long as
    // this entry.
    std::vector<std::pair<const Method*, MethodCode*>> bodies;
};

struct GlobalEntry
{
    // Index into the program's globalTypes; -1 for a constant, which has no storage because its
    // value is put in wherever it is named.
    int slot = -1;
    Type type;
    bool isConst = false;
    Value value;
};

struct Local
{
    int slot = -1;
    Type type;
    bool isConst = false;
    Value value;
};

// The method (or the main program) being checked.
struct MethodState
{
    // nullptr in the main program and in functions outside classes.
    const ClassCode* cls = nullptr;
    ClassEntry* classEntry = nullptr;
    bool isMain = false;
    bool isFunction = false;
    Type result = kVoid;
    // From the outermost scope to the innermost. In the main program a single scope means the
    // global level, where names go to m_globals instead.
    std::vector<QHash<QString, Local>> scopes;
    // Only grows: blocks side by side get different slots, and the final count is the frame's
    // size.
    int nextSlot = 0;
    // Counts the open loops of this kind, to tell whether an Exit has something to leave.
    int forDepth = 0;
    int whileDepth = 0;
};

class Binder
{
public:
    explicit Binder(const QMetaObject* context)
        : m_context(context), m_host(context ? &ScriptContext::Operations(context) : nullptr)
    {
    }

    // Declarations first (a fault there ends the check); then the main program statement by
    // statement and every method body, each on after a fault of another, so that the fault
    // reported is the first in the source, not the first that the checking order meets.
    std::shared_ptr<const Scripting::Program> bind(const Syntax::Program& syntax)
    {
        m_program = std::make_shared<Scripting::Program>();
        declareClasses(syntax);
        // All class names are known by now, so members may refer to classes further down the
        // source. Classes from the cache have their members already and must not be changed, as
        // other programs share them.
        for (const QString& key : m_classOrder)
            if (m_classes[key].building)
                declareMembers(m_classes[key]);
        declareFunctions(syntax);
        // Comes before the function and class bodies because it declares the globals they may use.
        bindMain(syntax);
        for (const auto& [method, code] : m_functionBodies)
            attempt([&] { bindBody(*method, *code, nullptr, nullptr); });
        for (const QString& key : m_classOrder)
            if (m_classes[key].building)
                bindClassBodies(m_classes[key]);
        if (m_fault)
            throw *m_fault;
        // Cached classes are added as well: types and calls hold plain pointers to class code, and
        // the program's shared pointers keep it alive.
        for (const QString& key : m_classOrder)
            m_program->classes.push_back(m_classes[key].code);
        return m_program;
    }

private:
    // ---- Declarations --------------------------------------------------------------------

    void declareClasses(const Syntax::Program& syntax)
    {
        for (const TopItem& item : syntax.items) {
            if (!item.cls)
                continue;
            if (m_classes.contains(item.cls->key))
                throw CompileError(item.cls->line, DuplicateName, item.cls->name);
            m_classOrder.push_back(item.cls->key);
            ClassEntry entry;
            entry.decl = item.cls;
            {
                // The code found is shared, not copied, so the lock is needed only for the lookup.
                QMutexLocker lock(&g_cacheMutex);
                const auto cached = g_classCache.find({item.cls.get(), m_context});
                if (cached != g_classCache.end())
                    entry.code = cached->second.code;
            }
            if (!entry.code) {
                auto code = std::make_shared<ClassCode>();
                code->name = item.cls->name;
                // Taken before the pointer becomes one to const; this is the only way left to fill
                // the class.
                entry.building = code.get();
                entry.code = std::move(code);
            }
            m_classes.insert(item.cls->key, std::move(entry));
        }
    }

    Type resolveType(const TypeName& t)
    {
        // Built-in names are tried before classes. The sizes do not matter to the script: int32
        // and int64 are the same Integer, single and double the same Double.
        const QString& k = t.key;
        if (k == QLatin1String("integer") || k == QLatin1String("int32") || k == QLatin1String("int64") ||
            k == QLatin1String("long"))
            return kInteger;
        if (k == QLatin1String("double") || k == QLatin1String("single"))
            return kDouble;
        if (k == QLatin1String("string"))
            return kString;
        if (k == QLatin1String("boolean"))
            return kBoolean;
        if (k == QLatin1String("variant"))
            return kVariant;
        const auto it = m_classes.find(k);
        if (it == m_classes.end())
            throw CompileError(t.line, UnknownType, t.name);
        touchClass(&*it);
        return Type::object(it->code.get());
    }

    // A declaration or a body of the class being checked refers to `entry`.
    void touchClass(const ClassEntry* entry)
    {
        // The first case is a body being bound, the second a member being declared. A class may
        // name itself and still be cached: a Node with a property of type Node is fine, but a List
        // with one of type Node holds a pointer to the code of another class, which belongs to
        // this program.
        if (m_state && m_state->classEntry && m_state->classEntry != entry)
            m_state->classEntry->outside = true;
        else if (m_declaring && m_declaring != entry)
            m_declaring->outside = true;
    }
    // For uses of globals and functions. These occur only in bodies, so the declaring case is not
    // needed here.
    void touchOutside()
    {
        if (m_state && m_state->classEntry)
            m_state->classEntry->outside = true;
    }

    std::unique_ptr<MethodCode> signature(const Method& m, const ClassCode* owner)
    {
        auto code = std::make_unique<MethodCode>();
        code->name = m.name;
        code->line = m.line;
        code->isFunction = m.isFunction;
        code->owner = owner;
        for (size_t i = 0; i < m.params.size(); ++i) {
            const Param& p = m.params[i];
            // A setter receives the assigned value as its single parameter and gives nothing back;
            // setterCall relies on this when it takes the first parameter.
            if (p.assigns && (m.isFunction || m.params.size() != 1))
                throw CompileError(p.line, SyntaxError,
                                   QStringLiteral("Assigns belongs to the one parameter of a Sub"));
            code->assigns = code->assigns || p.assigns;
            // Parameters and results without a written type are Variant, and a Sub has the result
            // Void.
            code->params.push_back(p.type.present() ? resolveType(p.type) : kVariant);
        }
        code->result = m.isFunction ? (m.returnType.present() ? resolveType(m.returnType) : kVariant) : kVoid;
        return code;
    }

    // Adds a method under its name: one method a name, or a getter and a setter.
    static void addNamed(QHash<QString, std::vector<const MethodCode*>>& named, const Method& m, const MethodCode* code)
    {
        std::vector<const MethodCode*>& list = named[m.key];
        // Allows at most one method and one setter under a name, and only if the method has no
        // parameters. Function Size() goes with Sub Size(Assigns v), but Function Size(i) does
        // not.
        for (const MethodCode* other : list)
            if (other->assigns == code->assigns || (code->assigns && other->params.size() != 0) ||
                (other->assigns && code->params.size() != 0))
                throw CompileError(m.line, DuplicateName, m.name);
        list.push_back(code);
    }

    void declareMembers(ClassEntry& entry)
    {
        // Lets resolveType note the other classes that a property or signature names. If a fault
        // leaves it set, nothing follows that would read it, as a fault in a declaration ends the
        // check.
        m_declaring = &entry;
        ClassCode& cls = *entry.building;
        const ClassDecl& decl = *entry.decl;
        for (const DimItem& p : decl.properties) {
            if (cls.properties.contains(p.key))
                throw CompileError(p.line, DuplicateName, p.name);
            // The index is the place in propertyNames and propertyTypes and also what MemberGet
            // and member assignments use, so the three must grow together.
            cls.properties.insert(p.key, int(cls.propertyNames.size()));
            cls.propertyNames.push_back(p.name);
            cls.propertyTypes.push_back(resolveType(p.type));
        }
        for (const std::shared_ptr<const Method>& m : decl.methods) {
            // Properties and methods share one set of names. All properties are in by now, so
            // their order in the source does not matter.
            if (cls.properties.contains(m->key))
                throw CompileError(m->line, DuplicateName, m->name);
            std::unique_ptr<MethodCode> code = signature(*m, &cls);
            // Known by its name alone. It is also entered among the methods, where addNamed
            // refuses a second one, so a class has at most one Constructor.
            if (m->key == QLatin1String("constructor")) {
                if (m->isFunction || code->assigns)
                    throw CompileError(m->line, SyntaxError, QStringLiteral("a Constructor is a Sub"));
                cls.constructor = code.get();
            }
            addNamed(cls.methods, *m, code.get());
            // The plain pointers are taken before the code moves into ownMethods; the move changes
            // the owner, not the address.
            entry.bodies.emplace_back(m.get(), code.get());
            cls.ownMethods.push_back(std::move(code));
        }
        m_declaring = nullptr;
    }

    void declareFunctions(const Syntax::Program& syntax)
    {
        for (const TopItem& item : syntax.items) {
            if (!item.method)
                continue;
            // No owner marks a function outside classes. Its types may name any class, which is
            // why the classes are declared first.
            std::unique_ptr<MethodCode> code = signature(*item.method, nullptr);
            addNamed(m_functions, *item.method, code.get());
            m_functionBodies.emplace_back(item.method.get(), code.get());
            m_program->functions.push_back(std::move(code));
        }
    }

    // ---- Bodies --------------------------------------------------------------------------

    // Runs a step of the check; a fault is kept when it comes before those kept so far.
    template <typename F> bool attempt(F&& step)
    {
        try {
            step();
            return true;
        } catch (const CompileError& e) {
            // Bodies are not bound in source order, so the smaller line wins. On equal lines the
            // fault met first stays.
            if (!m_fault || e.line < m_fault->line)
                m_fault = e;
            // The state is a local variable of bindBody, gone once the fault has left it, so the
            // pointer must not outlive it.
            m_state = nullptr;
            return false;
        }
    }

    void bindMain(const Syntax::Program& syntax)
    {
        MethodState state;
        state.isMain = true;
        state.scopes.emplace_back();
        m_state = &state;
        for (const TopItem& item : syntax.items) {
            if (!item.statement)
                continue;
            const Stmt& s = *item.statement;
            if (attempt([&] { statement(s, m_program->main); }))
                continue;
            // Go on after the faulty statement as if it had declared its names.
            m_state = &state;
            // A fault inside a block leaves its scopes and loop counts behind. Without going back
            // to one scope, the next top-level Dim would be taken for a local one.
            state.scopes.resize(1);
            state.forDepth = state.whileDepth = 0;
            // The names not yet declared become Variant globals. Otherwise a function higher up in
            // the source that uses one would raise UndeclaredName on an earlier line and hide the
            // real fault.
            if (s.kind == StmtKind::Dim || s.kind == StmtKind::Const)
                for (const DimItem& item : s.items)
                    if (!m_globals.contains(item.key) && !m_functions.contains(item.key)) {
                        const int slot = int(m_program->globalTypes.size());
                        m_program->globalTypes.push_back(kVariant);
                        m_globals.insert(item.key, GlobalEntry{slot, kVariant, false, Value()});
                    }
        }
        // Covers only variables declared in blocks and loops of the main program; the globals are
        // counted in globalTypes.
        m_program->mainFrameSize = state.nextSlot;
        m_state = nullptr;
    }

    void bindBody(const Method& m, MethodCode& code, const ClassCode* cls, ClassEntry* entry)
    {
        MethodState state;
        state.cls = cls;
        state.classEntry = entry;
        state.isFunction = m.isFunction;
        state.result = code.result;
        state.scopes.emplace_back();
        for (size_t i = 0; i < m.params.size(); ++i) {
            const Param& p = m.params[i];
            // Parameters take the slots 0, 1, 2 and so on in their order, before any variable of
            // the body. They have a scope outside the body's own, yet the body cannot redeclare
            // them, because checkNewName looks through all scopes.
            if (state.scopes.front().contains(p.key))
                throw CompileError(p.line, DuplicateName, p.name);
            state.scopes.front().insert(p.key, Local{state.nextSlot++, code.params[i], false, Value()});
        }
        m_state = &state;
        block(m.body, code.body);
        // Known only after the body is bound, since every Dim and loop variable in it takes
        // another slot.
        code.frameSize = state.nextSlot;
        m_state = nullptr;
    }

    void bindClassBodies(ClassEntry& entry)
    {
        bool checked = true;
        // attempt stands left of && so that it runs for every method, even after one has failed;
        // the other way round, later bodies would go unchecked.
        for (const auto& [method, code] : entry.bodies)
            checked = attempt([&] { bindBody(*method, *code, entry.building, &entry); }) && checked;
        // Code with a fault is incomplete, and code that refers outside itself belongs to this
        // program, so neither may be given to another check.
        if (!checked || entry.outside)
            return;
        QMutexLocker lock(&g_cacheMutex);
        // A full cache is emptied as a whole. Programs in use keep their classes through their own
        // pointers; only later checks have to bind them anew.
        if (g_classCache.size() >= kClassCacheSize)
            g_classCache.clear();
        g_classCache[{entry.decl.get(), m_context}] = CachedClass{entry.decl, entry.code};
    }

    void block(const Block& in, Statements& out)
    {
        // The scope is not removed when a statement throws; bindMain cuts the scopes back itself,
        // and a method's state is given up.
        m_state->scopes.emplace_back();
        for (const StmtPtr& s : in)
            statement(*s, out);
        m_state->scopes.pop_back();
    }

    // A Dim inside an If or a loop of the main program has more than one scope open and so makes a
    // local variable.
    bool atGlobalLevel() const { return m_state->isMain && m_state->scopes.size() == 1; }

    // A new name in the innermost scope (or among the globals).
    void checkNewName(const QString& key, const QString& name, int line)
    {
        // A global may not share its name with a function, as both are found by the same plain
        // name.
        if (atGlobalLevel()) {
            if (m_globals.contains(key) || m_functions.contains(key))
                throw CompileError(line, DuplicateName, name);
            return;
        }
        // Looks through the enclosing scopes too, so an inner block cannot redeclare a name of an
        // outer one, while blocks side by side can use the same name. Globals are not looked at: a
        // local may hide them.
        for (const QHash<QString, Local>& scope : m_state->scopes)
            if (scope.contains(key))
                throw CompileError(line, DuplicateName, name);
    }

    void statement(const Stmt& s, Statements& out)
    {
        switch (s.kind) {
        case StmtKind::Dim:
            // The items are declared one after another, so a later one can use an earlier one: Dim
            // a = 1, b = a.
            for (const DimItem& item : s.items)
                out.push_back(dim(item));
            return;
        case StmtKind::Const:
            // Yields no statement: the value is worked out here and put in where the name is used.
            constant(s.items.front());
            return;
        case StmtKind::Assign:
            out.push_back(assignment(s));
            return;
        case StmtKind::Call:
            out.push_back(callStatement(*s.value));
            return;
        case StmtKind::If: {
            auto code = std::make_unique<IfStatement>(s.line);
            for (const IfBranch& b : s.branches) {
                // There are as many bodies as conditions, and one more when there is an Else,
                // which makes the last body the Else.
                code->conditions.push_back(condition(*b.condition));
                code->bodies.emplace_back();
                block(b.body, code->bodies.back());
            }
            if (s.hasElse) {
                code->bodies.emplace_back();
                block(s.elseBody, code->bodies.back());
            }
            out.push_back(std::move(code));
            return;
        }
        case StmtKind::For:
            out.push_back(forLoop(s));
            return;
        case StmtKind::While: {
            auto code = std::make_unique<WhileStatement>(s.line);
            code->condition = condition(*s.value);
            ++m_state->whileDepth;
            block(s.body, code->body);
            --m_state->whileDepth;
            out.push_back(std::move(code));
            return;
        }
        case StmtKind::Select:
            out.push_back(select(s));
            return;
        case StmtKind::Return: {
            // The main program is not a Function, so it may use Return, but without a value.
            if (m_state->isFunction && !s.value)
                throw CompileError(s.line, ReturnMisplaced, QStringLiteral("a Function returns a value"));
            if (!m_state->isFunction && s.value)
                throw CompileError(s.line, ReturnMisplaced, QStringLiteral("only a Function returns a value"));
            out.push_back(std::make_unique<ReturnStatement>(
                s.line, s.value ? convert(expr(*s.value), m_state->result, s.line) : nullptr));
            return;
        }
        case StmtKind::Exit: {
            // Exit Sub and Exit Function end the method with the same flow as a return. The loop
            // kinds need only one open loop of that kind, not the innermost: Exit For is accepted
            // in a While that stands in a For.
            Flow flow = Flow::Return;
            bool fits = false;
            switch (s.exitWhat) {
            case Kw::For:
                fits = m_state->forDepth > 0;
                flow = Flow::ExitFor;
                break;
            case Kw::While:
                fits = m_state->whileDepth > 0;
                flow = Flow::ExitWhile;
                break;
            case Kw::Sub:
                fits = !m_state->isMain && !m_state->isFunction;
                break;
            case Kw::Function:
                fits = m_state->isFunction;
                break;
            default:
                break;
            }
            if (!fits)
                throw CompileError(s.line, ExitMisplaced);
            out.push_back(std::make_unique<ExitStatement>(s.line, flow));
            return;
        }
        }
    }

    StatementPtr dim(const DimItem& item)
    {
        checkNewName(item.key, item.name, item.line);
        Type type = kVariant;
        ExpressionPtr value;
        if (item.type.present()) {
            type = resolveType(item.type);
            if (item.init)
                value = convert(expr(*item.init), type, item.line);
        } else if (item.init) {
            // The value is bound before the name is entered, so it cannot refer to the variable
            // itself. The variable takes the type of its value: Integer for 5, but Variant for
            // Nil, which would otherwise allow nothing else to be stored.
            value = expr(*item.init);
            type = value->type.base == Base::Nil ? kVariant : value->type;
        }
        // Without a value the Dim still stores the default, so a variable declared in a loop's
        // body starts anew in every pass.
        if (!value)
            value = std::make_unique<ConstantExpr>(item.line, type, DefaultOf(type));
        if (atGlobalLevel()) {
            const int slot = int(m_program->globalTypes.size());
            m_program->globalTypes.push_back(type);
            m_globals.insert(item.key, GlobalEntry{slot, type, false, Value()});
            return std::make_unique<AssignStatement>(item.line, Store::Global, slot, nullptr, std::move(value));
        }
        const int slot = m_state->nextSlot++;
        m_state->scopes.back().insert(item.key, Local{slot, type, false, Value()});
        return std::make_unique<AssignStatement>(item.line, Store::Local, slot, nullptr, std::move(value));
    }

    void constant(const DimItem& item)
    {
        checkNewName(item.key, item.name, item.line);
        ExpressionPtr e = expr(*item.init);
        if (item.type.present())
            e = convert(std::move(e), resolveType(item.type), item.line);
        // Two separate demands: the expression must be made of constants, and working it out must
        // succeed. A fault there is reported now, since there is no statement that could raise it
        // in the run.
        if (!e->constant())
            throw CompileError(item.line, ConstantExpected, item.name);
        Value v;
        if (!fold(*e, &v))
            throw CompileError(item.line, ConstantExpected, item.name);
        const Type type = e->type.base == Base::Nil ? kVariant : e->type;
        if (atGlobalLevel())
            m_globals.insert(item.key, GlobalEntry{-1, type, true, v});
        else
            m_state->scopes.back().insert(item.key, Local{-1, type, true, v});
    }

    StatementPtr assignment(const Stmt& s)
    {
        const Expr& target = *s.target;
        if (target.kind == ExprKind::Name) {
            // The search goes from the nearest meaning outwards: local variable, property, method
            // of the class, global, function. The first that has the name decides, even if it
            // cannot be assigned.
            if (const Local* local = findLocal(target.key)) {
                if (local->isConst)
                    throw CompileError(target.line, NotAssignable, target.name);
                return std::make_unique<AssignStatement>(s.line, Store::Local, local->slot, nullptr,
                                                         convert(expr(*s.value), local->type, s.line));
            }
            if (const ClassCode* cls = m_state->cls) {
                // No object in the statement stands for the object whose method is running.
                if (const auto p = cls->properties.constFind(target.key); p != cls->properties.constEnd())
                    return std::make_unique<AssignStatement>(
                        s.line, Store::Member, *p, nullptr,
                        convert(expr(*s.value), cls->propertyTypes[size_t(*p)], s.line));
                // Any method of that name ends the search. Without a setter among them setterCall
                // raises NotAssignable, even if a global of that name exists.
                if (const auto m = cls->methods.constFind(target.key); m != cls->methods.constEnd())
                    return setterCall(*m, nullptr, true, s, target);
            }
            if (const auto g = m_globals.constFind(target.key); g != m_globals.constEnd()) {
                if (g->isConst)
                    throw CompileError(target.line, NotAssignable, target.name);
                touchOutside();
                return std::make_unique<AssignStatement>(s.line, Store::Global, g->slot, nullptr,
                                                         convert(expr(*s.value), g->type, s.line));
            }
            if (const auto f = m_functions.constFind(target.key); f != m_functions.constEnd()) {
                touchOutside();
                return setterCall(*f, nullptr, false, s, target);
            }
            // The name exists but is no variable, which deserves another message than an unknown
            // name.
            if ((m_host && m_host->contains(target.key)) || Builtins::Find(target.key))
                throw CompileError(target.line, NotAssignable, target.name);
            throw CompileError(target.line, UndeclaredName, target.name);
        }
        if (target.kind == ExprKind::Member) {
            ExpressionPtr object = expr(*target.left);
            const ClassCode* cls = classOf(*object, target);
            if (const auto p = cls->properties.constFind(target.key); p != cls->properties.constEnd())
                return std::make_unique<AssignStatement>(
                    s.line, Store::Member, *p, std::move(object),
                    convert(expr(*s.value), cls->propertyTypes[size_t(*p)], s.line));
            if (const auto m = cls->methods.constFind(target.key); m != cls->methods.constEnd())
                return setterCall(*m, std::move(object), false, s, target);
            throw CompileError(target.line, NoSuchMember, cls->name + QLatin1Char('.') + target.name);
        }
        throw CompileError(target.line, NotAssignable);
    }

    StatementPtr setterCall(const std::vector<const MethodCode*>& methods, ExpressionPtr object, bool onSelf,
                            const Stmt& s, const Expr& target)
    {
        for (const MethodCode* m : methods) {
            // Passes over the getter. addNamed allows a single setter per name, so the object and
            // the value are handed over once at most.
            if (!m->assigns)
                continue;
            std::vector<ExpressionPtr> args;
            args.push_back(convert(expr(*s.value), m->params.front(), s.line));
            auto call = std::make_unique<UserCall>(s.line, kVoid, m, std::move(object), std::move(args));
            call->onSelf = onSelf;
            return std::make_unique<ExprStatement>(std::move(call));
        }
        throw CompileError(target.line, NotAssignable, target.name);
    }

    StatementPtr callStatement(const Expr& e)
    {
        ExpressionPtr call;
        // Uses anyExpr because expr would refuse a call without a value, the usual case for a
        // statement. A name that turns out to be a variable is refused below.
        if (e.kind == ExprKind::Call || e.kind == ExprKind::Name || e.kind == ExprKind::Member)
            call = anyExpr(e);
        if (!call || !isCall(call.get()))
            throw CompileError(e.line, SyntaxError, QStringLiteral("a statement needs a call or an assignment"));
        return std::make_unique<ExprStatement>(std::move(call));
    }

    StatementPtr forLoop(const Stmt& s)
    {
        auto code = std::make_unique<ForStatement>(s.line);
        // Holds the loop's own variable, so the name ends with the loop and can be used again by
        // the next one.
        m_state->scopes.emplace_back();
        const DimItem& var = s.loopVar;
        // The limits are bound before the variable is declared, so a name in them means what it
        // meant before the loop.
        ExpressionPtr from = expr(*s.from);
        ExpressionPtr to = expr(*s.to);
        ExpressionPtr step = s.step ? expr(*s.step) : nullptr;
        // A written type always makes a new variable; without one, an existing local and then an
        // existing global is used.
        const Local* local = var.type.present() ? nullptr : findLocal(var.key);
        const auto global = m_globals.constFind(var.key);
        if (var.type.present() || (!local && global == m_globals.constEnd())) {
            // A loop variable of its own, for the loop.
            Type type = kInteger;
            // Integer if start, end and step all are, otherwise Double: For i = 1 To 10 Step 0.5
            // counts with a Double.
            if (var.type.present())
                type = resolveType(var.type);
            else if (!(from->type == kInteger && to->type == kInteger && (!step || step->type == kInteger)))
                type = kDouble;
            // Refused rather than hidden, as a plain name in a class's code otherwise means the
            // property.
            if (m_state->cls && m_state->cls->properties.contains(var.key))
                throw CompileError(var.line, TypeMismatch, QStringLiteral("a property cannot count a For loop"));
            checkNewName(var.key, var.name, var.line);
            const int slot = m_state->nextSlot++;
            m_state->scopes.back().insert(var.key, Local{slot, type, false, Value()});
            code->where = Store::Local;
            code->slot = slot;
            code->varType = type;
        } else if (local) {
            if (local->isConst)
                throw CompileError(var.line, NotAssignable, var.name);
            code->where = Store::Local;
            code->slot = local->slot;
            code->varType = local->type;
        } else {
            if (global->isConst)
                throw CompileError(var.line, NotAssignable, var.name);
            touchOutside();
            code->where = Store::Global;
            code->slot = global->slot;
            code->varType = global->type;
        }
        // Matters for existing variables and written types; a type chosen above is a number
        // already.
        if (!code->varType.numeric() && code->varType.base != Base::Variant)
            throw CompileError(var.line, TypeMismatch, QStringLiteral("a For loop counts with a number"));
        // Converted only now, because the type depends on the limits themselves when the loop
        // makes its own variable.
        code->from = convert(std::move(from), code->varType, s.line);
        code->to = convert(std::move(to), code->varType, s.line);
        if (step)
            code->step = convert(std::move(step), code->varType, s.line);
        ++m_state->forDepth;
        block(s.body, code->body);
        --m_state->forDepth;
        m_state->scopes.pop_back();
        return code;
    }

    StatementPtr select(const Stmt& s)
    {
        auto code = std::make_unique<SelectStatement>(s.line);
        code->subject = expr(*s.value);
        for (const CaseClause& c : s.cases) {
            SelectStatement::Clause clause;
            clause.line = c.line;
            clause.isElse = c.isElse;
            for (const CaseTest& t : c.tests) {
                SelectStatement::Test test;
                // A plain value is tested for equality, an Is clause with its own operator. In a
                // range such as 1 To 5 the lower limit keeps Eq and the upper is checked as Le,
                // which rules out objects and Nil.
                test.op = t.kind == CaseTest::Is ? t.op : Op::Eq;
                test.value = expr(*t.value);
                comparable(code->subject->type, test.value->type, test.op, c.line);
                if (t.upper) {
                    test.upper = expr(*t.upper);
                    comparable(code->subject->type, test.upper->type, Op::Le, c.line);
                }
                clause.tests.push_back(std::move(test));
            }
            block(c.body, clause.body);
            code->clauses.push_back(std::move(clause));
        }
        return code;
    }

    ExpressionPtr condition(const Expr& e)
    {
        ExpressionPtr c = expr(e);
        // Numbers and Variants are allowed beside Booleans; text, objects and Nil are not.
        if (c->type.base != Base::Boolean && c->type.base != Base::Variant && !c->type.numeric())
            throw CompileError(e.line, TypeMismatch,
                               QStringLiteral("a condition needs a Boolean, not %1").arg(typeName(c->type)));
        return c;
    }

    // ---- Expressions ---------------------------------------------------------------------

    const Local* findLocal(const QString& key) const
    {
        // From the innermost scope outwards. The pointer returned leads into a scope's hash, so it
        // must be used before another name is declared there.
        for (auto s = m_state->scopes.rbegin(); s != m_state->scopes.rend(); ++s)
            if (const auto it = s->constFind(key); it != s->constEnd())
                return &*it;
        return nullptr;
    }

    const ClassCode* classOf(const Expression& object, const Expr& at)
    {
        // A Variant is refused as well, even if it would hold an object in the run: members are
        // found by the class, which must be known here.
        if (object.type.base != Base::Object || !object.type.cls)
            throw CompileError(at.line, TypeMismatch,
                               QStringLiteral("%1 has no members (%2)").arg(typeName(object.type), at.name));
        return object.type.cls;
    }

    static bool fold(const Expression& e, Value* out)
    {
        // Runs the bound expression itself, so the value is the one a run would give. The program
        // is empty and there is no context, so only expressions that say they are constant may
        // come here.
        static const Scripting::Program none;
        try {
            Budget budget;
            Run run(none, nullptr, std::make_shared<bool>(true), budget);
            Frame frame;
            *out = e.eval(run, frame);
            return true;
        } catch (const RuntimeError&) {
            return false;
        }
    }

    // A constant expression becomes its value, unless working it out fails (left to the run).
    static ExpressionPtr folded(ExpressionPtr e)
    {
        Value v;
        // Operands are folded before the expression above them, so 2 * 3 + 1 becomes 6 + 1 and
        // then 7. A constant that is already a single value is left as it is.
        if (!e->constant() || dynamic_cast<const ConstantExpr*>(e.get()) || !fold(*e, &v))
            return e;
        return std::make_unique<ConstantExpr>(e->line, e->type, std::move(v));
    }

    ExpressionPtr convert(ExpressionPtr e, const Type& to, int line)
    {
        const Type& from = e->type;
        // Anything fits a Variant. An expression without a value would pass here too, but the
        // callers bind theirs with expr, which refuses those first.
        if (from == to || to.base == Base::Variant)
            return e;
        if (from.base == Base::Void)
            throw CompileError(line, NoValue);
        // A Variant is accepted here and converted in the run. Numbers convert to each other and
        // to text, a Boolean to text; text does not become a number, nor a Boolean a number. An
        // object fits only its own class, since the types must then be equal.
        const bool fits = from.base == Base::Variant || (to.numeric() && from.numeric()) ||
                          (to.base == Base::String && (from.numeric() || from.base == Base::Boolean)) ||
                          (to.base == Base::Object && from.base == Base::Nil);
        if (!fits)
            throw CompileError(line, TypeMismatch,
                               QStringLiteral("%1 given where %2 is wanted").arg(typeName(from), typeName(to)));
        // Nil takes on the wanted class, so that the checks after this see an object of that type.
        if (to.base == Base::Object && from.base == Base::Nil)
            return std::make_unique<ConstantExpr>(e->line, to, Value());
        return folded(std::make_unique<ConvertExpr>(to, std::move(e)));
    }

    // The type of `a op b` for a comparison; raises when the two cannot be compared.
    static void comparable(const Type& a, const Type& b, Op op, int line)
    {
        // What a Variant holds is not known yet, so the comparison is left to the run.
        if (a.base == Base::Variant || b.base == Base::Variant)
            return;
        // Objects can be tested for being equal but not put in order, and both must be of one
        // class unless one is Nil. Text is not compared with numbers.
        const bool equality = op == Op::Eq || op == Op::Ne;
        const bool objects =
            (a.base == Base::Object || a.base == Base::Nil) && (b.base == Base::Object || b.base == Base::Nil);
        if ((a.numeric() && b.numeric()) || (a.base == Base::String && b.base == Base::String) ||
            (a.base == Base::Boolean && b.base == Base::Boolean) ||
            (equality && objects && (a.base == Base::Nil || b.base == Base::Nil || a.cls == b.cls)))
            return;
        throw CompileError(line, TypeMismatch, QStringLiteral("%1 compared with %2").arg(typeName(a), typeName(b)));
    }

    // An expression whose value is used.
    ExpressionPtr expr(const Expr& e)
    {
        ExpressionPtr r = anyExpr(e);
        if (r->type.base == Base::Void)
            throw CompileError(e.line, NoValue, e.name);
        return r;
    }

    ExpressionPtr anyExpr(const Expr& e)
    {
        switch (e.kind) {
        case ExprKind::Literal:
            return std::make_unique<ConstantExpr>(e.line, typeOf(e.literal), e.literal);
        case ExprKind::Nil:
            return std::make_unique<ConstantExpr>(e.line, kNil, Value());
        case ExprKind::Self:
            if (!m_state->cls)
                throw CompileError(e.line, UndeclaredName, QStringLiteral("Self outside a class"));
            return std::make_unique<SelfExpr>(e.line, Type::object(m_state->cls));
        case ExprKind::Unary:
            return unary(e);
        case ExprKind::Binary:
            return binary(e);
        case ExprKind::Name:
            return name(e);
        case ExprKind::Member:
            // Without arguments this reads a property or calls a method that takes none; callOf
            // decides which.
            return callOf(e, {});
        case ExprKind::Call:
            return callExpr(e);
        case ExprKind::New: {
            const auto it = m_classes.find(e.key);
            if (it == m_classes.end())
                throw CompileError(e.line, UnknownType, e.name);
            // The object's code belongs to that class, so making one of another class ties this
            // class to the program.
            touchClass(&*it);
            std::vector<ExpressionPtr> args;
            for (const ExprPtr& a : e.args)
                args.push_back(expr(*a));
            return newObject(it->code.get(), std::move(args), e.line);
        }
        }
        throw CompileError(e.line, SyntaxError);
    }

    ExpressionPtr newObject(const ClassCode* cls, std::vector<ExpressionPtr> args, int line)
    {
        // A class without a Constructor can be made only without arguments.
        if (cls->constructor)
            args = arguments(cls->constructor->params, std::move(args), line, cls->name);
        else if (!args.empty())
            throw CompileError(line, WrongArgumentCount, cls->name);
        return std::make_unique<NewExpr>(line, Type::object(cls), cls, std::move(args));
    }

    ExpressionPtr unary(const Expr& e)
    {
        ExpressionPtr a = expr(*e.left);
        const Type& t = a->type;
        Type result = t;
        if (t.base != Base::Variant) {
            // Not takes Booleans and Integers, the minus sign any number. A Variant passes, and
            // its result is a Variant.
            const bool fits = e.op == Op::Not ? (t.base == Base::Boolean || t.base == Base::Integer) : t.numeric();
            if (!fits)
                throw CompileError(e.line, TypeMismatch,
                                   QStringLiteral("%1 %2").arg(
                                       e.op == Op::Not ? QStringLiteral("Not") : QStringLiteral("-"), typeName(t)));
        }
        return folded(std::make_unique<UnaryExpr>(e.line, result, e.op, std::move(a)));
    }

    ExpressionPtr binary(const Expr& e)
    {
        ExpressionPtr a = expr(*e.left);
        ExpressionPtr b = expr(*e.right);
        // These refer to the types inside the operands, which keep their place when the pointers
        // are moved into the new expression.
        const Type& x = a->type;
        const Type& y = b->type;
        const bool variant = x.base == Base::Variant || y.base == Base::Variant;
        const auto mismatch = [&] {
            return CompileError(e.line, TypeMismatch, QStringLiteral("%1 and %2").arg(typeName(x), typeName(y)));
        };
        Type result = kVariant;
        switch (e.op) {
        case Op::Add:
            // Two texts are joined, two numbers added. A Variant goes with anything but an object,
            // and the result stays a Variant because only the run knows which of the two it is.
            if (x.base == Base::String && y.base == Base::String)
                result = kString;
            else if (x.numeric() && y.numeric())
                result = x == kInteger && y == kInteger ? kInteger : kDouble;
            else if (!variant || x.base == Base::Object || y.base == Base::Object)
                throw mismatch();
            break;
        case Op::Sub:
        case Op::Mul:
            if (x.numeric() && y.numeric())
                result = x == kInteger && y == kInteger ? kInteger : kDouble;
            else if (!(variant && (x.numeric() || y.numeric() || x == y)))
                throw mismatch();
            break;
        case Op::Div:
        case Op::Pow:
        case Op::IntDiv:
        case Op::Mod:
            if (!((x.numeric() || x.base == Base::Variant) && (y.numeric() || y.base == Base::Variant)))
                throw mismatch();
            // The type is settled by the operator, even for Variants: 4 / 2 is a Double, while
            // whole division and Mod give an Integer.
            result = e.op == Op::IntDiv || e.op == Op::Mod ? kInteger : kDouble;
            break;
        case Op::Concat:
            // Joins values of any type as text, except objects and Nil.
            for (const Type* t : {&x, &y})
                if (t->base == Base::Object || t->base == Base::Nil)
                    throw mismatch();
            result = kString;
            break;
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge:
            comparable(x, y, e.op, e.line);
            result = kBoolean;
            break;
        case Op::And:
        case Op::Or:
        case Op::Xor:
            if (x.base == Base::Boolean && y.base == Base::Boolean) {
                // With two Booleans, And and Or may skip the right side, which needs an expression
                // of its own kind. Xor always needs both sides.
                if (e.op != Op::Xor)
                    return folded(
                        std::make_unique<ShortCircuitExpr>(e.line, e.op == Op::And, std::move(a), std::move(b)));
                result = kBoolean;
            } else if (x == kInteger && y == kInteger) {
                result = kInteger;
            } else if (!(variant && (x.base == Base::Boolean || x == kInteger || y.base == Base::Boolean ||
                                     y == kInteger || x == y))) {
                throw mismatch();
            }
            break;
        default:
            throw mismatch();
        }
        return folded(std::make_unique<BinaryExpr>(e.line, result, e.op, std::move(a), std::move(b)));
    }

    ExpressionPtr name(const Expr& e)
    {
        // A local name comes first, then a property, then a global; what is none of these is tried
        // as a call without arguments.
        if (const Local* local = findLocal(e.key)) {
            if (local->isConst)
                return std::make_unique<ConstantExpr>(e.line, local->type, local->value);
            return std::make_unique<LocalGet>(e.line, local->type, local->slot);
        }
        if (const ClassCode* cls = m_state->cls)
            if (const auto p = cls->properties.constFind(e.key); p != cls->properties.constEnd())
                return std::make_unique<MemberGet>(e.line, cls->propertyTypes[size_t(*p)], nullptr, *p);
        if (const auto g = m_globals.constFind(e.key); g != m_globals.constEnd() && !classKeeps(e.key)) {
            // Counts for constants too: their value is copied into the class's code and would be
            // wrong in another program.
            touchOutside();
            if (g->isConst)
                return std::make_unique<ConstantExpr>(e.line, g->type, g->value);
            return std::make_unique<GlobalGet>(e.line, g->type, g->slot);
        }
        return callOf(e, {});
    }

    ExpressionPtr callExpr(const Expr& e)
    {
        std::vector<ExpressionPtr> args;
        // The arguments are bound first, because their number chooses the form to call and, for
        // some built-in functions, their type the result.
        for (const ExprPtr& a : e.args)
            args.push_back(expr(*a));
        return callOf(*e.left, std::move(args));
    }

    // Arguments converted to the parameters' types.
    std::vector<ExpressionPtr> arguments(const std::vector<Type>& params, std::vector<ExpressionPtr> args, int line,
                                         const QString& what)
    {
        // Where a form was picked by its count this already holds; for a Constructor, which is not
        // picked, it is the actual check.
        if (args.size() != params.size())
            throw CompileError(line, WrongArgumentCount, what);
        for (size_t i = 0; i < args.size(); ++i)
            args[i] = convert(std::move(args[i]), params[i], args[i]->line);
        return args;
    }

    // The method of `methods` that takes `count` arguments (setters left out); nullptr when
    // there are methods but none takes that many.
    static const MethodCode* pick(const std::vector<const MethodCode*>& methods, size_t count)
    {
        for (const MethodCode* m : methods)
            if (!m->assigns && m->params.size() == count)
                return m;
        return nullptr;
    }
    static bool hasGetterOrMethod(const std::vector<const MethodCode*>& methods)
    {
        // Tells a name that has only a setter from a call with the wrong number of arguments: the
        // first is treated as if there were nothing to call.
        return std::any_of(methods.begin(), methods.end(), [](const MethodCode* m) { return !m->assigns; });
    }

    // Whether a name in a class's code keeps to the context's operation or the built-in function of
    // that name, whatever the program around the class declares: a class binds alike in every
    // program, and so alike whether it was checked anew or kept from an earlier program.
    bool classKeeps(const QString& key) const
    {
        // If a program declares a global named left, class code that writes left still gets the
        // built-in function, while code outside classes gets the global.
        return m_state && m_state->cls && ((m_host && m_host->contains(key)) || Builtins::Find(key));
    }

    // A call of the method, function or operation that `callee` names.
    ExpressionPtr callOf(const Expr& callee, std::vector<ExpressionPtr> args)
    {
        const int line = callee.line;
        if (callee.kind == ExprKind::Member) {
            ExpressionPtr object = expr(*callee.left);
            const ClassCode* cls = classOf(*object, callee);
            // With arguments a property is passed over. As no method can have its name, the call
            // then ends in NoSuchMember.
            if (args.empty())
                if (const auto p = cls->properties.constFind(callee.key); p != cls->properties.constEnd())
                    return std::make_unique<MemberGet>(line, cls->propertyTypes[size_t(*p)], std::move(object), *p);
            const auto m = cls->methods.constFind(callee.key);
            if (m == cls->methods.constEnd() || !hasGetterOrMethod(*m))
                throw CompileError(line, NoSuchMember, cls->name + QLatin1Char('.') + callee.name);
            const MethodCode* method = pick(*m, args.size());
            if (!method)
                throw CompileError(line, WrongArgumentCount, callee.name);
            args = arguments(method->params, std::move(args), line, callee.name);
            return std::make_unique<UserCall>(line, method->result, method, std::move(object), std::move(args));
        }
        // Only names and members can be called, so the result of one call cannot be called
        // directly, as in f(1)(2).
        if (callee.kind != ExprKind::Name)
            throw CompileError(line, SyntaxError);
        const QString& key = callee.key;
        // A plain variable name was dealt with before in name, so this catches arguments given to
        // a variable, as in x(1).
        if (findLocal(key) || (m_state->cls && m_state->cls->properties.contains(key)) ||
            (m_globals.contains(key) && !classKeeps(key)))
            throw CompileError(line, TypeMismatch, QStringLiteral("%1 is a variable, not a method").arg(callee.name));
        // A method of the class comes before functions, operations and built-in functions of that
        // name, and a wrong number of arguments is then a fault, not a reason to look further.
        if (const ClassCode* cls = m_state->cls)
            if (const auto m = cls->methods.constFind(key); m != cls->methods.constEnd() && hasGetterOrMethod(*m)) {
                const MethodCode* method = pick(*m, args.size());
                if (!method)
                    throw CompileError(line, WrongArgumentCount, callee.name);
                args = arguments(method->params, std::move(args), line, callee.name);
                auto call = std::make_unique<UserCall>(line, method->result, method, nullptr, std::move(args));
                // Needed because a call of a function outside classes has no object either; the
                // flag tells the two apart.
                call->onSelf = true;
                return call;
            }
        // Outside classes a function of the program hides an operation or built-in function of the
        // same name.
        if (const auto f = m_functions.constFind(key);
            f != m_functions.constEnd() && hasGetterOrMethod(*f) && !classKeeps(key)) {
            touchOutside();
            const MethodCode* method = pick(*f, args.size());
            if (!method)
                throw CompileError(line, WrongArgumentCount, callee.name);
            args = arguments(method->params, std::move(args), line, callee.name);
            return std::make_unique<UserCall>(line, method->result, method, nullptr, std::move(args));
        }
        // Operations come before built-in functions and hide them even if no form fits. They do
        // not count as something outside the class, since the cache keeps classes apart by
        // context.
        if (m_host)
            if (const auto h = m_host->constFind(key); h != m_host->constEnd()) {
                // The first form with the right number of parameters is taken; if its types do not
                // fit, no other form is tried.
                for (const HostMethod& host : *h) {
                    if (host.paramTypes.size() != args.size())
                        continue;
                    std::vector<Type> params;
                    for (int t : host.paramTypes)
                        params.push_back(hostType(t));
                    args = arguments(params, std::move(args), line, callee.name);
                    return std::make_unique<HostCall>(line, hostType(host.resultType), host, std::move(args));
                }
                throw CompileError(line, WrongArgumentCount, callee.name);
            }
        if (const std::vector<Builtins::Builtin>* forms = Builtins::Find(key)) {
            for (const Builtins::Builtin& b : *forms) {
                if (b.params.size() != args.size())
                    continue;
                std::vector<Type> params = b.params;
                Type result = b.result;
                // An Integer is kept as it is, since a Double cannot hold every 64-bit value
                // exactly. For a Variant the result type is open as well. Such a form needs at
                // least one parameter.
                if (b.resultLikeFirst && args.front()->type == kInteger) {
                    params.front() = kInteger;
                    result = kInteger;
                } else if (b.resultLikeFirst && args.front()->type == kVariant) {
                    result = kVariant;
                }
                args = arguments(params, std::move(args), line, callee.name);
                // A call on constants may be worked out here; if that raises a fault, the call is
                // kept and raises it in the run.
                return folded(std::make_unique<BuiltinCall>(line, result, b.fn, std::move(args)));
            }
            throw CompileError(line, WrongArgumentCount, callee.name);
        }
        throw CompileError(line, UndeclaredName, callee.name);
    }

    // ---- State ---------------------------------------------------------------------------

    const QMetaObject* m_context;
    // Not owned; nullptr when there is no context, and then names are not looked up among
    // operations.
    const QHash<QString, std::vector<HostMethod>>* m_host;
    std::shared_ptr<Scripting::Program> m_program;
    QHash<QString, ClassEntry> m_classes; // filled before any entry's address is taken
    std::vector<QString> m_classOrder;    // their keys in the order of the source
    // The fault on the earliest line so far; thrown once everything has been bound.
    std::optional<CompileError> m_fault;
    QHash<QString, std::vector<const MethodCode*>> m_functions;
    std::vector<std::pair<const Method*, MethodCode*>> m_functionBodies;
    // Filled while the main program is bound, so its statements see only the globals declared
    // above them, whereas function and class bodies see all.
    QHash<QString, GlobalEntry> m_globals;
    // Set only while the main program or a body is bound, and nullptr during the declarations. It
    // points to a local variable of bindMain or bindBody.
    MethodState* m_state = nullptr;
    ClassEntry* m_declaring = nullptr;
};

} // namespace

std::shared_ptr<const Scripting::Program> Check(const Syntax::Program& syntax, const QMetaObject* context)
{
    // A new Binder for each check leaves no state behind except the class cache. A fault comes out
    // as a CompileError, and no program is returned then.
    return Binder(context).bind(syntax);
}

} // namespace Scripting::Checker
