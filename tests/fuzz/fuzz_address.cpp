// Joins an arbitrary base address and path (separated by the first line feed) and judges an
// arbitrary media type. The dot-segment removal must leave no "." or ".." segment behind and
// must not change its own result.
#include "home/request_address.h"

#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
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
