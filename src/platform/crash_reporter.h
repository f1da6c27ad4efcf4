#pragma once

#include "common/failure_hooks.h"
#include "platform/crash_report_dsn.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

// What the crash-reporting client is told at initialisation.
struct CrashReporterOptions {
    QString dsn;                   // https://KEY@HOST/PROJECT_ID; empty sends nothing
    double tracesSampleRate = 0.0; // the share of performance traces to sample (none are taken)
    QString release;               // "velmora@VERSION" unless set
};

// The program's own small crash-reporting client. It turns failures into JSON error events
// (exception type, message, stack trace, release, time) and posts each one, without waiting, to
// the endpoint that the DSN names. A delivery failure is logged at info level and not retried.
//
// A failing program must not flood the endpoint or itself:
// - the same failure (same source, type and message) is reported once per run;
// - at most kReportsPerMinute reports leave in any minute; the rest are dropped, with one log
//   line per minute that drops some;
// - a post that has not finished within its deadline (kPostDeadline, 30 s, for the whole
//   exchange) is aborted;
// - at exit, finishInFlight() gives the posts still in flight at most kExitWait (2 s).
class CrashReporter : public QObject {
    Q_OBJECT
public:
    using OptionsCallback = std::function<void(CrashReporterOptions&)>;
    using AppRunner = std::function<void()>;

    static constexpr int kReportsPerMinute = 10;
    static constexpr std::chrono::milliseconds kPostDeadline{30'000};
    static constexpr std::chrono::milliseconds kExitWait{2'000};

    // Without a network access manager, the client makes its own. Tests may give a shorter
    // deadline for each post.
    explicit CrashReporter(QNetworkAccessManager* network = nullptr, QObject* parent = nullptr,
                           std::chrono::milliseconds postDeadline = kPostDeadline);

    // Fills the options through `configure`, installs the client's failure hooks (the platform
    // hook reports and leaves the failure unhandled; the toolkit hook reports, then passes the
    // report on to the hook that was there before), then calls `appRunner` once.
    QCoro::Task<void> init(OptionsCallback configure, AppRunner appRunner);

    const CrashReporterOptions& options() const { return options_; }
    // True when the DSN is valid, so that events are sent. No caller in the program; tests use it.
    bool isEnabled() const { return dsn_.has_value(); }

    // Report a failure; the event is posted in the background.
    void captureException(std::exception_ptr failure, const QString& stackTrace = {});
    void captureToolkitFailure(const ToolkitFailureReport& report);

    // How many posts have not finished yet.
    int inFlight() const;
    // Turns the event loop until every post in flight has finished, for at most `limit`, then
    // aborts those still going. The program calls it once its event loop has ended.
    void finishInFlight(std::chrono::milliseconds limit = kExitWait);

signals:
    void eventDelivered();
    void eventNotDelivered();
    // A post has finished, delivered or not.
    void postFinished();

private:
    void send(const QString& source, const QString& type, const QString& message,
              const QString& stackTrace);
    // Whether one more report may leave now (the per-run and per-minute limits).
    bool _mayReport(const QString& source, const QString& type, const QString& message);
    static QCoro::Task<void> post(QPointer<CrashReporter> self,
                                  QPointer<QNetworkAccessManager> network, QUrl endpoint,
                                  QString key, QByteArray body, std::chrono::milliseconds deadline);

    QPointer<QNetworkAccessManager> network_;
    std::chrono::milliseconds postDeadline_;
    CrashReporterOptions options_;
    std::optional<CrashReportDsn> dsn_;
    QSet<QString> reported_;      // failures reported in this run
    QElapsedTimer clock_;         // since construction
    QList<qint64> sentAt_;        // when the reports of the last minute left, on clock_
    bool droppingLogged_ = false; // this minute's drops are logged
    QList<QPointer<QNetworkReply>> inFlight_;
};
