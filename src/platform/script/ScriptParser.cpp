/*
 * Turns script source into a syntax tree by recursive descent: Parse makes a Reader, whose
 * program() pulls tokens from the Lexer and returns the top-level classes, methods and statements
 * in source order. Declarations lead down to block() and statement(), and those to expression(),
 * below which the methods run from the loosest operators to the tightest. A statement stops before
 * its line end and a block before its closing keyword, so the caller must check and consume what
 * follows. Classes already read stay in a process-wide cache under a mutex, so a later Parse can
 * reuse them. An error throws CompileError and ends the parse without a partial result.
 */
#include "platform/script/ScriptParser.h"

#include "platform/script/ScriptErrors.h"

#include <QHash>
#include <QMutex>
#include <optional>

namespace Scripting::Parser {

using namespace Syntax;

namespace {

// Deeper expressions or blocks would risk the stack of the parser, the checker or the run.
constexpr int kMaxExprDepth = 200;
// A method body has depth 0 and each enclosing statement adds 1, so 64 Ifs inside one another are
// accepted and the 65th throws.
constexpr int kMaxBlockDepth = 64;

// Classes read before, by their text and first line.
struct CachedClass
{
    // Has to match as well as the text: the nodes of the tree hold absolute line numbers, so the
    // same class starting on another line cannot reuse them.
    int line = 0;
    // Shared by the cache and the programs that contain the class, hence const: a change made
    // through one holder would show in the others.
    std::shared_ptr<const ClassDecl> decl;
};
// Guards g_classCache. classDecl() holds it for the lookup and for the insertion but not while
// parsing, so two threads may read the same class at once; the later insertion replaces the
// earlier one, and both trees stay alive through their shared pointers.
QMutex g_cacheMutex;
QHash<QString, CachedClass> g_classCache;
constexpr int kClassCacheSize = 16;

// Must agree with what the Lexer takes as a line end, or the line count from classTextEnd() would
// drift from the token lines.
bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Where the class that begins at `pos` ends: the end of its "End Class" line (without the line
// end), or -1 when no line holds "End Class" alone. `lines` counts the line ends before it.
qsizetype classTextEnd(const QString& src, qsizetype pos, int* lines)
{
    *lines = 0;
    qsizetype start = pos;
    const qsizetype n = src.size();
    while (start <= n) {
        qsizetype e = start;
        while (e < n && !isLineEnd(src[e]))
            ++e;
        // The whole trimmed line has to match, in any case: "  end class " does, but "End Class"
        // followed by a comment does not. This works on raw text, not tokens, so the result is
        // only a candidate that classDecl() confirms after parsing.
        if (QStringView(src).mid(start, e - start).trimmed().compare(QLatin1String("End Class"), Qt::CaseInsensitive) ==
            0)
            return e;
        // The last line had no match and no line end after it, so there is nothing left to search.
        if (e >= n)
            return -1;
        start = e + 1;
        // A carriage return with its line feed is one line end. For "Class A\r\nEnd Class" from 0,
        // the first line stops at 7, start moves to 9, lines becomes 1 and the result is 18.
        if (src[e] == QLatin1Char('\r') && start < n && src[start] == QLatin1Char('\n'))
            ++start;
        ++*lines;
    }
    return -1;
}

// Puts a token into words for an error message. String literals are cut to 40 characters to keep
// the message short.
QString describe(const Token& t)
{
    switch (t.kind) {
    case Tok::End:
        return QStringLiteral("end of the script");
    case Tok::Newline:
        return QStringLiteral("end of the line");
    case Tok::Name:
        return t.text;
    case Tok::String:
        return QStringLiteral("\"") + t.text.left(40) + QStringLiteral("\"");
    case Tok::Integer:
        return QString::number(t.integer);
    case Tok::Double:
        return QString::number(t.real);
    default:
        break;
    }
    // In the order of Tok from Plus to Dot, since the index is the distance from Plus: Ne lies 8
    // places after it and gives "<>". A token kind added or moved in that range needs the same
    // change here.
    static const char* const ops[] = {"+", "-", "*",  "/",  "\\", "^", "&", "=", "<>",
                                      "<", ">", "<=", ">=", "(",  ")", ",", "."};
    const int i = int(t.kind) - int(Tok::Plus);
    return i >= 0 && i < int(std::size(ops)) ? QLatin1String(ops[i]) : QString();
}

// Holds the token stream and the nesting count of a single parse. peek() returns a reference into
// the lexer's state, so methods that need a token after calling next() take a copy of it first.
class Reader
{
public:
    explicit Reader(const QString& source) : m_lex(source) {}

    // Fills exactly one of cls, method and statement in each item and keeps source order. An empty
    // script, or one of blank lines alone, gives a program without items.
    Syntax::Program program()
    {
        Syntax::Program p;
        for (;;) {
            skipNewlines();
            const Token& t = m_lex.peek();
            if (t.kind == Tok::End)
                return p;
            TopItem item;
            if (t.kw == Kw::Class) {
                item.cls = classDecl();
            } else if (t.kw == Kw::Sub || t.kw == Kw::Function) {
                item.method = method();
            } else if (isBlockEnd(t)) {
                // No block is open at this level, so a closing keyword here has no partner. Caught
                // before statement(), it gets a clearer error than an unexpected token.
                throw CompileError(t.line, BlockEndWithoutStart, blockEndText());
            } else {
                item.statement = statement(0);
            }
            // Two items cannot share a line: whatever follows the item must be a line end or the
            // end of the source.
            endOfStatement();
            p.items.push_back(std::move(item));
        }
    }

private:
    // ---- Tokens --------------------------------------------------------------------------

    [[noreturn]] void unexpected(const Token& t)
    {
        throw CompileError(t.line, SyntaxError, QStringLiteral("unexpected %1").arg(describe(t)));
    }
    bool atKw(Kw kw, int n = 0) { return m_lex.peek(n).kind == Tok::Name && m_lex.peek(n).kw == kw; }
    bool at(Tok kind, int n = 0) { return m_lex.peek(n).kind == kind; }
    bool acceptKw(Kw kw)
    {
        if (!atKw(kw))
            return false;
        m_lex.next();
        return true;
    }
    bool accept(Tok kind)
    {
        if (!at(kind))
            return false;
        m_lex.next();
        return true;
    }
    Token expectKw(Kw kw)
    {
        if (!atKw(kw))
            unexpected(m_lex.peek());
        return m_lex.next();
    }
    Token expect(Tok kind)
    {
        if (!at(kind))
            unexpected(m_lex.peek());
        return m_lex.next();
    }
    // A name that is no keyword.
    Token identifier()
    {
        const Token& t = m_lex.peek();
        // Keywords are refused as names of variables, types, classes and methods. Member names
        // after a dot do not come through here, which is why x.Next can be read.
        if (t.kind != Tok::Name || t.kw != Kw::None)
            unexpected(t);
        return m_lex.next();
    }
    bool atStatementEnd() { return at(Tok::Newline) || at(Tok::End); }
    // Checks the line end without consuming it; skipNewlines() takes it later. That lets the end
    // of the source close the last statement, and leaves classDecl() a token whose position it can
    // compare.
    void endOfStatement()
    {
        if (!atStatementEnd())
            unexpected(m_lex.peek());
    }
    void skipNewlines()
    {
        while (accept(Tok::Newline)) {
        }
    }
    // Tells block() where to stop. It accepts any closing keyword, not just the one that fits the
    // open block; the caller then tests for its own and reports the mismatch.
    bool isBlockEnd(const Token& t)
    {
        if (t.kind != Tok::Name)
            return false;
        switch (t.kw) {
        case Kw::End:
        case Kw::Else:
        case Kw::ElseIf:
        case Kw::Next:
        case Kw::Wend:
        case Kw::Case:
            return true;
        default:
            return false;
        }
    }
    QString blockEndText()
    {
        const Token& t = m_lex.peek();
        // "End" is shown with the word after it, as in "End If"; the other closing words stand
        // alone.
        return t.kw == Kw::End && m_lex.peek(1).kind == Tok::Name ? t.text + QLatin1Char(' ') + m_lex.peek(1).text
                                                                  : t.text;
    }
    // "End" followed by the keyword; consumed when it is there.
    bool acceptEnd(Kw kw)
    {
        // Takes both words or neither. On a mismatch such as "End If" where "End While" is wanted,
        // the tokens stay in place, so the caller can try another ending or report the error.
        if (!atKw(Kw::End) || !atKw(kw, 1))
            return false;
        m_lex.next();
        m_lex.next();
        return true;
    }

    // ---- Declarations --------------------------------------------------------------------

    TypeName typeName()
    {
        TypeName type;
        const Token name = identifier();
        type.name = name.text;
        type.key = name.key;
        type.line = name.line;
        return type;
    }

    // Reads a class, or takes it from the cache and skips its text. Expects the Class keyword as
    // the next token, and leaves the lexer at the line end after End Class in both cases, so
    // callers need not know which path was taken.
    std::shared_ptr<const ClassDecl> classDecl()
    {
        const Token head = m_lex.peek();
        int lines = 0;
        const qsizetype end = classTextEnd(m_lex.source(), head.pos, &lines);
        QString text;
        if (end >= 0) {
            text = m_lex.source().mid(head.pos, end - head.pos);
            QMutexLocker lock(&g_cacheMutex);
            const auto cached = g_classCache.constFind(text);
            if (cached != g_classCache.constEnd() && cached->line == head.line) {
                m_lex.seek(end, head.line + lines);
                return cached->decl;
            }
        }
        m_lex.next();
        auto decl = std::make_shared<ClassDecl>();
        const Token name = identifier();
        decl->name = name.text;
        decl->key = name.key;
        decl->line = head.line;
        endOfStatement();
        for (;;) {
            skipNewlines();
            const Token& t = m_lex.peek();
            // Has to come before the isBlockEnd() test, which would take the End of End Class for
            // a stray block end.
            if (acceptEnd(Kw::Class))
                break;
            if (t.kind == Tok::End || isBlockEnd(t))
                throw CompileError(head.line, BlockNotClosed, QStringLiteral("Class without End Class"));
            if (t.kw == Kw::Sub || t.kw == Kw::Function) {
                decl->methods.push_back(method());
            } else if (t.kw == Kw::Class) {
                throw CompileError(t.line, DeclarationMisplaced, QStringLiteral("a Class inside a Class"));
            } else {
                // Dim is optional before a property and leaves no trace in the tree. Each property
                // stands on its own line with a required type; lists and initial values are
                // refused.
                acceptKw(Kw::Dim);
                DimItem property;
                const Token n = identifier();
                property.name = n.text;
                property.key = n.key;
                property.line = n.line;
                expectKw(Kw::As);
                property.type = typeName();
                decl->properties.push_back(std::move(property));
            }
            endOfStatement();
        }
        // Stores the class only if the parser stopped exactly where the text search did. They
        // differ when, say, a comment follows End Class: the search then runs on to a later "End
        // Class" line, and its text would cover more than this class. A class with an error has
        // thrown before this point and is not stored.
        if (end >= 0 && m_lex.peek().pos == end) {
            QMutexLocker lock(&g_cacheMutex);
            // A full cache is emptied as a whole, which needs no record of use. Programs that hold
            // a dropped class keep it through their own pointers.
            if (g_classCache.size() >= kClassCacheSize)
                g_classCache.clear();
            g_classCache.insert(text, CachedClass{head.line, decl});
        }
        return decl;
    }

    // Expects Sub or Function as the next token, which the callers have checked. The parentheses
    // are required even without parameters.
    std::shared_ptr<const Method> method()
    {
        const Token head = m_lex.next();
        auto m = std::make_shared<Method>();
        m->isFunction = head.kw == Kw::Function;
        m->line = head.line;
        const Token name = identifier();
        m->name = name.text;
        m->key = name.key;
        expect(Tok::LParen);
        if (!at(Tok::RParen)) {
            do {
                Param p;
                // Assigns is recorded in the parameter, while ByVal is accepted and leaves no
                // mark. Assigns must come first when both are given.
                p.assigns = acceptKw(Kw::Assigns);
                acceptKw(Kw::ByVal);
                const Token n = identifier();
                p.name = n.text;
                p.key = n.key;
                p.line = n.line;
                // A parameter without As keeps an empty type; unlike the names in a Dim, it does
                // not take the type of the parameter after it.
                if (acceptKw(Kw::As))
                    p.type = typeName();
                m->params.push_back(std::move(p));
            } while (accept(Tok::Comma));
        }
        expect(Tok::RParen);
        if (atKw(Kw::As)) {
            if (!m->isFunction)
                throw CompileError(m_lex.peek().line, SyntaxError, QStringLiteral("a Sub has no result type"));
            m_lex.next();
            m->returnType = typeName();
        }
        endOfStatement();
        block(m->body, 0);
        // block() stops at any closing keyword, so a stray Next or Else in the body ends up here
        // too and is reported at the method's first line.
        if (!acceptEnd(m->isFunction ? Kw::Function : Kw::Sub))
            throw CompileError(head.line, BlockNotClosed,
                               m->isFunction ? QStringLiteral("Function without End Function")
                                             : QStringLiteral("Sub without End Sub"));
        return m;
    }

    // ---- Statements ----------------------------------------------------------------------

    // Statements up to the end of the block (End, Else, ElseIf, Next, Wend, Case or the end of
    // the script), which is left for the caller.
    void block(Block& out, int depth)
    {
        // Checked on entry, before the recursion through statement() goes deeper, so the parser's
        // own stack stays bounded.
        if (depth > kMaxBlockDepth)
            throw CompileError(m_lex.peek().line, TooDeeplyNested);
        for (;;) {
            skipNewlines();
            const Token& t = m_lex.peek();
            if (t.kind == Tok::End || isBlockEnd(t))
                return;
            if (t.kw == Kw::Sub || t.kw == Kw::Function || t.kw == Kw::Class)
                throw CompileError(t.line, DeclarationMisplaced,
                                   QStringLiteral("a %1 inside a block or method").arg(t.text));
            out.push_back(statement(depth));
            endOfStatement();
        }
    }

    // Chooses by the first keyword. The depth is that of the block holding the statement; compound
    // statements pass depth + 1 to their bodies.
    StmtPtr statement(int depth)
    {
        const Token& t = m_lex.peek();
        switch (t.kw) {
        case Kw::Dim:
            return dim();
        case Kw::Const:
            return constant();
        case Kw::If:
            return ifStatement(depth);
        case Kw::For:
            return forStatement(depth);
        case Kw::While:
            return whileStatement(depth);
        case Kw::Select:
            return selectStatement(depth);
        default:
            return simpleStatement();
        }
    }

    // A statement that fits on one line: an assignment, a call, Return or Exit.
    StmtPtr simpleStatement()
    {
        const Token t = m_lex.peek();
        auto s = std::make_unique<Stmt>();
        s->line = t.line;
        if (acceptKw(Kw::Return)) {
            s->kind = StmtKind::Return;
            // Else ends the statement as a line end does, so that "If c Then Return Else x = 1"
            // reads a Return without a value.
            if (!atStatementEnd() && !atKw(Kw::Else))
                s->value = expression();
            return s;
        }
        if (acceptKw(Kw::Exit)) {
            s->kind = StmtKind::Exit;
            const Token what = m_lex.peek();
            // Checks only that the word is one of the four; whether such a loop or method encloses
            // the Exit is not looked at here.
            if (what.kw != Kw::For && what.kw != Kw::While && what.kw != Kw::Sub && what.kw != Kw::Function)
                unexpected(what);
            m_lex.next();
            s->exitWhat = what.kw;
            return s;
        }
        // Self and Me are the only keywords that may begin an assignment or call, as in Self.x =
        // 1. This also refuses If, For and Dim in the one-line form of If, which comes here
        // directly.
        if (t.kind == Tok::Name && t.kw != Kw::None && t.kw != Kw::Self && t.kw != Kw::Me)
            unexpected(t);
        // Reads a postfix() and not an expression(), which would swallow the "=" as a comparison.
        // In a = b = c the first "=" therefore assigns, and the value is the comparison b = c.
        ExprPtr head = postfix();
        if (accept(Tok::Eq)) {
            s->kind = StmtKind::Assign;
            s->target = std::move(head);
            s->value = expression();
            return s;
        }
        s->kind = StmtKind::Call;
        if (!atStatementEnd() && !atKw(Kw::Else)) {
            // A call without parentheses: Name arg, arg
            if (head->kind != ExprKind::Name && head->kind != ExprKind::Member)
                unexpected(m_lex.peek());
            auto call = std::make_unique<Expr>();
            call->kind = ExprKind::Call;
            call->line = head->line;
            do
                call->args.push_back(expression());
            while (accept(Tok::Comma));
            // The depths have to be read before head is moved into the call. The result is one
            // more than the deepest of the callee and the arguments.
            call->depth = head->depth + 1;
            for (const ExprPtr& a : call->args)
                call->depth = std::max(call->depth, a->depth + 1);
            call->left = std::move(head);
            head = std::move(call);
        }
        s->value = std::move(head);
        return s;
    }

    DimItem dimItem()
    {
        DimItem item;
        const Token n = identifier();
        item.name = n.text;
        item.key = n.key;
        item.line = n.line;
        // Needs both words, to tell As New T from As T before anything is consumed. Only As is
        // taken here, since primary() expects to see New itself.
        if (atKw(Kw::As) && atKw(Kw::New, 1)) {
            // Dim x As New T(arguments): of type T, made at once
            m_lex.next();
            item.init = primary();
            // The type is copied from the New expression, so the item has both a type and an
            // initial value. No "=" may follow in this form.
            item.type.name = item.init->name;
            item.type.key = item.init->key;
            item.type.line = item.init->line;
            return item;
        }
        if (acceptKw(Kw::As))
            item.type = typeName();
        if (accept(Tok::Eq))
            item.init = expression();
        return item;
    }

    StmtPtr dim()
    {
        auto s = std::make_unique<Stmt>();
        s->kind = StmtKind::Dim;
        s->line = m_lex.next().line;
        do
            s->items.push_back(dimItem());
        while (accept(Tok::Comma));
        // Dim a, b As Integer: names without a type take the next type given.
        for (size_t i = s->items.size(); i-- > 0;)
            if (!s->items[i].type.present() && !s->items[i].init && i + 1 < s->items.size() && !s->items[i + 1].init)
                s->items[i].type = s->items[i + 1].type;
        return s;
    }

    // Reads a single name, whose value is required and whose type is optional. It reuses DimItem,
    // so a Const has exactly one entry in items.
    StmtPtr constant()
    {
        auto s = std::make_unique<Stmt>();
        s->kind = StmtKind::Const;
        s->line = m_lex.next().line;
        DimItem item;
        const Token n = identifier();
        item.name = n.text;
        item.key = n.key;
        item.line = n.line;
        if (acceptKw(Kw::As))
            item.type = typeName();
        expect(Tok::Eq);
        item.init = expression();
        s->items.push_back(std::move(item));
        return s;
    }

    StmtPtr ifStatement(int depth)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = StmtKind::If;
        s->line = m_lex.next().line;
        IfBranch first;
        first.condition = expression();
        expectKw(Kw::Then);
        // What follows Then on the same line decides the form: a statement there means one line
        // without End If, a line end means a block.
        if (!atStatementEnd()) {
            // One line: If c Then statement [Else statement]
            first.body.push_back(simpleStatement());
            s->branches.push_back(std::move(first));
            if (acceptKw(Kw::Else)) {
                s->hasElse = true;
                s->elseBody.push_back(simpleStatement());
            }
            return s;
        }
        block(first.body, depth + 1);
        s->branches.push_back(std::move(first));
        for (;;) {
            if (acceptKw(Kw::ElseIf)) {
                IfBranch b;
                b.condition = expression();
                expectKw(Kw::Then);
                endOfStatement();
                block(b.body, depth + 1);
                s->branches.push_back(std::move(b));
                continue;
            }
            // Taken once; a second Else falls through to the error below. Else must be alone on
            // its line here, so "Else If" in two words is refused.
            if (!s->hasElse && atKw(Kw::Else)) {
                m_lex.next();
                endOfStatement();
                s->hasElse = true;
                block(s->elseBody, depth + 1);
                continue;
            }
            if (acceptEnd(Kw::If))
                return s;
            throw CompileError(s->line, BlockNotClosed, QStringLiteral("If without End If"));
        }
    }

    StmtPtr forStatement(int depth)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = StmtKind::For;
        s->line = m_lex.next().line;
        const Token n = identifier();
        s->loopVar.name = n.text;
        s->loopVar.key = n.key;
        s->loopVar.line = n.line;
        if (acceptKw(Kw::As))
            s->loopVar.type = typeName();
        // The bounds are full expressions; each ends by itself at To, Step or the line end, as
        // none of these is an operator.
        expect(Tok::Eq);
        s->from = expression();
        expectKw(Kw::To);
        s->to = expression();
        if (acceptKw(Kw::Step))
            s->step = expression();
        endOfStatement();
        block(s->body, depth + 1);
        if (!acceptKw(Kw::Next))
            throw CompileError(s->line, BlockNotClosed, QStringLiteral("For without Next"));
        // The name after Next is optional. It is compared by its lower-case key, so "Next I"
        // closes "For i", while the message shows both names as written.
        if (at(Tok::Name) && m_lex.peek().kw == Kw::None) {
            const Token v = m_lex.next();
            if (v.key != s->loopVar.key)
                throw CompileError(v.line, SyntaxError, QStringLiteral("Next %1 closes For %2").arg(v.text, n.text));
        }
        return s;
    }

