#include "home/home_api.h"

#include "common/await_signal.h"
#include "common/errors.h"
#include "home/request_address.h"

#include <QHostAddress>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Qt's own error text, without the request's user name or password should it quote the address.
QString networkErrorText(const QNetworkReply& reply) {
    QString text = reply.errorString();
    const QString safe = loggableAddress(reply.url());
    for (const QUrl::FormattingOptions options : {QUrl::FormattingOptions(QUrl::PrettyDecoded),
                                                  QUrl::FormattingOptions(QUrl::FullyEncoded)}) {
        const QString full = reply.url().toString(options);
        if (!full.isEmpty())
            text.replace(full, safe);
    }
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

} // namespace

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

HomeApi::HomeApi(QNetworkAccessManager& network, QString baseUrl,
                 std::chrono::milliseconds transferTimeout)
    : network_(network)
    , baseUrl_(std::move(baseUrl))
    , transferTimeout_(transferTimeout) {}

QCoro::Task<HomeApi::Body> HomeApi::_get(QString path, Expected expected) {
    const QUrl url = requestUrl(baseUrl_, path);
    Body body;
    body.address = loggableAddress(url);
    if (!url.isValid() || url.host().isEmpty()) {
        // Never quote an address Qt could not take apart: it may still hold a password.
        throw TransportError(QStringLiteral("(not a valid address)"), 0,
                             QStringLiteral("the request address is not a valid address"));
    }

    QNetworkRequest request(url);
    QPointer<QNetworkReply> reply = network_.get(request);
    std::unique_ptr<QNetworkReply, ReplyDeleter> owner(reply.data());
    if (!reply->isFinished()) {
        const auto finished =
            co_await awaitSignal(reply.data(), &QNetworkReply::finished, transferTimeout_);
        if (!reply) {
            owner.release();
            throw TransportError(body.address, 0, QStringLiteral("the request was cancelled"));
        }
        if (!finished) {
            reply->abort();
            throw TransportError(body.address, 0,
                                 QStringLiteral("no complete answer within %1 ms (time-out)")
                                     .arg(transferTimeout_.count()));
        }
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    body.status = status;
    if (statusAttribute.isValid() && (status < 200 || status > 299))
        throw TransportError(body.address, status, QStringLiteral("HTTP status %1").arg(status));
    if (reply->error() != QNetworkReply::NoError)
        throw TransportError(body.address, status, networkErrorText(*reply));

    const QByteArray bytes = reply->readAll();
    const QByteArray contentType = reply->rawHeader("Content-Type");
    const bool jsonLabelled = isJsonMediaType(contentType);
    if (jsonLabelled && bytes.size() < 2) {
        body.kind = Body::Kind::None;
        co_return body;
    }
    body.text = QString::fromUtf8(bytes); // malformed sequences become U+FFFD
    if (expected == Expected::Text || !jsonLabelled) {
        body.kind = Body::Kind::Text;
        co_return body;
    }
    try {
        body.json = nlohmann::ordered_json::parse(body.text.toStdString());
    } catch (const nlohmann::json::exception& e) {
        throw TransportError(
            body.address, status,
            QStringLiteral("the body labelled \"%1\" is not valid JSON: %2")
                .arg(QString::fromLatin1(contentType), QString::fromUtf8(e.what())));
    }
    body.kind = Body::Kind::Json;
    body.text.clear();
    co_return body;
}

const nlohmann::ordered_json& HomeApi::_requireObject(const Body& body) {
    switch (body.kind) {
    case Body::Kind::None:
        throw FormatError(QStringLiteral("%1: the answer holds no value").arg(body.address));
    case Body::Kind::Text:
        throw TransportError(body.address, body.status,
                             QStringLiteral("expected a JSON object, got a body that is not "
                                            "labelled as JSON"));
    case Body::Kind::Json:
        break;
    }
    if (!body.json.is_object())
        throw TransportError(body.address, body.status,
                             QStringLiteral("expected a JSON object, got %1")
                                 .arg(QLatin1String(body.json.type_name())));
    return body.json;
}

QCoro::Task<AppConfig> HomeApi::fetchAppConfig() {
    auto request = _get(QStringLiteral("/app-config.php"), Expected::Json);
    const Body body = co_await std::move(request);
    co_return AppConfig::fromJson(_requireObject(body));
}

QCoro::Task<std::optional<nlohmann::ordered_json>> HomeApi::fetchProgram(QString path) {
    auto request = _get(std::move(path), Expected::Json);
    const Body body = co_await std::move(request);
    switch (body.kind) {
    case Body::Kind::None:
        co_return std::nullopt;
    case Body::Kind::Text:
        co_return nlohmann::ordered_json(body.text.toStdString());
    case Body::Kind::Json:
        break;
    }
    co_return body.json;
}

QCoro::Task<QString> HomeApi::fetchDayTimeline(QString path) {
    auto request = _get(std::move(path), Expected::Text);
    const Body body = co_await std::move(request);
    if (body.kind == Body::Kind::None)
        throw FormatError(QStringLiteral("%1: the answer holds no value").arg(body.address));
    co_return body.text;
}

QCoro::Task<Timeline> HomeApi::fetchMeta(QString path) {
    auto request = _get(std::move(path), Expected::Json);
    const Body body = co_await std::move(request);
    co_return Timeline::fromJson(_requireObject(body));
}
