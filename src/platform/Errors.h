#pragma once

#include <QString>
#include <stdexcept>

// Errors raised with a fixed English message; callers decide what the user sees.
class RuntimeException : public std::runtime_error
{
public:
    explicit RuntimeException(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Raised when an operation meets a missing object.
class NilObjectException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
};

// Raised when a function of a system library cannot be found at run time.
class FunctionNotFoundException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
};
