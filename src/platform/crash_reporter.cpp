/*
 * Sends failures as JSON events over HTTP, with limits that keep a failing program from flooding
 * the endpoint. The failure hooks set by init lead to the two capture methods, which both go
 * through send; there the limits are applied and a post coroutine is started. Running posts are
 * listed in inFlight_, which post fills and clears and finishInFlight waits on at exit. The
 * coroutine and the hooks hold the reporter weakly, because either may still be there when it is
 * gone.
 */
#include "platform/crash_reporter.h"

#include "build_settings.h"
#include "common/await_signal.h"
#include "common/errors.h"
#include "common/log.h"
#include "common/spawn.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>
#include <nlohmann/json.hpp>
#include <utility>

namespace {

constexpr qint64 kMinuteMs = 60'000;

std::string utf8(const QString& text) {
    return text.toStdString();
}

} // namespace

CrashReporter::CrashReporter(QNetworkAccessManager* network, QObject* parent,
                             std::chrono::milliseconds postDeadline)
    : QObject(parent)
    , network_(network ? network : new QNetworkAccessManager(this))
    , postDeadline_(postDeadline) {
    clock_.start();
}

// Has no co_await, so the whole body, the app runner included, runs before the call returns.
QCoro::Task<void> CrashReporter::init(OptionsCallback configure, AppRunner appRunner) {
    // Set before configure is called, so that the callback can replace it.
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
    // Fetched before the new hook is set; afterwards this would return the new hook, which would
    // then call itself.
    FailureHooks::ToolkitHook previous = FailureHooks::toolkitHook();
    FailureHooks::setToolkitHook([self = QPointer(this), previous](const ToolkitFailureReport& r) {
        if (self)
            self->captureToolkitFailure(r);
        if (previous)
            previous(r);
    });

    // Comes last so that failures while the application starts already reach the hooks.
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

// Answering true also books the report: the failure is remembered and its time counted, so call
// this once per report and send when it says yes. The stack trace is not part of the comparison,
// so equal messages from different places count as one failure.
bool CrashReporter::_mayReport(const QString& source, const QString& type, const QString& message) {
    const QString failure = source + u'\n' + type + u'\n' + message;
    if (reported_.contains(failure))
        return false;
    const qint64 now = clock_.elapsed();
    // The times are in ascending order, so the loop can stop at the first one younger than a
    // minute. With ten reports sent at 0 to 9 s, one at 30 s is dropped; at 60 s the entry from 0
    // s goes and one more fits.
    while (!sentAt_.isEmpty() && now - sentAt_.constFirst() >= kMinuteMs)
        sentAt_.removeFirst();
    if (sentAt_.size() >= kReportsPerMinute) {
        if (!droppingLogged_)
            Log::info(QStringLiteral("More than %1 crash reports in a minute: the rest of this "
                                     "minute's are not sent")
                          .arg(kReportsPerMinute));
        droppingLogged_ = true;
        // The failure is not put into reported_ here, so it can still be sent if it happens again
        // when there is room.
        return false;
    }
    droppingLogged_ = false;
    reported_.insert(failure);
    sentAt_.append(now);
    return true;
}

int CrashReporter::inFlight() const {
    int count = 0;
    // An entry turns null when its reply is destroyed, and then counts as finished.
    for (const auto& reply : inFlight_)
        count += reply ? 1 : 0;
    return count;
}

void CrashReporter::finishInFlight(std::chrono::milliseconds limit) {
    if (inFlight() > 0) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The signal comes once per post, so the count decides whether the wait is over. The timer
        // ends the loop if that takes too long.
        connect(this, &CrashReporter::postFinished, &loop, [this, &loop] {
            if (inFlight() == 0)
                loop.quit();
        });
        timer.start(limit);
        loop.exec();
    }
    // Aborted, they are finished: their posts end on a later turn of the loop, if one comes.
    const auto left = std::exchange(inFlight_, {});
    // Walks a list already taken out of inFlight_, since abort makes a reply emit finished and
    // post edits inFlight_ when it resumes.
    for (const auto& reply : left) {
        if (reply)
            reply->abort();
    }
}

void CrashReporter::send(const QString& source, const QString& type, const QString& message,
                         const QString& stackTrace) {
    // The DSN is tested first, so without one no failure is remembered or counted.
    if (!dsn_ || !_mayReport(source, type, message))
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
    // Malformed UTF-8 is replaced because the default handler throws, and then reporting a failure
    // would itself fail.
    const std::string text = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    spawn(post(QPointer(this), network_, dsn_->endpoint, dsn_->key, QByteArray::fromStdString(text),
               postDeadline_));
}

// Static, with its arguments held by value or weak pointer, so that it can go on after the
// reporter is destroyed. Each pointer has to be tested again after the co_await.
QCoro::Task<void> CrashReporter::post(QPointer<CrashReporter> self,
                                      QPointer<QNetworkAccessManager> network, QUrl endpoint,
                                      QString key, QByteArray body,
                                      std::chrono::milliseconds deadline) {
    if (!network)
        co_return;
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setRawHeader("Authorization", "Key " + key.toUtf8());
    QPointer<QNetworkReply> reply = network->post(request, body);
    // Listed before the first suspension, so that finishInFlight can see and abort it.
    if (self)
        self->inFlight_.append(reply);
    const auto finished = co_await awaitSignal(reply.data(), &QNetworkReply::finished, deadline);
    // The reply goes with its network access manager, which may go with the reporter.
    if (!reply)
        co_return;
    if (!finished)
        reply->abort();
    // Without an HTTP answer the attribute is empty and reads as 0, which is not a delivery.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool delivered =
        finished && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    QString problem;
    if (!finished)
        problem = QStringLiteral("no answer within %1 ms").arg(deadline.count());
    else if (reply->error() != QNetworkReply::NoError)
        problem = reply->errorString();
    else
        problem = QStringLiteral("status %1").arg(status);
    reply->deleteLater();
    if (!delivered)
        Log::info(QStringLiteral("A crash report was not delivered to %1: %2")
                      .arg(endpoint.toString(), problem));
    if (!self)
        co_return;
    // Taken off the list before the signals go out: finishInFlight checks the count in its
    // postFinished handler and would otherwise wait for its timer.
    self->inFlight_.removeAll(reply);
    self->inFlight_.removeAll(nullptr);
    if (delivered)
        emit self->eventDelivered();
    else
        emit self->eventNotDelivered();
    emit self->postFinished();
}
