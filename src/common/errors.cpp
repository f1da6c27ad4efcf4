#include "common/errors.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#if VELMORA_STD_STACKTRACE
// The standard library captures and names the frames.
#elif defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// dbghelp.h builds on windows.h: keep it after.
#include <dbghelp.h>
#else
#include <execinfo.h>
#endif

// Every compiler but MSVC (and clang-cl, which copies it) mangles type names the Itanium way and
// ships the demangler with its C++ library.
#ifndef _MSC_VER
#include <cxxabi.h>
#endif

namespace {

constexpr int kMaxFrames = 64;

#ifndef _MSC_VER
// The demangled form of an Itanium-mangled name, or the name itself when it isn't one.
QString demangled(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? QString::fromUtf8(name.get()) : QString::fromUtf8(mangled);
}
#endif

#if !VELMORA_STD_STACKTRACE && defined(Q_OS_WIN)
// DbgHelp reads the symbols of every module of the process once, on first use. Its functions
// are not thread-safe; stack traces are turned into text on the GUI thread, like all of the
// program's logic. A build without PDB files (MinGW's DWARF, for one) gets no names, only
// module and offset.
bool symbolsLoaded() {
    static const bool loaded = [] {
        ::SymSetOptions(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES);
        return ::SymInitializeW(::GetCurrentProcess(), nullptr, TRUE) != FALSE;
    }();
    return loaded;
}

// The file name of the module that holds `address` ("velmora.exe", "Qt6Core.dll"), or "?".
QString moduleOf(const void* address) {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &module))
        return QStringLiteral("?");
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    return QFileInfo(QString::fromWCharArray(path, int(length))).fileName();
}

// One frame as "module(function+0x12) [0x7ff6...] file.cpp:42", the same shape as glibc's.
QString describeFrame(void* frame) {
    const auto address = reinterpret_cast<DWORD64>(frame);
    QString text = moduleOf(frame);
    if (symbolsLoaded()) {
        struct {
            SYMBOL_INFOW info;
            wchar_t nameRest[MAX_SYM_NAME];
        } symbol{};
        symbol.info.SizeOfStruct = sizeof(SYMBOL_INFOW);
        symbol.info.MaxNameLen = MAX_SYM_NAME;
        DWORD64 displacement = 0;
        if (::SymFromAddrW(::GetCurrentProcess(), address, &displacement, &symbol.info))
            text += QStringLiteral("(%1+0x%2)")
                        .arg(QString::fromWCharArray(symbol.info.Name, int(symbol.info.NameLen)))
                        .arg(displacement, 0, 16);
    }
    text += QStringLiteral(" [0x%1]").arg(address, 0, 16);
    IMAGEHLP_LINEW64 line{};
    line.SizeOfStruct = sizeof(line);
    DWORD lineDisplacement = 0;
    if (symbolsLoaded() &&
        ::SymGetLineFromAddrW64(::GetCurrentProcess(), address, &lineDisplacement, &line))
        text += QStringLiteral(" %1:%2")
                    .arg(QFileInfo(QString::fromWCharArray(line.FileName)).fileName())
                    .arg(line.LineNumber);
    return text;
}
#endif

} // namespace

#if VELMORA_STD_STACKTRACE

StackTrace StackTrace::capture(int skip) {
    StackTrace trace;
    // current(0) starts at this function.
    trace.frames_ = std::stacktrace::current(std::size_t(skip) + 1, kMaxFrames);
    return trace;
}

QString StackTrace::toString() const {
    QString text;
    int i = 0;
    for (const std::stacktrace_entry& frame : frames_) {
        std::string line = frame.description();
        if (!frame.source_file().empty())
            line += " " + frame.source_file() + ":" + std::to_string(frame.source_line());
        text += QStringLiteral("#%1 %2\n").arg(i++).arg(QString::fromStdString(line));
    }
    return text;
}

#elif defined(Q_OS_WIN)

StackTrace StackTrace::capture(int skip) {
    StackTrace trace;
    void* frames[kMaxFrames];
    // Frame 0 is this function.
    const USHORT count =
        ::CaptureStackBackTrace(static_cast<DWORD>(skip + 1), kMaxFrames, frames, nullptr);
    // A null return address ends the chain: the thread's first frame has it. Wine 8.0's walk
    // goes on past it into what lies above it on the stack (the null frame, then words that are
    // no return addresses), which is no part of the trace.
    trace.frames_.assign(frames, std::find(frames, frames + count, nullptr));
    return trace;
}

QString StackTrace::toString() const {
    QString text;
    for (size_t i = 0; i < frames_.size(); ++i)
        text += QStringLiteral("#%1 %2\n").arg(i).arg(describeFrame(frames_[i]));
    return text;
}

#else

StackTrace StackTrace::capture(int skip) {
    StackTrace trace;
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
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
            line = line.left(open + 1) + demangled(mangled.constData()) + line.mid(plus);
        }
        text += QStringLiteral("#%1 %2\n").arg(i).arg(line);
    }
    return text;
}

#endif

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

QString withoutTypeKeywords(const QString& msvcTypeName) {
    // A keyword starts the name or follows a character that can't end an identifier
    // ("<", ",", " ", "("...).
    static const QRegularExpression keyword(
        QStringLiteral("(^|[^A-Za-z0-9_])(?:class|struct|enum|union) "));
    QString name = msvcTypeName;
    return name.replace(keyword, QStringLiteral("\\1"));
}

QString readableTypeName(const char* typeInfoName) {
#ifdef _MSC_VER
    return withoutTypeKeywords(QString::fromUtf8(typeInfoName));
#else
    return demangled(typeInfoName);
#endif
}

FailureDescription describeFailure(std::exception_ptr failure) {
    FailureDescription d;
    try {
        std::rethrow_exception(failure);
    } catch (const Error& e) {
        d.type = readableTypeName(typeid(e).name());
        d.message = QString::fromUtf8(e.what());
        d.stackTrace = e.stackTrace().toString();
    } catch (const std::exception& e) {
        d.type = readableTypeName(typeid(e).name());
        d.message = QString::fromUtf8(e.what());
    } catch (...) {
        d.type = QStringLiteral("unknown");
        d.message = QStringLiteral("a failure that is not a std::exception");
    }
    if (d.stackTrace.isEmpty())
        d.stackTrace = StackTrace::capture(1).toString();
    return d;
}
