#pragma once

#include "platform/script/ScriptCode.h"

#include <vector>

// The built-in functions of the language: text (Len, Left, Right, Mid, InStr, Trim, LTrim, RTrim,
// UCase, LCase, Replace, NthField, CountFields, Chr, Asc, Str, CStr, Format) and numbers (Val, Abs,
// Int, Round, Sqr). Text searches ignore letter case, as text comparisons do.
namespace Scripting::Builtins {

struct Builtin
{
    std::vector<Type> params;
    Type result;
    bool resultLikeFirst = false; // Abs: an Integer for an Integer, else a Double
    BuiltinFunction fn = nullptr;
};

// The forms of a built-in function, one per number of arguments; nullptr for no such function.
const std::vector<Builtin>* Find(const QString& key);

// Format(number, pattern): 0 a digit always shown, # a digit shown when it counts, "." the decimal
// point, "," thousands grouped, "%" the number as a percentage; other characters before and after
// the digits are kept. An empty pattern writes the number as Str does.
QString Format(double number, const QString& pattern);

} // namespace Scripting::Builtins
