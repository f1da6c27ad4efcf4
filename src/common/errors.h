#pragma once

#include <QString>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>
#include <version>

// How the call stack is captured. The standard std::stacktrace comes first wherever the
// toolchain ships it: it needs no code of ours per platform and names files and lines. It is a
// C++23 library, though: MSVC 2022 has it only in C++23 mode, and g++ 12 only when it is built
// with its separate backtrace library, which Debian's is not. So with this C++20 code base the
// platform's own mechanism does the work today: CaptureStackBackTrace with DbgHelp's symbol
// names on Windows, glibc's backtrace() on Linux (see errors.cpp).
#if defined(__cpp_lib_stacktrace) && __cpp_lib_stacktrace >= 202011L
#define VELMORA_STD_STACKTRACE 1
#include <stacktrace>
#else
#define VELMORA_STD_STACKTRACE 0
#endif

// The call stack at one point of the program, kept as raw frames and turned into text only
// when someone logs or reports it: one line per frame, "#0 ", "#1 "..., innermost first.
class StackTrace {
public:
    // Captures the caller's stack, leaving out `skip` innermost frames of the capture itself.
    static StackTrace capture(int skip = 1);
    bool isEmpty() const { return frames_.empty(); }
    QString toString() const;

private:
#if VELMORA_STD_STACKTRACE
    std::stacktrace frames_;
#else
    std::vector<void*> frames_;
#endif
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
    QString type;       // the exception's dynamic type, readable (readableTypeName)
    QString message;    // its what(), or a placeholder for non-standard exceptions
    QString stackTrace; // where it was raised when known, else where it is described

    // The failure's line in the log and in start-up failure texts: "Type: message".
    QString line() const { return type + QStringLiteral(": ") + message; }
};
FailureDescription describeFailure(std::exception_ptr failure);

// The readable name of a C++ type from its std::type_info name: demangled where the compiler
// mangles it (GCC, Clang, MinGW), and without the keywords that MSVC puts before every class
// name there ("class CustomTrayListener" reads "CustomTrayListener").
QString readableTypeName(const char* typeInfoName);

// MSVC's spelling of a type name without its "class ", "struct ", "enum " and "union "
// keywords, also inside template arguments: "class QList<class QString>" reads "QList<QString>".
QString withoutTypeKeywords(const QString& msvcTypeName);
