#include "common/errors.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

StackTrace StackTrace::capture(int skip) {
    StackTrace trace;
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    for (int i = skip + 1; i < count; ++i)
        trace.frames_.push_back(frames[i]);
    return trace;
}

QString StackTrace::toString() const {
    if (frames_.empty())
        return {};
    std::unique_ptr<char*, decltype(&std::free)> symbols(
        ::backtrace_symbols(frames_.data(), static_cast<int>(frames_.size())), &std::free);
    QString text;
    for (size_t i = 0; i < frames_.size(); ++i) {
        QString line = symbols ? QString::fromLocal8Bit(symbols.get()[i]) : QStringLiteral("?");
        // "binary(mangled+0x12) [0x...]": demangle the function name where there is one.
        const qsizetype open = line.indexOf(u'(');
        const qsizetype plus = line.indexOf(u'+', open);
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
            line = line.left(open + 1) + demangledTypeName(mangled.constData()) + line.mid(plus);
        }
        text += QStringLiteral("#%1 %2\n").arg(i).arg(line);
    }
    return text;
}

Error::Error(const std::string& message)
    : std::runtime_error(message)
    , stack_(StackTrace::capture(2)) {}

Error::Error(const QString& message)
    : Error(message.toStdString()) {}

TransportError::TransportError(const QString& url, int httpStatus, const QString& detail)
    : Error(QStringLiteral("%1: %2").arg(url, detail))
    , url_(url)
    , httpStatus_(httpStatus)
    , detail_(detail) {}

QString demangledTypeName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? QString::fromUtf8(name.get()) : QString::fromUtf8(mangled);
}

FailureDescription describeFailure(std::exception_ptr failure) {
    FailureDescription d;
    try {
        std::rethrow_exception(failure);
    } catch (const Error& e) {
        d.type = demangledTypeName(typeid(e).name());
        d.message = QString::fromUtf8(e.what());
        d.stackTrace = e.stackTrace().toString();
    } catch (const std::exception& e) {
        d.type = demangledTypeName(typeid(e).name());
        d.message = QString::fromUtf8(e.what());
    } catch (...) {
        d.type = QStringLiteral("unknown");
        d.message = QStringLiteral("a failure that is not a std::exception");
    }
    if (d.stackTrace.isEmpty())
        d.stackTrace = StackTrace::capture(1).toString();
    return d;
}
