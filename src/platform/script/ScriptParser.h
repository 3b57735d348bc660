#pragma once

#include "platform/script/ScriptSyntax.h"

// Reads a source into its syntax tree; the first fault raises a CompileError. A class at the top
// of a source that was read before at the same line (a prelude put in front of every script) is
// taken from a cache instead of being read again.
namespace Scripting::Parser {

Syntax::Program Parse(const QString& source);

} // namespace Scripting::Parser
