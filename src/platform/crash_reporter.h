#pragma once

#include "common/failure_hooks.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <exception>
#include <functional>
#include <optional>

// What the crash-reporting client is told at initialisation.
struct CrashReporterOptions {
    QString dsn;                   // https://KEY@HOST/PROJECT_ID; empty sends nothing
    double tracesSampleRate = 0.0; // the share of performance traces to sample (none are taken)
    QString release;               // "velmora@VERSION" unless set
};

// A crash-reporting address taken apart. HTTPS, or plain HTTP to a loopback host only.
struct CrashReportDsn {
    QUrl endpoint; // where the events are posted: HOST[/PREFIX]/api/PROJECT_ID/events
    QString key;   // goes into the authorization header only, never into a log
    QString projectId;

    // None for an address that isn't of that form.
    static std::optional<CrashReportDsn> parse(const QString& dsn);
};

// The program's own small crash-reporting client. It turns failures into JSON error events
// (exception type, message, stack trace, release, time) and posts each one, without waiting, to
// the endpoint that the DSN names. A delivery failure is logged at info level and not retried.
class CrashReporter : public QObject {
    Q_OBJECT
public:
    using OptionsCallback = std::function<void(CrashReporterOptions&)>;
    using AppRunner = std::function<void()>;

    // Without a network access manager, the client makes its own.
    explicit CrashReporter(QNetworkAccessManager* network = nullptr, QObject* parent = nullptr);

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

signals:
    void eventDelivered();
    void eventNotDelivered();

private:
    void send(const QString& source, const QString& type, const QString& message,
              const QString& stackTrace);
    static QCoro::Task<void> post(QPointer<CrashReporter> self,
                                  QPointer<QNetworkAccessManager> network, QUrl endpoint,
                                  QString key, QByteArray body);

    QPointer<QNetworkAccessManager> network_;
    CrashReporterOptions options_;
    std::optional<CrashReportDsn> dsn_;
};
