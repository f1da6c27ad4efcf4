/*
 * Records a fatal signal or unhandled exception in a folder and reads it back on a later run.
 * install() fills the global paths and buffers before it hooks the handlers, which rely on them;
 * keepMessage() leaves text in g_message for the signal handler to copy. The module list is
 * written separately, from ordinary code. On the reading side pendingRecords() finds what other
 * sessions left, parseRecord() joins a record with its module list, and nativeCrashFacts()
 * reshapes the result for an event. The session id in the file names ties a record to its modules
 * file.
 */
#include "platform/native_crash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

#if defined(Q_OS_WIN)
#include <windows.h>
// dbghelp.h builds on windows.h: keep it after.
#include <dbghelp.h>
#else
#include <csignal>
#include <ctime>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#endif

namespace NativeCrash {
namespace {

// Set last in install(), so a failed attempt leaves it false and can be repeated.
bool g_installed = false;
QString g_folder;
QString g_session;
QtMessageHandler g_previousMessageHandler = nullptr;

// The message of std::terminate or qFatal, for the handler to write: filled in ordinary code,
// just before the process aborts.
constexpr std::size_t kMessageBytes = 1024;
// An empty first byte means there is no message, and onSignal() then leaves the message line out.
char g_message[kMessageBytes] = {};

// Keeps at most 1023 bytes; longer text is cut so that the terminator fits.
void keepMessage(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::size_t n = std::min<std::size_t>(std::size_t(bytes.size()), kMessageBytes - 1);
    std::memcpy(g_message, bytes.constData(), n);
    // The record holds one item per line, so a line break inside the message would start a line
    // that parseRecord() takes for a new key.
    for (std::size_t i = 0; i < n; ++i) {
        if (g_message[i] == '\n' || g_message[i] == '\r')
            g_message[i] = ' ';
    }
    g_message[n] = '\0';
}

void onTerminate() {
    QString message = QStringLiteral("std::terminate called");
    // Null when terminate was called with no exception in flight, for instance by the destructor
    // of a joinable std::thread; the general text then stays.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            message = QStringLiteral("Uncaught exception: ") + QString::fromUtf8(e.what());
        } catch (...) {
            message = QStringLiteral("Uncaught exception of an unknown type");
        }
    }
    keepMessage(message);
#if defined(Q_OS_WIN)
    // Through the unhandled-exception filter, so that it writes a dump.
    RaiseException(0xE0000001, EXCEPTION_NONCONTINUABLE, 0, nullptr);
#endif
    // On Linux this raises SIGABRT, so onSignal() runs next and writes the message kept above.
    std::abort();
}

// Qt ends the process once the handler returns from a fatal message, so the text has to be kept
// here, before it is passed on.
void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg)
        keepMessage(QStringLiteral("Fatal: ") + text);
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, text);
#if defined(Q_OS_WIN)
    // Comes after the previous handler has had the message, because this raise does not return.
    if (type == QtFatalMsg)
        RaiseException(0xE0000002, EXCEPTION_NONCONTINUABLE, 0, nullptr);
#endif
}

#if defined(Q_OS_WIN)

// Filled at install, so that the filter has no path to build in a process that is already failing.
wchar_t g_dumpPath[MAX_PATH] = {};

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers) {
    const HANDLE file = CreateFileW(g_dumpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        MINIDUMP_EXCEPTION_INFORMATION info;
        // The filter runs on the thread that faulted, so the current thread is the one the
        // exception belongs to.
        info.ThreadId = GetCurrentThreadId();
        info.ExceptionPointers = pointers;
        // The pointers are addresses in this same process, which writes its own dump.
        info.ClientPointers = FALSE;
        MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                          pointers ? &info : nullptr, nullptr, nullptr);
        CloseHandle(file);
    }
    return EXCEPTION_CONTINUE_SEARCH; // the process ends as it would have
}

