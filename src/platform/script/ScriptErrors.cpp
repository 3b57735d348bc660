/*
 * Gives each error number its fixed English words and builds the exceptions that carry them. Both
 * constructors pass their number and detail through words(), which asks ErrorText() for the
 * standing part, so a message is complete at the moment of the throw. ErrorText() can also be
 * called alone, when there is a number but no exception.
 */
#include "platform/script/ScriptErrors.h"

namespace Scripting {

QString ErrorText(int number)
{
    switch (number) {
    case SyntaxError:
        return QStringLiteral("Syntax error");
    case UndeclaredName:
        return QStringLiteral("Undeclared name");
    case TypeMismatch:
        return QStringLiteral("Type mismatch");
    case WrongArgumentCount:
        return QStringLiteral("Wrong number of arguments");
    case DuplicateName:
        return QStringLiteral("Name already defined");
    case UnterminatedString:
        return QStringLiteral("Text without its closing quote");
    case InvalidCharacter:
        return QStringLiteral("Invalid character");
    case BlockNotClosed:
        return QStringLiteral("Block without its end");
    case BlockEndWithoutStart:
        return QStringLiteral("End of a block that was not opened");
    case NotAssignable:
        return QStringLiteral("Cannot be assigned");
    case ReturnMisplaced:
        return QStringLiteral("Return does not fit here");
    case ExitMisplaced:
        return QStringLiteral("Exit outside its block");
    case UnknownType:
        return QStringLiteral("Unknown type");
    case NoSuchMember:
        return QStringLiteral("No such member");
    case NumberOutOfRange:
        return QStringLiteral("Number out of range");
    case DeclarationMisplaced:
        return QStringLiteral("Declaration not allowed here");
    case ConstantExpected:
        return QStringLiteral("Constant value expected");
    case TooDeeplyNested:
        return QStringLiteral("Too deeply nested");
    case NoValue:
        return QStringLiteral("A Sub gives no value");
    case DivisionByZero:
        return QStringLiteral("Division by zero");
    case Overflow:
        return QStringLiteral("Overflow");
    case NilObject:
        return QStringLiteral("Nil object");
    // Same words as TypeMismatch on purpose of the switch: only the number, 104 against 3, tells a
    // user whether the run or the compile failed.
    case RuntimeTypeMismatch:
        return QStringLiteral("Type mismatch");
    case StepBudgetUsedUp:
        return QStringLiteral("The script ran too long");
    case CallsTooDeep:
        return QStringLiteral("Calls nested too deeply");
    case OutOfMemory:
        return QStringLiteral("Out of memory");
    case InvalidArgument:
        return QStringLiteral("Invalid argument");
    case StoppedByUser:
        return QStringLiteral("Stopped by the user");
    // A number without a case still gets a text, so a new ErrorNumber left out above shows up as a
    // bare "Error".
    default:
        return QStringLiteral("Error");
    }
}

namespace {

QString words(int number, const QString& detail)
{
    // The colon comes only with a detail: InvalidCharacter with "U+0007" reads "Invalid character:
    // U+0007", with an empty detail just "Invalid character".
    return detail.isEmpty() ? ErrorText(number) : ErrorText(number) + QStringLiteral(": ") + detail;
}

} // namespace

CompileError::CompileError(int line, int number, const QString& detail) : Error{line, number, words(number, detail)} {}

// Built like CompileError but a type of its own, so a handler can catch either one alone. The
// number is not checked against the run-time range; the caller has to pick one from 101 up.
RuntimeError::RuntimeError(int line, int number, const QString& detail) : Error{line, number, words(number, detail)} {}

} // namespace Scripting
