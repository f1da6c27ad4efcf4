#include "platform/url_opener.h"

#include "build_settings.h"
#include "common/log.h"

#include <QDesktopServices>
#include <QJSEngine>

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

Links* Links::instance() {
    static Links* const links = new Links();
    return links;
}

Links* Links::create(QQmlEngine*, QJSEngine*) {
    Links* links = instance();
    QJSEngine::setObjectOwnership(links, QJSEngine::CppOwnership);
    return links;
}

bool Links::isAllowed(const QUrl& url) {
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("tg") || scheme == QLatin1String("viber") ||
           scheme == QLatin1String("whatsapp");
}

QString Links::stationSite() {
    return QString::fromUtf8(build_settings::kStationBaseUrl);
}

bool Links::open(const QString& address) {
    if (address.isEmpty())
        return false;
    const QUrl url(address, QUrl::StrictMode);
    if (!isAllowed(url)) {
        Log::info(QStringLiteral("Not opened, not a web or messenger address: ") + address);
        return false;
    }
    return opener_->openUrl(url);
}

void Links::setOpener(UrlOpener* opener) {
    opener_ = opener ? opener : &desktopOpener();
}