bool installPlatform() {
    const QString path = QDir::toNativeSeparators(g_folder + QStringLiteral("/crash-") + g_session +
                                                  QStringLiteral(".dmp"));
    // MAX_PATH counts the terminator, so a path of exactly that length is refused too.
    if (path.size() >= MAX_PATH)
        return false;
    path.toWCharArray(g_dumpPath);
    // toWCharArray() writes no terminator of its own.
    g_dumpPath[path.size()] = L'\0';
    SetUnhandledExceptionFilter(onUnhandledException);
    return true;
}

void writeModules() {
    // The minidump lists the modules itself.
}

#else

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 128;
constexpr std::size_t kPathBytes = 4096;
constexpr std::size_t kStackBytes = 64 * 1024;

char g_recordPath[kPathBytes] = {};
char g_sessionLine[64] = {};
void* g_frames[kMaxFrames];
char g_line[256];
// Set by the first signal. If writing the record faults with another of the signals, the second
// entry skips straight to the default action instead of truncating the record and starting over.
volatile sig_atomic_t g_handling = 0;
alignas(16) char g_altStack[kStackBytes];

// Async-signal-safe text: no allocation, no locale, no stdio.
std::size_t appendText(char* out, std::size_t at, std::size_t size, const char* text) {
    // Keeps one byte for the terminator and cuts what doesn't fit. The returned position is where
    // the next append goes on, which lets the calls nest.
    while (*text && at + 1 < size)
        out[at++] = *text++;
    out[at] = '\0';
    return at;
}

// Digits come out lowest first and are copied back in reverse: 0x2af is collected as f, a, 2 and
// written as "0x2af". Sixteen digits hold any 64-bit value.
std::size_t appendHex(char* out, std::size_t at, std::size_t size, unsigned long long value) {
    char digits[17];
    int n = 0;
    // The body runs at least once, so zero gives "0x0" and not a bare prefix.
    do {
        digits[n++] = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value && n < 16);
    at = appendText(out, at, size, "0x");
    while (n > 0 && at + 1 < size)
        out[at++] = digits[--n];
    out[at] = '\0';
    return at;
}

// Works like appendHex() with base ten and a sign: 120 is collected as 0, 2, 1 and written as
// "120".
std::size_t appendDecimal(char* out, std::size_t at, std::size_t size, long long value) {
    if (value < 0) {
        at = appendText(out, at, size, "-");
        value = -value;
    }
    char digits[21];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value && n < 20);
    while (n > 0 && at + 1 < size)
        out[at++] = digits[--n];
    out[at] = '\0';
    return at;
}

// write() may take only part of the bytes, so the loop goes on with the rest. On an error it gives
// up quietly, and the record ends there.
void writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written <= 0)
            return;
        bytes += written;
        size -= std::size_t(written);
    }
}

// Overwrites the terminator with the newline. The callers give the appenders a size of 255, so
// length is at most 254 and the newline stays inside the 256 bytes of g_line.
void writeLine(int fd, std::size_t length) {
    g_line[length] = '\n';
    writeAll(fd, g_line, length + 1);
}

