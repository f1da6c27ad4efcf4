/*
 * Sends the GET requests for the station's documents and turns the answers into models, JSON or
 * text. Every fetch goes through _get, which checks the address, waits for the reply under a time
 * limit, bounds the body's size and decodes it; the fetch method then checks the kind of body it
 * got. While _get waits, the signal handlers set up by watchSize fill a Download that both share.
 * A request that fails ends in a TransportError, an answer that holds no value mostly in a
 * FormatError.
 */
#include "home/home_api.h"

#include "common/address_rules.h"
#include "common/await_signal.h"
#include "common/errors.h"
#include "home/request_address.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

namespace {

// Qt's own error text, without the request's user name or password should it quote the address.
QString networkErrorText(const QNetworkReply& reply) {
    QString text = reply.errorString();
    const QString safe = loggableAddress(reply.url());
    // The error text may quote the address in either spelling, so both are replaced.
    for (const QUrl::FormattingOptions options : {QUrl::FormattingOptions(QUrl::PrettyDecoded),
                                                  QUrl::FormattingOptions(QUrl::FullyEncoded)}) {
        const QString full = reply.url().toString(options);
        // Replacing an empty text would insert `safe` around every character of the message.
        if (!full.isEmpty())
            text.replace(full, safe);
    }
    // Null when the value has no name in the enum, hence the fallback below.
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error());
    return QStringLiteral("%1 (%2)").arg(text, QLatin1String(key ? key : "unknown error"));
}

// Deletes a reply through the event loop, whatever way the request ends.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (reply)
            reply->deleteLater();
    }
};

// The body of one answer as it arrives, taken out of the reply at every readyRead so that Qt
// holds little of it, and cut off once it passes the limit.
struct Download {
    qint64 limit = 0;
    QByteArray bytes;
    qint64 declared = -1; // the Content-Length of the answer, when it gave one
    bool tooLarge = false;
};

// How much of a body Qt may hold before we have taken it: it stops reading the connection there,
// so a body that comes faster than we take it never piles up in memory.
constexpr qint64 kReadBuffer = 64 * 1024;

// Connects the handlers that fill `download` and abort the reply once the limit is passed. They
// hold the Download by shared pointer, so it stays alive as long as they may run; the reply is
// their context, so they go with it.
void watchSize(QNetworkReply* reply, const std::shared_ptr<Download>& download) {
    // Aborting finishes the reply; the awaiting coroutine resumes on a later turn of the loop.
    const auto stop = [reply, download] {
        // Set before abort(), which emits finished while it runs: whoever looks at the reply
        // afterwards must be able to tell this stop from another cancellation.
        download->tooLarge = true;
        download->bytes.clear();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, download, stop] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid())
            return;
        // A body declared as exactly the limit is still accepted. An answer that declares no
        // length is held to the limit by the readyRead handler alone.
        download->declared = length.toLongLong();
        if (download->declared > download->limit)
            stop();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, download, stop] {
        // stop() emptied the buffer, so further data would otherwise start filling it again.
        if (download->tooLarge)
            return;
        // Asks for one byte more than the limit allows, which is enough to prove an excess. With a
        // limit of 10 and 8 bytes held it reads at most 3, and an 11th byte stops the download.
        download->bytes += reply->read(download->limit + 1 - download->bytes.size());
        if (download->bytes.size() > download->limit)
            stop();
    });
}

// `declared` stays -1 when the answer gave no length, so such an answer gets the second text.
QString tooLargeText(const Download& download) {
    if (download.declared > download.limit)
        return QStringLiteral("the answer is too large: it declares %1 bytes, more than the %2 "
                              "allowed")
            .arg(download.declared)
            .arg(download.limit);
    return QStringLiteral("the answer is too large: more than the %1 bytes allowed")
        .arg(download.limit);
}

} // namespace

// Returns normally for an allowed address and throws Error for any other. QUrl gives the scheme in
// lower case, so "HTTPS" is accepted too.
void checkStationBaseUrl(const QString& baseUrl) {
    const QUrl url(baseUrl, QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty()) {
        if (url.scheme() == u"https")
            return;
        if (url.scheme() == u"http" && isLoopbackHost(url.host()))
            return;
    }
    const QString shown = url.isValid() ? url.toString(QUrl::RemoveUserInfo) : baseUrl;
    throw Error(QStringLiteral("The station's base address \"%1\" is not allowed: it must be an "
                               "https:// address (plain http:// only for a loopback host such as "
                               "127.0.0.1 or localhost)")
                    .arg(shown));
}

// `base_` is parsed from the member `baseUrl_`, since the parameter has been moved from by then;
// `baseUrl_` must therefore be declared before `base_`.
HomeApi::HomeApi(QNetworkAccessManager& network, QString baseUrl,
                 std::chrono::milliseconds transferTimeout)
    : network_(network)
    , baseUrl_(std::move(baseUrl))
    , base_(baseUrl_, QUrl::StrictMode)
    , transferTimeout_(transferTimeout) {}

