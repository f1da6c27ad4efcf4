#pragma once

#include <QString>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

// The call stack at one point of the program, kept as raw frames and turned into text only
// when someone logs or reports it.
class StackTrace {
public:
    // Captures the caller's stack, leaving out `skip` innermost frames of the capture itself.
    static StackTrace capture(int skip = 1);
    bool isEmpty() const { return frames_.empty(); }
    QString toString() const;

private:
    std::vector<void*> frames_;
};

// Base of the program's own failures: carries the stack of the place that raised it.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message);
    explicit Error(const QString& message);
    const StackTrace& stackTrace() const { return stack_; }

private:
    StackTrace stack_;
};

// Everything that can go wrong inside an HTTP exchange with the station's server: no connection,
// name resolution, secure channel, a status outside 200-299, a time-out, a body that isn't
// delivered as expected. Carries what a maintainer needs, never a secret.
class TransportError : public Error {
public:
    TransportError(const QString& url, int httpStatus, const QString& detail);
    const QString& url() const { return url_; }
    // 0 when no answer arrived. These two have no caller in the program; tests use them.
    int httpStatus() const { return httpStatus_; }
    const QString& detail() const { return detail_; }

private:
    QString url_;
    int httpStatus_;
    QString detail_;
};

// A delivered document that does not fit its record.
class FormatError : public Error {
public:
    using Error::Error;
};

// What a log line or a crash report says about a failure caught as `std::exception_ptr`.
struct FailureDescription {
    QString type;       // the exception's dynamic type, demangled
    QString message;    // its what(), or a placeholder for non-standard exceptions
    QString stackTrace; // where it was raised when known, else where it is described

    // The failure's line in the log and in start-up failure texts: "Type: message".
    QString line() const { return type + QStringLiteral(": ") + message; }
};
FailureDescription describeFailure(std::exception_ptr failure);

// The demangled name of a C++ type from its std::type_info name.
QString demangledTypeName(const char* mangled);