// The address of the interrupted instruction, from the registers saved for the handler. Zero on
// other processors, which parseRecord() takes as not known.
quint64 programCounter(void* context) {
#if defined(__x86_64__)
    return quint64(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return quint64(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
    Q_UNUSED(context);
    return 0;
#endif
}

// Each line goes to the file as soon as it is made, so a second fault, say while unwinding, still
// leaves the earlier ones. The signal comes early because parseRecord() rejects a record without
// it.
void onSignal(int signal, siginfo_t* info, void* context) {
    if (g_handling == 0) {
        g_handling = 1;
        // When the file can't be opened the record is lost, but the process still goes on to the
        // default action below.
        const int fd = ::open(g_recordPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            constexpr std::size_t n = sizeof g_line - 1;
            // Sixteen bytes with the newline. parseRecord() accepts nothing that lacks this first
            // line.
            writeAll(fd, "velmora-crash 1\n", 16);
            writeAll(fd, g_sessionLine, std::strlen(g_sessionLine));
            // The inner call writes the label and returns where the number begins: "signal " ends
            // at 7, so signal 11 fills positions 7 and 8 and the line is 9 long.
            writeLine(fd, appendDecimal(g_line, appendText(g_line, 0, n, "signal "), n, signal));
            writeLine(fd, appendHex(g_line, appendText(g_line, 0, n, "address "), n,
                                    info ? quint64(info->si_addr) : 0));
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            writeLine(fd, appendDecimal(g_line, appendText(g_line, 0, n, "time "), n, now.tv_sec));
            if (g_message[0]) {
                writeAll(fd, "message ", 8);
                writeAll(fd, g_message, std::strlen(g_message));
                writeAll(fd, "\n", 1);
            }
            if (context)
                writeLine(fd, appendHex(g_line, appendText(g_line, 0, n, "pc "), n,
                                        programCounter(context)));
            // The unwinder was loaded at install, so that this allocates nothing.
            const int count = backtrace(g_frames, kMaxFrames);
            for (int i = 0; i < count; ++i)
                writeLine(fd, appendHex(g_line, appendText(g_line, 0, n, "frame "), n,
                                        quint64(g_frames[i])));
            ::close(fd);
        }
    }
    // As before: the default action ends the process, with its core where the system asks.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // The signal is blocked while its own handler runs, so this one stays pending and ends the
    // process when the handler returns.
    raise(signal);
}

bool installPlatform() {
    const QByteArray path = QFile::encodeName(recordPath(g_folder, g_session));
    // One byte is needed for the terminator, so a path of exactly kPathBytes is refused, before
    // any handler is in place.
    if (std::size_t(path.size()) >= kPathBytes)
        return false;
    std::memcpy(g_recordPath, path.constData(), std::size_t(path.size()) + 1);
    // With the id cut to 40 bytes the line is at most 8 + 40 + 1 = 49 bytes, which fits
    // g_sessionLine with its terminator.
    const QByteArray session = "session " + g_session.toLatin1().left(40) + '\n';
    std::memcpy(g_sessionLine, session.constData(), std::size_t(session.size()) + 1);

    // The first backtrace() loads the unwinder (a dlopen, which allocates): here, not in the
    // handler.
    void* warmUp[2];
    backtrace(warmUp, 2);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = kStackBytes;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onSignal;
    // SA_SIGINFO selects the handler form that receives info and context. SA_ONSTACK moves it to
    // g_altStack; without it, a stack overflow would leave the handler no room to run.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    return true;
}

// Carried through dl_iterate_phdr() to noteModule(): the lines so far, and the path to use for a
// module without a name.
struct ModuleList {
    QByteArray text;
    QByteArray program;
};

// Walks the notes of the module as it lies in memory. Each is a header, a name and a description,
// the last two padded to 4 bytes: a 12-byte header, "GNU" with its terminator and a 20-byte id
// take 36 bytes. Empty when there is no build id.
QByteArray buildIdOf(const dl_phdr_info* info) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE)
            continue;
        const char* at = reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
        const char* end = at + header.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
            const char* name = at + sizeof(ElfW(Nhdr));
            const char* desc = name + ((note->n_namesz + 3) & ~3u);
            const char* next = desc + ((note->n_descsz + 3) & ~3u);
            // A note that claims to run past its segment ends the walk of that segment; the next
            // segment is still tried.
            if (next > end)
                break;
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
                std::memcmp(name, "GNU", 4) == 0)
                return QByteArray(desc, int(note->n_descsz));
            at = next;
        }
    }
    return {};
}

