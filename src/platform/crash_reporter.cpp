#include "platform/crash_reporter.h"

#include "build_settings.h"
#include "common/await_signal.h"
#include "common/errors.h"
#include "common/log.h"
#include "common/spawn.h"

#include <QDateTime>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>
#include <nlohmann/json.hpp>

namespace {

constexpr int kTransferTimeoutMs = 30000;

bool isLoopback(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

} // namespace

std::optional<CrashReportDsn> CrashReportDsn::parse(const QString& dsn) {
    const QUrl url(dsn, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.userName().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") &&
        !(scheme == QLatin1String("http") && isLoopback(url.host())))
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString projectId = path.mid(slash + 1);
    if (slash < 0 || projectId.isEmpty())
        return std::nullopt;

    QUrl endpoint;
    endpoint.setScheme(scheme);
    endpoint.setHost(url.host());
    endpoint.setPort(url.port());
    endpoint.setPath(path.left(slash) + QStringLiteral("/api/") + projectId +
                     QStringLiteral("/events"));
    return CrashReportDsn{endpoint, url.userName(), projectId};
}

CrashReporter::CrashReporter(QNetworkAccessManager* network, QObject* parent)
    : QObject(parent)
    , network_(network ? network : new QNetworkAccessManager(this)) {}

QCoro::Task<void> CrashReporter::init(OptionsCallback configure, AppRunner appRunner) {
    options_.release = QStringLiteral("velmora@") + QString::fromLatin1(build_settings::kVersion);
    if (configure)
        configure(options_);
    dsn_ = CrashReportDsn::parse(options_.dsn);
    if (!dsn_ && !options_.dsn.isEmpty())
        // The address itself carries the key: it is never logged.
        Log::error(QStringLiteral("The crash-reporting address is not of the form "
                                  "https://KEY@HOST/PROJECT_ID; no reports will be sent"));

    FailureHooks::setPlatformHook(
        [self = QPointer(this)](std::exception_ptr failure, const QString& stackTrace) {
            if (self)
                self->captureException(failure, stackTrace);
            return false; // left for the caller to log
        });
    FailureHooks::ToolkitHook previous = FailureHooks::toolkitHook();
    FailureHooks::setToolkitHook([self = QPointer(this), previous](const ToolkitFailureReport& r) {
        if (self)
            self->captureToolkitFailure(r);
        if (previous)
            previous(r);
    });

    if (appRunner)
        appRunner();
    co_return;
}

void CrashReporter::captureException(std::exception_ptr failure, const QString& stackTrace) {
    const FailureDescription d = describeFailure(failure);
    send(QStringLiteral("platform"), d.type, d.message,
         stackTrace.isEmpty() ? d.stackTrace : stackTrace);
}

void CrashReporter::captureToolkitFailure(const ToolkitFailureReport& report) {
    const QString stack =
        report.stackTrace.isEmpty() ? StackTrace::capture(1).toString() : report.stackTrace;
    send(QStringLiteral("toolkit"), QStringLiteral("ToolkitFailure"), report.exception, stack);
}

void CrashReporter::send(const QString& source, const QString& type, const QString& message,
                         const QString& stackTrace) {
    if (!dsn_)
        return;
    nlohmann::ordered_json event;
    event["event_id"] = utf8(QUuid::createUuid().toString(QUuid::Id128));
    event["timestamp"] = utf8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    event["level"] = "error";
    event["platform"] = "native";
    event["release"] = utf8(options_.release);
    event["source"] = utf8(source);
    event["exception"] = {
        {"type", utf8(type)}, {"message", utf8(message)}, {"stacktrace", utf8(stackTrace)}};
    const std::string text = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    spawn(
        post(QPointer(this), network_, dsn_->endpoint, dsn_->key, QByteArray::fromStdString(text)));
}

QCoro::Task<void> CrashReporter::post(QPointer<CrashReporter> self,
                                      QPointer<QNetworkAccessManager> network, QUrl endpoint,
                                      QString key, QByteArray body) {
    if (!network)
        co_return;
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setRawHeader("Authorization", "Key " + key.toUtf8());
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = network->post(request, body);
    co_await awaitSignal(reply, &QNetworkReply::finished);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool delivered =
        reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    const QString problem = reply->error() != QNetworkReply::NoError
                                ? reply->errorString()
                                : QStringLiteral("status %1").arg(status);
    reply->deleteLater();
    if (!delivered)
        Log::info(QStringLiteral("A crash report was not delivered to %1: %2")
                      .arg(endpoint.toString(), problem));
    if (!self)
        co_return;
    if (delivered)
        emit self->eventDelivered();
    else
        emit self->eventNotDelivered();
}
