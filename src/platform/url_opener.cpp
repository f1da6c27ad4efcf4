/*
 * Checks an address given as text, then passes it to a replaceable opener. A failed check and a
 * system refusal end alike: a log line, notOpened, false.
 */
#include "platform/url_opener.h"

#include "build_settings.h"
#include "common/address_rules.h"
#include "common/log.h"

#include <QDesktopServices>

namespace {
DesktopUrlOpener& desktopOpener() {
    static DesktopUrlOpener opener;
    return opener;
}
} // namespace

bool DesktopUrlOpener::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

Links::Links(QObject* parent)
    : QObject(parent)
    , opener_(&desktopOpener()) {}

QString Links::stationSite() {
    return QString::fromUtf8(build_settings::kStationBaseUrl);
}

bool Links::open(const QString& address) {
    if (address.isEmpty())
        return false;
    // Strict parsing makes a malformed address invalid; the default tolerant mode would repair
    // some, such as a stray space, before the check.
    const QUrl url(address, QUrl::StrictMode);
    if (!isAllowedLink(url)) {
        Log::info(QStringLiteral("Not opened, not a web or messenger address: ") + address);
        emit notOpened(address);
        return false;
    }
    if (opener_->openUrl(url))
        return true;
    Log::info(QStringLiteral("Not opened, no application took it: ") + address);
    emit notOpened(address);
    return false;
}

void Links::setOpener(UrlOpener* opener) {
    // Borrowed, never null, so open() calls it unchecked.
    opener_ = opener ? opener : &desktopOpener();
}
