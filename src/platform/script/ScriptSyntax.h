#pragma once

#include "platform/script/ScriptLexer.h"
#include "platform/script/ScriptValue.h"

#include <QString>
#include <memory>
#include <vector>

// The syntax tree that the parser builds: what the source says, names not yet resolved. The
// checker turns it into the code that runs (ScriptCode.h).
namespace Scripting::Syntax {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind : quint8 {
    Literal, // `literal`
    Name,    // `name`
    Member,  // `left`.`name`
    Call,    // `left`(`args`): `left` is a Name or a Member
    Unary,   // `op` `left`
    Binary,  // `left` `op` `right`
    New,     // New `name`(`args`)
    Self,    // Self or Me
    Nil,     // Nil or Nothing
};

struct Expr
{
    ExprKind kind = ExprKind::Literal;
    int line = 0;
    int depth = 1; // of the tree below it, itself included
    Value literal;
    QString name;
    QString key; // the name in lower case
    Op op = Op::Add;
    ExprPtr left;
    ExprPtr right;
    std::vector<ExprPtr> args;
};

// A type as written after As; absent when `name` is empty.
struct TypeName
{
    QString name;
    QString key;
    int line = 0;
    bool present() const { return !name.isEmpty(); }
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

enum class StmtKind : quint8 { Dim, Const, Assign, Call, If, For, While, Select, Return, Exit };

// Dim x As New T(arguments) reads as Dim x As T = New T(arguments).
struct DimItem
{
    QString name;
    QString key;
    int line = 0;
    TypeName type;
    ExprPtr init;
};

struct IfBranch
{
    ExprPtr condition;
    Block body;
};

struct CaseTest
{
    enum Kind : quint8 { Equal, Range, Is } kind = Equal;
    Op op = Op::Eq; // for Is
    ExprPtr value;
    ExprPtr upper; // for Range
};

struct CaseClause
{
    int line = 0;
    bool isElse = false;
    std::vector<CaseTest> tests;
    Block body;
};

struct Stmt
{
    StmtKind kind = StmtKind::Call;
    int line = 0;
    std::vector<DimItem> items;     // Dim; Const (one item)
    ExprPtr target;                 // Assign
    ExprPtr value;                  // Assign, Call, Return, Select's subject, While's condition
    std::vector<IfBranch> branches; // If and its ElseIfs
    Block elseBody;                 // If
    bool hasElse = false;
    DimItem loopVar;               // For: the variable, with its type when declared there
    ExprPtr from, to, step;        // For
    Block body;                    // For, While
    std::vector<CaseClause> cases; // Select
    Kw exitWhat = Kw::None;        // Exit: For, While, Sub or Function
};

struct Param
{
    QString name;
    QString key;
    int line = 0;
    TypeName type;
    bool assigns = false;
};

struct Method
{
    bool isFunction = false;
    QString name;
    QString key;
    int line = 0;
    std::vector<Param> params;
    TypeName returnType;
    Block body;
};

struct ClassDecl
{
    QString name;
    QString key;
    int line = 0;
    std::vector<DimItem> properties;
    std::vector<std::shared_ptr<const Method>> methods;
};

struct TopItem
{
    StmtPtr statement;
    std::shared_ptr<const Method> method;
    std::shared_ptr<const ClassDecl> cls;
};

struct Program
{
    std::vector<TopItem> items;
};

} // namespace Scripting::Syntax