// Called once for each loaded object. It returns 0 even for one it skips, since any other value
// would stop the iteration.
int noteModule(dl_phdr_info* info, size_t, void* data) {
    auto* list = static_cast<ModuleList*>(data);
    // Starts at the largest value so that the first loadable segment replaces it. Segments at 0x0
    // of 0x1000 bytes and at 0x2000 of 0x500 bytes give low 0x0 and high 0x2500.
    quint64 low = ~quint64(0);
    quint64 high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        low = std::min<quint64>(low, header.p_vaddr);
        high = std::max<quint64>(high, header.p_vaddr + header.p_memsz);
    }
    if (high == 0)
        return 0;
    QByteArray path = info->dlpi_name ? QByteArray(info->dlpi_name) : QByteArray();
    // The main program is listed with an empty name.
    if (path.isEmpty())
        path = list->program;
    if (path.isEmpty())
        return 0; // the vDSO and the like: no file to find symbols in
    QByteArray buildId = buildIdOf(info).toHex();
    if (buildId.isEmpty())
        buildId = "-";
    // Segment addresses are relative to dlpi_addr, so low is added to get the first mapped
    // address. The path goes last because it may contain spaces.
    list->text += "image 0x" + QByteArray::number(info->dlpi_addr + low, 16) + " 0x" +
                  QByteArray::number(high - low, 16) + ' ' + buildId + ' ' + path + '\n';
    return 0;
}

void writeModules() {
    ModuleList list;
    list.program = QFile::encodeName(QCoreApplication::applicationFilePath());
    dl_iterate_phdr(noteModule, &list);
    // QSaveFile puts the file in place only on commit(), so a crash or a failed write halfway
    // leaves no partial list.
    QSaveFile file(modulesPath(g_folder, g_session));
    if (file.open(QIODevice::WriteOnly) && file.write(list.text) == list.text.size())
        file.commit();
}

#endif

} // namespace

bool install(const QString& folder, const QString& sessionId) {
    if (g_installed)
        return true;
    if (!QDir().mkpath(folder))
        return false;
    // Set before installPlatform(), which builds its path from them.
    g_folder = folder;
    g_session = sessionId;
    if (!installPlatform())
        return false;
    std::set_terminate(onTerminate);
    g_previousMessageHandler = qInstallMessageHandler(onMessage);
    g_installed = true;
    return true;
}

void noteModules() {
    if (g_installed)
        writeModules();
}

bool installed() {
    return g_installed;
}

QString recordPath(const QString& folder, const QString& sessionId) {
    return folder + QStringLiteral("/crash-") + sessionId + QStringLiteral(".record");
}

QString modulesPath(const QString& folder, const QString& sessionId) {
    return folder + QStringLiteral("/modules-") + sessionId + QStringLiteral(".txt");
}

QStringList pendingRecords(const QString& folder, const QString& currentSession) {
    QStringList records;
    const QDir dir(folder);
    const QStringList names = dir.entryList(
        {QStringLiteral("crash-*.record"), QStringLiteral("crash-*.dmp")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        // Only the last suffix is dropped, so a session id with dots in it still compares whole.
        if (QFileInfo(name).completeBaseName() != QStringLiteral("crash-") + currentSession)
            records << dir.filePath(name);
    }
    return records;
}

std::optional<Record> parseRecord(const QByteArray& record, const QByteArray& modules) {
    const QList<QByteArray> lines = record.split('\n');
    if (lines.value(0) != "velmora-crash 1")
        return std::nullopt;
    Record r;
    quint64 pc = 0;
    // Lines without a space and unknown keys are passed over. Repeated "frame" lines add up in
    // order; for the other keys the last one wins.
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            continue;
        const QByteArray key = line.left(space);
        const QByteArray value = line.mid(space + 1);
        // Base 16 accepts the "0x" that appendHex() puts in front.
        if (key == "session")
            r.sessionId = QString::fromLatin1(value);
        else if (key == "signal")
            r.signal = value.toInt();
        else if (key == "address")
            r.faultAddress = value.toULongLong(nullptr, 16);
        else if (key == "time")
            r.time = value.toLongLong();
        else if (key == "message")
            r.message = QString::fromUtf8(value);
        else if (key == "pc")
            pc = value.toULongLong(nullptr, 16);
        else if (key == "frame")
            r.addresses << value.toULongLong(nullptr, 16);
    }
    if (r.signal == 0)
        return std::nullopt; // cut off before the signal: nothing to say
    // The unwinder starts in the handler; the crash starts at the interrupted instruction.
    if (pc != 0) {
        // Drops the handler's own frames: with pc third in a list of five, the last three remain.
        // When the unwinder didn't report pc, it is put in front and nothing is dropped.
        const qsizetype at = r.addresses.indexOf(pc);
        if (at >= 0)
            r.addresses = r.addresses.mid(at);
        else
            r.addresses.prepend(pc);
    }
    for (const QByteArray& line : modules.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 5 || parts[0] != "image")
            continue;
        Image image;
        image.address = parts[1].toULongLong(nullptr, 16);
        image.size = parts[2].toULongLong(nullptr, 16);
        if (parts[3] != "-")
            image.buildId = QByteArray::fromHex(parts[3]);
        // The path is the rest of the line, spaces included; the 4 counts the separators before
        // it. In "image 0x10 0x20 - /a b" it starts at 5 + 4 + 4 + 1 + 4 = 18.
        image.path = QFile::decodeName(
            line.mid(parts[0].size() + parts[1].size() + parts[2].size() + parts[3].size() + 4));
        r.images << image;
    }
    return r;
}

