// Joins an arbitrary base address and path (separated by the first line feed) and judges an
// arbitrary media type. The dot-segment removal must leave no "." or ".." segment behind and
// must not change its own result. The joined address, and the path taken as a stream address or
// a link, go through the rules of what the server may make the player open: whatever they let
// through is a web address with a host (a stream without user information, neither one plain
// http beside an https station), or a messenger link.
#include "common/address_rules.h"
#include "fuzz_check.h"
#include "home/request_address.h"

#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace {

bool isScheme(const QUrl& url, const char* scheme) {
    return url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
}

void checkAllowedWebAddress(const QUrl& url, const QUrl& base) {
    check(url.isValid() && !url.host().isEmpty());
    check(isScheme(url, "http") || isScheme(url, "https"));
    if (isScheme(base, "https"))
        check(isScheme(url, "https"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf('\n');
    const QString base = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString path = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));

    const QString address = joinRequestAddress(base, path);
    const QUrl url = requestUrl(base, path);
    if (url.isValid())
        (void)loggableAddress(url);
    (void)isJsonMediaType(input);

    const QUrl baseUrl(base, QUrl::StrictMode);
    if (!documentAddressRefusal(url, baseUrl))
        checkAllowedWebAddress(url, baseUrl);
    const QUrl stream(path, QUrl::StrictMode);
    if (!streamAddressRefusal(stream, baseUrl)) {
        checkAllowedWebAddress(stream, baseUrl);
        check(stream.userName().isEmpty() && stream.password().isEmpty());
    }
    if (isAllowedLink(stream)) {
        const bool web = isScheme(stream, "http") || isScheme(stream, "https");
        check(!web || !stream.host().isEmpty());
        check(web || isScheme(stream, "tg") || isScheme(stream, "viber") ||
              isScheme(stream, "whatsapp"));
    }
    (void)isLoopbackHost(path);

    const QString resolved = removeDotSegments(path);
    check(removeDotSegments(resolved) == resolved);
    if (resolved.startsWith(u'/')) {
        const QStringList segments = resolved.split(u'/');
        for (const QString& segment : segments)
            check(segment != u"." && segment != u"..");
    }
    const QString joined = base + path;
    const bool full =
        path.startsWith(QLatin1String("http:")) || path.startsWith(QLatin1String("https:"));
    if (!full && !joined.contains(QLatin1String(":/")))
        check(address == joined); // no scheme: nothing to collapse or resolve
    return 0;
}
