#include "common/log.h"

#include "common/desktop_text.h"
#include "common/listeners.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QStandardPaths>
#include <QThread>
#include <memory>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <string>
#include <type_traits>

namespace {

struct LogState {
    Listeners<const LogMessage&> subscribers;
    std::shared_ptr<spdlog::logger> sinkLogger;
    QString filePath;
    bool console = false;
    QList<LogMessage> recent; // at most Log::kRecentMessages
};

LogState& state() {
    static LogState s;
    return s;
}

bool onGuiThread() {
    auto* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Printed lines of every kind become info messages; fatal ones still end the process as Qt
    // intends, after they are logged.
    Log::info(text);
    if (type == QtFatalMsg)
        std::abort();
}

constexpr std::size_t kMaxFileSize = 1024 * 1024;
constexpr std::size_t kMaxFiles = 3;

// The log file's path as the logging library opens it. On Windows a narrow path would be read
// in the ANSI code page, and a data folder under a user name in Cyrillic could not be opened:
// there the library takes wide paths (built with SPDLOG_WCHAR_FILENAMES, see docs/windows.md).
spdlog::filename_t logFileName(const QString& path) {
#ifdef Q_OS_WIN
    static_assert(std::is_same_v<spdlog::filename_t, std::wstring>,
                  "spdlog must be built with SPDLOG_WCHAR_FILENAMES on Windows");
    return QDir::toNativeSeparators(path).toStdWString();
#else
    return path.toStdString();
#endif
}

// What a log line writes as an escape: the control characters, the line and paragraph
// separators, and the characters that would reorder or hide the text around them unseen (so a
// reader always sees the order the bytes had).
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 ||
           isHiddenFormatCharacter(c);
}

QString escaped(char32_t c) {
    switch (c) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    if (c <= 0xff)
        return QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

// UTF-8 length of one code point.
qsizetype utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Every line of a stack trace bounded, its line breaks kept.
QString boundedTrace(const QString& trace) {
    QStringList lines = trace.split(u'\n');
    for (QString& line : lines)
        line = Log::boundedLine(line);
    return lines.join(u'\n');
}

} // namespace

QString Log::tag(LogLevel level) {
    switch (level) {
    case LogLevel::Error:
        return QStringLiteral("E");
    case LogLevel::Warning:
        return QStringLiteral("W");
    case LogLevel::Info:
        return QStringLiteral("I");
    case LogLevel::Verbose6:
        return QStringLiteral("6");
    }
    return QStringLiteral("?");
}

QList<LogMessage> Log::recentMessages() {
    return state().recent;
}

QString Log::filePath() {
    return state().filePath;
}

QString Log::boundedLine(const QString& text) {
    // Room for the marker " [... N bytes cut]" whatever N is.
    constexpr qsizetype kMarkerRoom = 32;
    QString line;
    qsizetype bytes = 0;     // UTF-8 length of `line`
    qsizetype keep = -1;     // where a line that is too long is cut
    qsizetype keptBytes = 0; // UTF-8 length up to there
    for (const char32_t c : QStringView(text).toUcs4()) {
        const bool control = isControl(c);
        const QString piece = control ? escaped(c) : QString::fromUcs4(&c, 1);
        const qsizetype length = control ? piece.size() : utf8Length(c);
        if (keep < 0 && bytes + length > kMaxLineBytes - kMarkerRoom) {
            keep = line.size();
            keptBytes = bytes;
        }
        line += piece;
        bytes += length;
    }
    if (bytes <= kMaxLineBytes)
        return line;
    line.truncate(keep);
    return line + QStringLiteral(" [... %1 bytes cut]").arg(bytes - keptBytes);
}

void Log::openCaptureRegion(const LogCaptureOptions& options) {
    auto& s = state();
#ifdef NDEBUG
    s.console = options.consoleInRelease;
#else
    s.console = true;
#endif
    std::vector<spdlog::sink_ptr> sinks;
    if (s.console)
        sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!dir.isEmpty() && QDir().mkpath(dir + QStringLiteral("/logs"))) {
        const QString file = dir + QStringLiteral("/logs/velmora.log");
        try {
            sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
                logFileName(file), kMaxFileSize, kMaxFiles));
            s.filePath = file;
        } catch (const spdlog::spdlog_ex&) {
            // An unwritable data folder leaves the program without a log file, nothing more.
        }
    }
    s.sinkLogger = std::make_shared<spdlog::logger>("velmora", sinks.begin(), sinks.end());
    s.sinkLogger->set_pattern("%Y-%m-%d %H:%M:%S.%e %v");
    s.sinkLogger->set_level(spdlog::level::trace);
    s.sinkLogger->flush_on(spdlog::level::trace);
    if (options.capturePrintedLines)
        qInstallMessageHandler(messageHandler);
}

void Log::log(LogMessage message) {
    if (!onGuiThread()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [message] { Log::log(message); }, Qt::QueuedConnection);
        return;
    }
    message.message = boundedLine(message.message);
    if (message.stackTrace)
        message.stackTrace = boundedTrace(*message.stackTrace);
    auto& s = state();
    if (s.recent.size() >= kRecentMessages)
        s.recent.removeFirst();
    s.recent.append({message.time, message.message, message.level, std::nullopt});
    if (s.sinkLogger) {
        QString line = tag(message.level) + QStringLiteral(" | ") + message.message;
        if (message.stackTrace && !message.stackTrace->isEmpty())
            line += u'\n' + *message.stackTrace;
        s.sinkLogger->info(line.toStdString());
    }
    s.subscribers.notify(message);
}

void Log::error(const QString& message, const std::optional<QString>& stackTrace) {
    log({QDateTime::currentDateTime(), message, LogLevel::Error, stackTrace});
}

void Log::warning(const QString& message) {
    log({QDateTime::currentDateTime(), message, LogLevel::Warning, std::nullopt});
}

void Log::info(const QString& message) {
    log({QDateTime::currentDateTime(), message, LogLevel::Info, std::nullopt});
}

void Log::v6(const QString& message) {
    log({QDateTime::currentDateTime(), message, LogLevel::Verbose6, std::nullopt});
}

int Log::subscribe(Subscriber subscriber) {
    return state().subscribers.add(std::move(subscriber));
}

void Log::unsubscribe(int id) {
    state().subscribers.remove(id);
}

void print(const QString& line) {
    qDebug().noquote() << line;
}
