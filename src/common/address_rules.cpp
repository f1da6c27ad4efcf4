/*
 * Each check returns a reason for refusal, or std::nullopt when the address may be used. Streams
 * and documents go through one shared helper, and the stream check then adds its own test on
 * credentials. Links are judged apart from the station's address and get a plain yes or no.
 */
#include "common/address_rules.h"

#include <QHostAddress>

namespace {

bool isWebScheme(const QString& scheme) {
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool isHttps(const QUrl& url) {
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// The rules that streams and documents share.
std::optional<QString> webAddressRefusal(const QUrl& url, const QUrl& stationBase) {
    if (!url.isValid() || url.isRelative())
        return QStringLiteral("not a full address");
    if (!isWebScheme(url.scheme()))
        return QStringLiteral("not an http or https address");
    if (url.host().isEmpty())
        return QStringLiteral("the address names no host");
    // Only an https station narrows the choice: with it an http address is refused, while an http
    // station accepts both schemes.
    if (isHttps(stationBase) && !isHttps(url))
        return QStringLiteral("a plain http address while the station is reached over https");
    return std::nullopt;
}

} // namespace

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses numeric addresses and looks nothing up, so any other host name leaves it
    // null and gives false.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString loggableAddress(const QUrl& url) {
    return url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded);
}

std::optional<QString> streamAddressRefusal(const QUrl& stream, const QUrl& stationBase) {
    if (auto refusal = webAddressRefusal(stream, stationBase))
        return refusal;
    if (!stream.userName().isEmpty() || !stream.password().isEmpty())
        return QStringLiteral("the address carries a user name or password");
    return std::nullopt;
}

std::optional<QString> documentAddressRefusal(const QUrl& address, const QUrl& stationBase) {
    return webAddressRefusal(address, stationBase);
}

bool isAllowedLink(const QUrl& url) {
    if (!url.isValid() || url.isRelative())
        return false;
    if (isWebScheme(url.scheme()))
        return !url.host().isEmpty();
    // For these schemes the scheme alone decides; the host test above covers web addresses only.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("tg") || scheme == QLatin1String("viber") ||
           scheme == QLatin1String("whatsapp");
}
