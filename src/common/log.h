#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The levels in use; the numbers are the logger's own levels. Warning (tag "W") is for what is
// wrong but needs no report: a view's own complaint (a binding loop, a missing picture), an
// address from the server that was refused.
enum class LogLevel { Error = 1, Warning = 2, Info = 3, Verbose6 = 6 };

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
//
// Messages often quote the station's server, which is outside our trust, so every message is
// made one bounded line before anyone sees it (boundedLine): control characters are escaped, so
// a text can't start a line of its own that looks like ours, and a line is at most
// kMaxLineBytes, so no text can blow up the log. A stack trace keeps its line breaks; each of its
// lines is bounded the same way.
class Log {
public:
    // Opens the capture region: from now on every line the program prints (Qt's message handler,
    // and `print`) becomes an info-level message. Call once, after the application object exists.
    static void openCaptureRegion(const LogCaptureOptions& options = {});

    static constexpr qsizetype kMaxLineBytes = 4096; // in UTF-8

    static void error(const QString& message, const std::optional<QString>& stackTrace = {});
    static void warning(const QString& message);
    static void info(const QString& message);
    static void v6(const QString& message);
    static void log(LogMessage message);

    // Looks odd, keep it: the program registers no subscriber (the file and the console are
    // sinks); LogRecorder (tests/support) is how every test reads the log.
    using Subscriber = std::function<void(const LogMessage&)>;
    static int subscribe(Subscriber subscriber);
    static void unsubscribe(int id);

    static QString tag(LogLevel level);
    // `text` as one log line: line breaks and the other control characters (C0, DEL, C1, and the
    // Unicode line and paragraph separators) and the hidden format characters (bidi marks,
    // embeddings, overrides and isolates, zero-width characters, the byte-order mark: see
    // common/desktop_text.h) written as escapes ("\n", "\r", "\t", "\x1b", "\u2028", "\u202e"),
    // then cut to at most kMaxLineBytes of UTF-8, never inside a character; a cut line ends in
    // " [... N bytes cut]".
    static QString boundedLine(const QString& text);
    // The last kRecentMessages messages, oldest first, as the subscribers saw them (bounded). The
    // crash reporter sends them along with a report.
    static constexpr int kRecentMessages = 100;
    static QList<LogMessage> recentMessages();
    // Where the rotating log file is written (empty before the capture region is open).
    // Looks odd, keep it: the program only writes there; test_log reads the file back through it.
    static QString filePath();
};

// The program's print statement. Inside the capture region it becomes an info message.
void print(const QString& line);
