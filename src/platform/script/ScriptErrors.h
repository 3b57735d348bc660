#pragma once

#include <QString>

// The error numbers of the script language. Compile errors are 1 to 99, run-time errors 100 and
// up; the numbers are part of what users see (the syntax check shows them), so they never change
// meaning. The help page lists them.
namespace Scripting {

enum ErrorNumber : int {
    // Compile errors
    SyntaxError = 1,
    UndeclaredName = 2,
    TypeMismatch = 3,
    WrongArgumentCount = 4,
    DuplicateName = 5,
    UnterminatedString = 6,
    InvalidCharacter = 7,
    BlockNotClosed = 8,
    BlockEndWithoutStart = 9,
    NotAssignable = 10,
    ReturnMisplaced = 11,
    ExitMisplaced = 12,
    UnknownType = 13,
    NoSuchMember = 14,
    NumberOutOfRange = 15,
    DeclarationMisplaced = 16,
    ConstantExpected = 17,
    TooDeeplyNested = 18,
    NoValue = 19,
    // Run-time errors
    DivisionByZero = 101,
    Overflow = 102,
    NilObject = 103,
    RuntimeTypeMismatch = 104,
    StepBudgetUsedUp = 105,
    CallsTooDeep = 106,
    OutOfMemory = 107,
    InvalidArgument = 108,
    StoppedByUser = 109,
};

// The standing words for an error number ("Type mismatch").
QString ErrorText(int number);

// An error of a compile or of a run: where (the line, counted from 0 in the source), which, and
// the words with the detail ("Undeclared name: Totl").
struct Error
{
    int line = 0;
    int number = 0;
    QString message;
};

// Thrown inside the engine; caught by the script object, which reports it.
struct CompileError : Error
{
    CompileError(int line, int number, const QString& detail = QString());
};
struct RuntimeError : Error
{
    RuntimeError(int line, int number, const QString& detail = QString());
};
// Thrown when the script object or its context went away during a call out of the script; the run
// ends without touching either.
struct RunAbandoned
{
};

} // namespace Scripting
