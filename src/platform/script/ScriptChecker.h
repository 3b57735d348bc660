#pragma once

#include "platform/script/ScriptCode.h"
#include "platform/script/ScriptSyntax.h"

class QMetaObject;

// Turns a syntax tree into the code that runs: resolves every name (locals, the properties and
// methods of a class, globals, the script's own functions, the context's operations, the built-in
// functions, in this order; in a class's code a name of a context operation or a built-in
// function means that one, never a global or function of the script), checks types and the
// number of arguments, and makes conversions explicit. The first fault raises a CompileError. A
// class that refers to nothing outside itself but the context's operations and the built-in
// functions is kept, checked, for the next program with the same class and the same kind of
// context.
namespace Scripting::Checker {

// `context` is the meta-object of the context class, nullptr for a script without a context.
std::shared_ptr<const Program> Check(const Syntax::Program& syntax, const QMetaObject* context);

} // namespace Scripting::Checker