    StmtPtr whileStatement(int depth)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = StmtKind::While;
        s->line = m_lex.next().line;
        s->value = expression();
        endOfStatement();
        block(s->body, depth + 1);
        // Both endings are accepted. acceptEnd() consumes nothing when it fails, so the error
        // leaves the closing token of another block untouched.
        if (!acceptKw(Kw::Wend) && !acceptEnd(Kw::While))
            throw CompileError(s->line, BlockNotClosed, QStringLiteral("While without Wend"));
        return s;
    }

    StmtPtr selectStatement(int depth)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = StmtKind::Select;
        s->line = m_lex.next().line;
        expectKw(Kw::Case);
        s->value = expression();
        endOfStatement();
        for (;;) {
            skipNewlines();
            if (acceptEnd(Kw::Select))
                return s;
            // Apart from blank lines, nothing may stand between the Select line and the first
            // Case. After a clause, block() has stopped at Case or at some other closing keyword,
            // and the latter gives this error.
            if (!atKw(Kw::Case))
                throw CompileError(s->line, BlockNotClosed, QStringLiteral("Select Case without End Select"));
            CaseClause clause;
            clause.line = m_lex.next().line;
            if (acceptKw(Kw::Else)) {
                clause.isElse = true;
            } else {
                // One Case can hold several tests: "Case 1, 3 To 5, Is > 10" gives a plain value,
                // a range with upper 5, and a comparison by Op::Gt.
                do {
                    CaseTest test;
                    if (acceptKw(Kw::Is)) {
                        test.kind = CaseTest::Is;
                        const Token op = m_lex.next();
                        switch (op.kind) {
                        case Tok::Eq:
                            test.op = Op::Eq;
                            break;
                        case Tok::Ne:
                            test.op = Op::Ne;
                            break;
                        case Tok::Lt:
                            test.op = Op::Lt;
                            break;
                        case Tok::Gt:
                            test.op = Op::Gt;
                            break;
                        case Tok::Le:
                            test.op = Op::Le;
                            break;
                        case Tok::Ge:
                            test.op = Op::Ge;
                            break;
                        default:
                            unexpected(op);
                        }
                        test.value = expression();
                    } else {
                        test.value = expression();
                        if (acceptKw(Kw::To)) {
                            test.kind = CaseTest::Range;
                            test.upper = expression();
                        }
                    }
                    clause.tests.push_back(std::move(test));
                } while (accept(Tok::Comma));
            }
            endOfStatement();
            block(clause.body, depth + 1);
            s->cases.push_back(std::move(clause));
        }
    }

    // ---- Expressions ---------------------------------------------------------------------

    struct Nesting
    {
        // Counts the recursion of the parser itself: ((1)) enters expression() three times and
        // reaches 3. The constructor may throw after counting, and then the destructor does not
        // run; nothing in Reader catches the error, so the count is not used again.
        explicit Nesting(Reader& r, int line) : r(r)
        {
            if (++r.m_nesting > kMaxExprDepth)
                throw CompileError(line, TooDeeplyNested);
        }
        ~Nesting() { --r.m_nesting; }
        Reader& r;
    };

    // Depth is checked here besides Nesting because a chain such as a + b + c + d is read in a
    // loop, without recursion, yet each operator makes the tree one level deeper on the left. Code
    // that walks the tree recursively depends on this limit.
    ExprPtr binary(Op op, ExprPtr a, ExprPtr b, int line)
    {
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Binary;
        e->line = line;
        e->op = op;
        e->depth = std::max(a->depth, b->depth) + 1;
        if (e->depth > kMaxExprDepth)
            throw CompileError(line, TooDeeplyNested);
        e->left = std::move(a);
        e->right = std::move(b);
        return e;
    }
    // The depth of the tree grows by one, as in binary(); the callers already hold a Nesting for
    // the recursion that read the operand.
    ExprPtr unary(Op op, ExprPtr a, int line)
    {
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Unary;
        e->line = line;
        e->op = op;
        e->depth = a->depth + 1;
        if (e->depth > kMaxExprDepth)
            throw CompileError(line, TooDeeplyNested);
        e->left = std::move(a);
        return e;
    }

    // The operators of each level of binary operators, lowest first; all left-associative.
    static std::optional<Op> orLevel(const Token& t)
    {
        // Or and Xor share one level, so a Or b Xor c means (a Or b) Xor c. The explicit
        // std::optional gives the conditional a common type with std::nullopt, which a bare Op
        // lacks.
        return t.kw == Kw::Or ? Op::Or : t.kw == Kw::Xor ? std::optional(Op::Xor) : std::nullopt;
    }
    static std::optional<Op> andLevel(const Token& t)
    {
        return t.kw == Kw::And ? std::optional(Op::And) : std::nullopt;
    }
    static std::optional<Op> comparisonLevel(const Token& t)
    {
        switch (t.kind) {
        case Tok::Eq:
            return Op::Eq;
        case Tok::Ne:
            return Op::Ne;
        case Tok::Lt:
            return Op::Lt;
        case Tok::Gt:
            return Op::Gt;
        case Tok::Le:
            return Op::Le;
        case Tok::Ge:
            return Op::Ge;
        default:
            return std::nullopt;
        }
    }
    static std::optional<Op> concatLevel(const Token& t)
    {
        return t.kind == Tok::Amp ? std::optional(Op::Concat) : std::nullopt;
    }
    static std::optional<Op> additiveLevel(const Token& t)
    {
        return t.kind == Tok::Plus ? Op::Add : t.kind == Tok::Minus ? std::optional(Op::Sub) : std::nullopt;
    }
    static std::optional<Op> modLevel(const Token& t)
    {
        return t.kw == Kw::Mod ? std::optional(Op::Mod) : std::nullopt;
    }
    static std::optional<Op> intDivisionLevel(const Token& t)
    {
        return t.kind == Tok::Backslash ? std::optional(Op::IntDiv) : std::nullopt;
    }
    static std::optional<Op> multiplicativeLevel(const Token& t)
    {
        return t.kind == Tok::Star ? Op::Mul : t.kind == Tok::Slash ? std::optional(Op::Div) : std::nullopt;
    }

    // Operands from `operand`, joined by the operators of `level`.
    ExprPtr binaryLevel(ExprPtr (Reader::*operand)(), std::optional<Op> (*level)(const Token&))
    {
        ExprPtr e = (this->*operand)();
        // Each operator takes the tree so far as its left side, which makes the level
        // left-associative: 10 - 4 - 3 becomes (10 - 4) - 3. The loop ends at the first token of
        // another level and leaves it for the caller.
        while (const std::optional<Op> op = level(m_lex.peek())) {
            const int line = m_lex.next().line;
            e = binary(*op, std::move(e), (this->*operand)(), line);
        }
        return e;
    }

    // Entry point for a whole expression, also used again for parentheses and arguments, so the
    // guard here bounds their recursion.
    ExprPtr expression()
    {
        Nesting guard(*this, m_lex.peek().line);
        return binaryLevel(&Reader::andExpr, orLevel);
    }
    ExprPtr andExpr() { return binaryLevel(&Reader::notExpr, andLevel); }
    // Not binds looser than comparisons and tighter than And: Not a = b means Not (a = b). It may
    // be repeated, and each one counts as a nesting level.
    ExprPtr notExpr()
    {
        if (atKw(Kw::Not)) {
            Nesting guard(*this, m_lex.peek().line);
            const int line = m_lex.next().line;
            return unary(Op::Not, notExpr(), line);
        }
        return comparison();
    }
    ExprPtr comparison() { return binaryLevel(&Reader::concat, comparisonLevel); }
    ExprPtr concat() { return binaryLevel(&Reader::additive, concatLevel); }
    ExprPtr additive() { return binaryLevel(&Reader::modulo, additiveLevel); }
    ExprPtr modulo() { return binaryLevel(&Reader::intDivision, modLevel); }
    ExprPtr intDivision() { return binaryLevel(&Reader::multiplicative, intDivisionLevel); }
    ExprPtr multiplicative() { return binaryLevel(&Reader::negation, multiplicativeLevel); }
    // A sign applies to the whole power after it, so -2 ^ 2 is -(2 ^ 2), that is -4. As the
    // operand of * and /, it also allows 2 * -3.
    ExprPtr negation()
    {
        if (at(Tok::Minus) || at(Tok::Plus)) {
            Nesting guard(*this, m_lex.peek().line);
            const Token t = m_lex.next();
            return unary(t.kind == Tok::Minus ? Op::Neg : Op::Plus, negation(), t.line);
        }
        return power();
    }
    ExprPtr power()
    {
        ExprPtr e = postfix();
        // Powers group from the left: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2, or 64.
        while (at(Tok::Caret)) {
            const int line = m_lex.next().line;
            ExprPtr exponent;
            if (at(Tok::Minus) || at(Tok::Plus)) { // 2 ^ -1
                Nesting guard(*this, m_lex.peek().line);
                const Token t = m_lex.next();
                // The sign covers just the next operand, not a further power: 2 ^ -1 ^ 2 is (2 ^
                // -1) ^ 2. A second sign in a row is refused by primary().
                exponent = unary(t.kind == Tok::Minus ? Op::Neg : Op::Plus, postfix(), t.line);
            } else {
                exponent = postfix();
            }
            e = binary(Op::Pow, std::move(e), std::move(exponent), line);
        }
        return e;
    }

    std::vector<ExprPtr> arguments()
    {
        std::vector<ExprPtr> args;
        expect(Tok::LParen);
        // Empty parentheses give an empty list. After a comma another expression must follow, so a
        // trailing comma is an error.
        if (!at(Tok::RParen)) {
            do
                args.push_back(expression());
            while (accept(Tok::Comma));
        }
        expect(Tok::RParen);
        return args;
    }

    ExprPtr postfix()
    {
        ExprPtr e = primary();
        for (;;) {
            if (at(Tok::Dot)) {
                const int line = m_lex.next().line;
                const Token& n = m_lex.peek();
                // Any word will do after a dot, keywords included, so this tests the kind alone
                // and does not use identifier().
                if (n.kind != Tok::Name)
                    unexpected(n);
                const Token name = m_lex.next();
                auto m = std::make_unique<Expr>();
                m->kind = ExprKind::Member;
                m->line = line;
                m->name = name.text;
                m->key = name.key;
                m->depth = e->depth + 1;
                m->left = std::move(e);
                e = std::move(m);
            } else if (at(Tok::LParen) && (e->kind == ExprKind::Name || e->kind == ExprKind::Member)) {
                auto c = std::make_unique<Expr>();
                c->kind = ExprKind::Call;
                c->line = e->line;
                c->args = arguments();
                c->depth = e->depth + 1;
                for (const ExprPtr& a : c->args)
                    c->depth = std::max(c->depth, a->depth + 1);
                c->left = std::move(e);
                e = std::move(c);
            } else {
                return e;
            }
            // Chains such as a.b.c are read in this loop without recursion, so Nesting does not
            // see them and the depth of the tree has to be checked at each step.
            if (e->depth > kMaxExprDepth)
                throw CompileError(e->line, TooDeeplyNested);
        }
    }

    // Reads one operand. Literals set only the value and leave kind as Expr starts with it; the
    // other cases set kind themselves.
    ExprPtr primary()
    {
        const Token t = m_lex.peek();
        auto e = std::make_unique<Expr>();
        e->line = t.line;
        switch (t.kind) {
        case Tok::Integer:
            m_lex.next();
            e->literal = Value::integer(t.integer);
            return e;
        case Tok::Double:
            m_lex.next();
            e->literal = Value::real(t.real);
            return e;
        case Tok::String:
            m_lex.next();
            e->literal = Value::text(t.text);
            return e;
        case Tok::LParen: {
            m_lex.next();
            // Parentheses leave no node: the inner tree is returned as it is, and its shape alone
            // keeps the grouping.
            ExprPtr inner = expression();
            expect(Tok::RParen);
            return inner;
        }
        case Tok::Name:
            break;
        default:
            unexpected(t);
        }
        switch (t.kw) {
        case Kw::None:
            m_lex.next();
            e->kind = ExprKind::Name;
            e->name = t.text;
            e->key = t.key;
            return e;
        case Kw::True:
        case Kw::False:
            m_lex.next();
            e->literal = Value::boolean(t.kw == Kw::True);
            return e;
        case Kw::Nil:
        case Kw::Nothing:
            m_lex.next();
            e->kind = ExprKind::Nil;
            return e;
        case Kw::Self:
        case Kw::Me:
            m_lex.next();
            e->kind = ExprKind::Self;
            return e;
        case Kw::New: {
            m_lex.next();
            // The class name must be a plain name, and its parentheses may be left out: New T and
            // New T() both give an empty argument list.
            const Token n = identifier();
            e->kind = ExprKind::New;
            e->name = n.text;
            e->key = n.key;
            if (at(Tok::LParen))
                e->args = arguments();
            for (const ExprPtr& a : e->args)
                e->depth = std::max(e->depth, a->depth + 1);
            return e;
        }
        default:
            unexpected(t);
        }
    }

    Lexer m_lex;
    int m_nesting = 0;
};

} // namespace

// The Reader refers to the source without copying it and is gone when the call returns. Calls from
// several threads share nothing but the class cache, which has its own lock.
Syntax::Program Parse(const QString& source)
{
    return Reader(source).program();
}

} // namespace Scripting::Parser