// Gives the decoded answer to a GET of `path`, or throws TransportError with the loggable address
// and the HTTP status, 0 when there was none. `path` is taken by value because the coroutine may
// outlive the caller's string.
QCoro::Task<HomeApi::Answer> HomeApi::_get(QString path, ExpectedBody expected, qint64 sizeLimit) {
    const QUrl url = requestUrl(baseUrl_, path);
    Answer answer;
    answer.address = loggableAddress(url);
    if (!url.isValid() || url.host().isEmpty()) {
        // Never quote an address Qt could not take apart: it may still hold a password.
        throw TransportError(QStringLiteral("(not a valid address)"), 0,
                             QStringLiteral("the request address is not a valid address"));
    }
    // Decided before anything is sent, so a refused address causes no network traffic.
    if (const auto refusal = documentAddressRefusal(url, base_))
        throw TransportError(answer.address, 0, QStringLiteral("refused: ") + *refusal);

    QNetworkRequest request(url);
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // Two handles on one reply: the QPointer notices when the reply is destroyed elsewhere during
    // the wait, and `owner` deletes it on every way out of this function, exceptions included.
    QPointer<QNetworkReply> reply = network_.get(request);
    std::unique_ptr<QNetworkReply, ReplyDeleter> owner(reply.data());
    reply->setReadBufferSize(kReadBuffer);
    auto download = std::make_shared<Download>();
    download->limit = sizeLimit;
    watchSize(reply.data(), download);
    // A reply that has already finished won't emit the signal again, and waiting for it would run
    // into the time-out.
    if (!reply->isFinished()) {
        const auto finished =
            co_await awaitSignal(reply.data(), &QNetworkReply::finished, transferTimeout_);
        if (!reply) {
            // The reply is already gone, so `owner` must let go of it; its deleter would otherwise
            // call deleteLater() on a destroyed object.
            owner.release();
            throw TransportError(answer.address, 0, QStringLiteral("the request was cancelled"));
        }
        // An oversized body is left to the check below, which gives the more exact reason.
        if (!finished && !download->tooLarge) {
            reply->abort();
            throw TransportError(answer.address, 0,
                                 QStringLiteral("no complete answer within %1 ms (time-out)")
                                     .arg(transferTimeout_.count()));
        }
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    answer.status = status;
    // Comes before the checks of the status and of error(): the abort left a cancellation error on
    // the reply, which would hide the real cause.
    if (download->tooLarge)
        throw TransportError(answer.address, status, tooLargeText(*download));
    // A redirect that the policy refused ends on its 3xx answer: say why it was not followed.
    const bool redirectRefused =
        status >= 300 && status < 400 && reply->error() != QNetworkReply::NoError;
    // Qt also sets an error for statuses such as 404, so the status is checked first and reported
    // as a plain "HTTP status 404". A refused redirect goes on to the next check, whose text
    // explains it.
    if (statusAttribute.isValid() && (status < 200 || status > 299) && !redirectRefused)
        throw TransportError(answer.address, status, QStringLiteral("HTTP status %1").arg(status));
    if (reply->error() != QNetworkReply::NoError)
        throw TransportError(answer.address, status, networkErrorText(*reply));

    // What readyRead has not taken yet (a reply may finish without a last readyRead).
    download->bytes += reply->read(sizeLimit + 1 - download->bytes.size());
    // The last read bypassed the readyRead handler, so the limit has to be checked once more.
    if (download->bytes.size() > sizeLimit)
        throw TransportError(answer.address, status, tooLargeText(*download));
    answer.body = decodeResponseBody(download->bytes, reply->rawHeader("Content-Type"), expected,
                                     answer.address, status);
    co_return answer;
}

// Returns a reference into `answer`, so the caller must keep the answer alive while using it. No
// value gives a FormatError; a body of another kind or another JSON type gives a TransportError.
const nlohmann::json& HomeApi::_requireObject(const Answer& answer) {
    switch (answer.body.kind) {
    case ResponseBody::Kind::None:
        throw FormatError(QStringLiteral("%1: the answer holds no value").arg(answer.address));
    case ResponseBody::Kind::Text:
        throw TransportError(answer.address, answer.status,
                             QStringLiteral("expected a JSON object, got a body that is not "
                                            "labelled as JSON"));
    case ResponseBody::Kind::Json:
        break;
    }
    if (!answer.body.json.is_object())
        throw TransportError(answer.address, answer.status,
                             QStringLiteral("expected a JSON object, got %1")
                                 .arg(QLatin1String(answer.body.json.type_name())));
    return answer.body.json;
}

QCoro::Task<AppConfig> HomeApi::fetchAppConfig() {
    auto request = _get(QStringLiteral("/app-config.php"), ExpectedBody::Json, kSmallDocumentLimit);
    const Answer answer = co_await std::move(request);
    co_return AppConfig::fromJson(_requireObject(answer));
}

QCoro::Task<std::optional<nlohmann::json>> HomeApi::fetchProgram(QString path) {
    auto request = _get(std::move(path), ExpectedBody::Json, kLargeDocumentLimit);
    // Not const, so that the JSON document can be moved out at the end instead of copied.
    Answer answer = co_await std::move(request);
    switch (answer.body.kind) {
    case ResponseBody::Kind::None:
        co_return std::nullopt;
    case ResponseBody::Kind::Text:
        // Text is passed on as a JSON string instead of failing here;
        // DataRepository::selectPrograms then rejects it with a FormatError because it is not an
        // object.
        co_return nlohmann::json(answer.body.text.toStdString());
    case ResponseBody::Kind::Json:
        break;
    }
    co_return std::move(answer.body.json);
}

QCoro::Task<QString> HomeApi::fetchDayTimeline(QString path) {
    auto request = _get(std::move(path), ExpectedBody::Text, kLargeDocumentLimit);
    const Answer answer = co_await std::move(request);
    // Unlike fetchProgram, which passes a missing value on as nullopt, this fails at once: a
    // QString result could not tell it from an empty schedule.
    if (answer.body.kind == ResponseBody::Kind::None)
        throw FormatError(QStringLiteral("%1: the answer holds no value").arg(answer.address));
    co_return answer.body.text;
}

QCoro::Task<Timeline> HomeApi::fetchMeta(QString path) {
    // The title poll repeats this request every few seconds; the title is a single small object,
    // so it gets the small limit.
    auto request = _get(std::move(path), ExpectedBody::Json, kSmallDocumentLimit);
    const Answer answer = co_await std::move(request);
    co_return Timeline::fromJson(_requireObject(answer));
}
