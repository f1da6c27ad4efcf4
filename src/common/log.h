#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// The levels in use; the numbers are the logger's own levels.
enum class LogLevel { Error = 1, Info = 3, Verbose6 = 6 };

struct LogMessage {
    QDateTime time;
    QString message;
    LogLevel level;
    std::optional<QString> stackTrace; // errors only
};

struct LogCaptureOptions {
    bool capturePrintedLines = true; // printed lines become info messages
    bool consoleInRelease = false;   // a release build writes nothing to the console
};

// The one process-wide logger. Every message goes to the subscribers and to a size-capped
// rotating file in the application's data folder; in a debug build also to stderr, one line each.
// Messages logged from a thread other than the GUI thread are handed to the GUI thread first.
class Log {
public:
    // Opens the capture region: from now on every line the program prints (Qt's message handler,
    // and `print`) becomes an info-level message. Call once, after the application object exists.
    static void openCaptureRegion(const LogCaptureOptions& options = {});

    static void error(const QString& message, const std::optional<QString>& stackTrace = {});
    static void info(const QString& message);
    static void v6(const QString& message);
    static void log(LogMessage message);

    // No caller in the program; tests use it (LogRecorder).
    using Subscriber = std::function<void(const LogMessage&)>;
    static int subscribe(Subscriber subscriber);
    static void unsubscribe(int id);

    static QString tag(LogLevel level);
    // Where the rotating log file is written (empty before the capture region is open). No caller
    // in the program; tests use it.
    static QString filePath();
};

// The program's print statement. Inside the capture region it becomes an info message.
void print(const QString& line);
