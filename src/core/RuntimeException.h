#pragma once

#include <QString>

#include <stdexcept>

// The exceptions the helpers raise where a caller is expected to catch a particular kind of
// failure. Each carries its message as text and an optional error number.
class RuntimeException : public std::runtime_error
{
public:
    explicit RuntimeException(const QString& message, qint64 errorNumber = 0)
        : std::runtime_error(message.toStdString()), Message(message), ErrorNumber(errorNumber)
    {
    }

    QString Message;
    qint64 ErrorNumber = 0;
};

// A value was needed but none was given (a null date, a null item).
class NilObjectException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
};

// An argument outside what the operation accepts (an impossible date, for instance).
class InvalidArgumentException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
};

// The operation cannot be carried out in the current state (a request the connection refuses).
class UnsupportedOperationException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
};

// An index outside the rows or columns of a list, or a count it cannot take.
class OutOfBoundsException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
};

// The XML layer could not do what was asked (a document that cannot be read, a query that cannot be
// evaluated).
class XMLException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
};
