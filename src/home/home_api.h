#pragma once

// The player's only client of the station's web server: four GET requests over one shared
// QNetworkAccessManager. It keeps no cache, retries nothing and logs nothing.
//
// Addresses are built by joinRequestAddress (home/request_address.h). An answer with a status
// outside 200-299 is a TransportError. Bodies are decoded by decodeResponseBody
// (home/response_body.h): UTF-8, malformed sequences replaced; a body labelled with a JSON media
// type is parsed as JSON, unless it is shorter than 2 bytes, which is "no value"; any other body
// is text. fetchDayTimeline always takes the body as text.
//
// Failures: TransportError for everything inside the exchange (no connection, name resolution,
// secure channel, status, a refused address or redirect, a body that is too large, a
// JSON-labelled body that is not JSON or nests too deeply, a body that is not a JSON object
// where one is required, no complete answer within the transfer time-out); FormatError when a
// record reader rejects the object, or when fetchAppConfig, fetchMeta or fetchDayTimeline
// receive no value. TransportError names the address (without user name and password) and the
// status or network error.
//
// The server is outside our trust:
// - an address is requested only when documentAddressRefusal (common/address_rules.h) allows
//   it: http or https with a host, https when the base address is https; full addresses on
//   other hosts are fine;
// - redirects are followed at most kMaxRedirects times and never from https to http, nor to
//   anything but http or https;
// - a body is capped while it downloads, by the length it declares and by the bytes that
//   arrive: kSmallDocumentLimit for the configuration and the title, kLargeDocumentLimit for a
//   day file and a programme list. Past the cap the request is aborted with a TransportError
//   that says "too large";
// - every request is given a transfer time-out (30 s unless a test injects a shorter one) on the
//   whole exchange: a server that accepts the connection and never finishes its answer would
//   otherwise leave the request pending for ever.
// Certificate checks stay as Qt sets them (on).

#include "home/api.h"
#include "home/response_body.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

class QNetworkAccessManager;

// Fails with a clear Error unless `baseUrl` is an HTTPS address, or a plain HTTP address of a
// loopback host (127.0.0.0/8, ::1, "localhost": the demo station and the tests). The start-up
// step that builds the server-data services calls it before anything is requested.
void checkStationBaseUrl(const QString& baseUrl);

class HomeApi {
public:
    static constexpr std::chrono::milliseconds defaultTransferTimeout{30'000};
    static constexpr int kMaxRedirects = 5;
    static constexpr qint64 kSmallDocumentLimit = 256 * 1024;
    static constexpr qint64 kLargeDocumentLimit = 4 * 1024 * 1024;

    // `network` must outlive the HomeApi and every request it started.
    HomeApi(QNetworkAccessManager& network, QString baseUrl,
            std::chrono::milliseconds transferTimeout = defaultTransferTimeout);

    const QString& baseUrl() const { return baseUrl_; }

    // "/app-config.php", which must be a JSON object; read by AppConfig::fromJson.
    QCoro::Task<AppConfig> fetchAppConfig();
    // Whatever value the document decodes to, unconverted: a JSON value (a text body becomes a
    // JSON string), or no value (std::nullopt) for a JSON-labelled body shorter than 2 bytes.
    QCoro::Task<std::optional<nlohmann::json>> fetchProgram(QString path);
    // The body as text, whatever its media type.
    QCoro::Task<QString> fetchDayTimeline(QString path);
    // The title file, which must be a JSON object; read by Timeline::fromJson.
    QCoro::Task<Timeline> fetchMeta(QString path);

private:
    struct Answer {
        ResponseBody body;
        QString address; // for failure messages
        int status = 0;
    };

    QCoro::Task<Answer> _get(QString path, ExpectedBody expected, qint64 sizeLimit);
    static const nlohmann::json& _requireObject(const Answer& answer);

    QNetworkAccessManager& network_;
    QString baseUrl_;
    QUrl base_;
    std::chrono::milliseconds transferTimeout_;
};