// Takes the session id from the file name: "crash-ab.record" gives "ab". A modules file that was
// never written is no error.
void removeRecord(const QString& recordFile) {
    const QFileInfo info(recordFile);
    const QString session = info.completeBaseName().mid(int(std::strlen("crash-")));
    QFile::remove(recordFile);
    QFile::remove(modulesPath(info.absolutePath(), session));
}

CrashEventFacts nativeCrashFacts(const Record& record) {
    CrashEventFacts facts;
    facts.timestamp = QDateTime::fromSecsSinceEpoch(record.time, Qt::UTC);
    facts.level = QStringLiteral("fatal");
    facts.signal = record.signal;
    facts.signalName = signalName(record.signal);
    facts.type = facts.signalName;
    facts.value = !record.message.isEmpty()
                      ? record.message
                      : QStringLiteral("Fatal signal %1 at 0x%2")
                            .arg(facts.signalName, QString::number(record.faultAddress, 16));
    facts.mechanism = QStringLiteral("signalhandler");
    facts.handled = false;
    // The record has the innermost frame first and the event wants it last, so prepending turns A,
    // B, C into C, B, A.
    for (const quint64 address : record.addresses) {
        CrashFrame frame;
        frame.address = address;
        facts.frames.prepend(frame);
    }
    for (const Image& image : record.images) {
        CrashImage entry;
        entry.codeFile = image.path;
        entry.address = image.address;
        entry.size = image.size;
        if (!image.buildId.isEmpty()) {
            entry.debugId = debugIdOf(image.buildId);
            entry.codeId = QString::fromLatin1(image.buildId.toHex());
        }
        facts.images << entry;
    }
    return facts;
}

// Uses the Linux numbers as literals, because the signal header is included above only where the
// platform isn't Windows.
QString signalName(int signal) {
    switch (signal) {
    case 11:
        return QStringLiteral("SIGSEGV");
    case 7:
        return QStringLiteral("SIGBUS");
    case 4:
        return QStringLiteral("SIGILL");
    case 8:
        return QStringLiteral("SIGFPE");
    case 6:
        return QStringLiteral("SIGABRT");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

// Bytes 68 22 0a e2 c6 5d 65 c1 become e20a2268-5dc6-c165: the first four are reversed, then two
// pairs; the other eight keep their order.
QString debugIdOf(const QByteArray& buildId) {
    QByteArray id = buildId.left(16);
    // Pads a shorter id with zeros; the reversals and the slices below count on 16 bytes.
    id.resize(16, '\0');
    std::reverse(id.begin(), id.begin() + 4);
    std::reverse(id.begin() + 4, id.begin() + 6);
    std::reverse(id.begin() + 6, id.begin() + 8);
    const QByteArray h = id.toHex();
    return QString::fromLatin1(h.mid(0, 8) + '-' + h.mid(8, 4) + '-' + h.mid(12, 4) + '-' +
                               h.mid(16, 4) + '-' + h.mid(20, 12));
}

} // namespace NativeCrash
