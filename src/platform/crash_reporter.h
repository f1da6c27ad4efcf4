#pragma once

#include "common/failure_hooks.h"
#include "platform/crash_envelope.h"
#include "platform/crash_report_dsn.h"
#include "platform/crash_report_queue.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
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
    double tracesSampleRate = 0.0; // the share of starts whose start-up run is traced
    QString release;               // "velmora@VERSION" unless set
    QString environment;           // the build type ("release", "debug") unless set
    QString database;              // where undelivered reports wait: DATA/crash-reports unless set
    bool nativeCrashes = true;     // installs the native crash handlers (native_crash.h)
    bool sessions = true;          // reports each run as a session (release health)
};

// The program's own small crash-reporting client. It turns failures into error events and posts
// each one, without waiting, as an envelope (crash_envelope.h) to the service that the DSN names.
// An event carries the failure's type, message (one bounded line) and frames, the release, the
// build type, what the system is (name, version, architecture), the tags set with setTag, and
// the last Log::kRecentMessages log lines as breadcrumbs; never the user's name, the host's name
// or the home folder's path (written "~").
//
// What the service answers:
// - 2xx: delivered; the reports waiting in the queue are sent next, one after the other;
// - 429, or an X-Sentry-Rate-Limits header: reports of the categories named are held back for
//   the time given (queued, not sent, until then);
// - another 4xx: the service refuses the report as it is; it is dropped, never retried;
// - no answer, a time-out or a 5xx: the report goes to the queue.
// The queue (CrashReportQueue, in the database folder) is sent again at the next start, once the
// first page is on screen, and after the next delivery.
//
// A failing program must not flood the service or itself:
// - the same failure (same source, type and message) is reported once per run (the last
//   kRememberedFailures failures are remembered);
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
    static constexpr int kRememberedFailures = 256;
    static constexpr std::chrono::milliseconds kPostDeadline{30'000};
    static constexpr std::chrono::milliseconds kExitWait{2'000};

    // Without a network access manager, the client makes its own. Tests may give a shorter
    // deadline for each post.
    explicit CrashReporter(QNetworkAccessManager* network = nullptr, QObject* parent = nullptr,
                           std::chrono::milliseconds postDeadline = kPostDeadline);

    // Fills the options through `configure`, installs the client's failure hooks (the platform
    // hook reports and leaves the failure unhandled; the toolkit hook reports, then passes the
    // report on to the hook that was there before), then calls `appRunner` once. The queue is
    // sent in the background once the first page is on screen.
    QCoro::Task<void> init(OptionsCallback configure, AppRunner appRunner);

    const CrashReporterOptions& options() const { return options_; }
    // This run's id, which its native crash record carries.
    const QString& sessionId() const { return sessionId_; }
    // True when the DSN is valid, so that events are sent. Looks odd, keep it: the program just
    // reports; test_crash_reporter asks it where an invalid address would send to no server of
    // its own to watch.
    bool isEnabled() const { return dsn_.has_value(); }

    // A tag that every later report carries ("media_backend", "scene_graph"). Any time, from
    // anywhere: kept process-wide, for whichever client reports.
    static void setTag(const QString& key, const QString& value);

    // Report a failure; the event is posted in the background.
    void captureException(std::exception_ptr failure, const QString& stackTrace = {});
    void captureToolkitFailure(const ToolkitFailureReport& report);

    // The run ends normally: its session is reported "exited". The program calls it once its
    // event loop has ended, before finishInFlight.
    void endSession();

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
    // A pass over the queue has ended (everything sent, or it stopped at one not delivered).
    void queueSent();

public:
    enum class Outcome { Delivered, Held, Refused, Failed };

private:
    void send(const QString& source, const QString& type, const QString& message,
              const QString& stackTrace);
    // Whether one more report may leave now (the per-run and per-minute limits).
    bool _mayReport(const QString& source, const QString& type, const QString& message);
    // Posts an envelope now, or queues it while its category is held back.
    void deliver(const QByteArray& envelope, const QString& category);
    void keep(const QByteArray& envelope, const QString& category);
    // The event's envelope: the facts given, completed with the release, the system and the
    // tags, then the items in `more`.
    QByteArray envelopeOf(CrashEventFacts& facts, const QList<EnvelopeItem>& more = {}) const;
    // Turns the native crash records of earlier runs into envelopes in the queue and removes
    // them; how many were queued.
    int queueNativeCrashes();
    // The envelope of one session update.
    QByteArray sessionEnvelope(const CrashSessionFacts& facts) const;
    // One payload of `type` with the envelope's header (naming the event when there is one),
    // then any further items.
    QByteArray envelope(const char* type, const Json& payload, const QString& eventId = {},
                        const QList<EnvelopeItem>& more = {}) const;
    // Ends the sessions of earlier runs that did not end normally: "crashed" where the run left
    // a crash record, "abnormal" where it left nothing. Called before the records are queued.
    void queueUnendedSessions();
    // This run's session file: what the next start needs to end it, should this run not.
    QString sessionFile(const QString& sessionId) const;
    void writeSessionFile() const;
    // The start-up run, as a transaction with a span per step.
    void sendStartupTrace();
    // A coroutine without a capture: spawned from init.
    static QCoro::Task<void> noteModulesAfterFirstPage();
    static QCoro::Task<void> deliverNew(QPointer<CrashReporter> self, QByteArray envelope,
                                        QString category);
    static QCoro::Task<void> sendQueue(QPointer<CrashReporter> self, bool afterFirstPage);
    static QCoro::Task<Outcome> post(QPointer<CrashReporter> self, QByteArray body);

    QPointer<QNetworkAccessManager> network_;
    std::chrono::milliseconds postDeadline_;
    CrashReporterOptions options_;
    std::optional<CrashReportDsn> dsn_;
    std::optional<CrashReportQueue> queue_;
    CrashRateLimits limits_;
    QDateTime started_;
    QString sessionId_; // this run's, 32 hex digits
    QString sid_;       // the same as a UUID, the session's id
    int errors_ = 0;    // error events sent in this run
    bool sessionOpen_ = false;
    bool sendingQueue_ = false;
    QSet<QString> reported_;       // failures reported in this run, at most kRememberedFailures
    QList<QString> reportedOrder_; // the same, oldest first
    QElapsedTimer clock_;          // since construction
    QList<qint64> sentAt_;         // when the reports of the last minute left, on clock_
    bool droppingLogged_ = false;  // this minute's drops are logged
    QList<QPointer<QNetworkReply>> inFlight_;
};
