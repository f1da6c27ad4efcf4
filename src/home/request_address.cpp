/*
 * Turns a base address and a path into the address to request, working on plain text until
 * requestUrl parses the result. joinRequestAddress joins the two, collapses doubled slashes, then
 * uses pathStart to cut out the path and removeDotSegments to resolve it.
 */
#include "home/request_address.h"

#include <QStringList>

namespace {

// Where the path of an absolute address begins ("scheme://authority" ends there), or -1 for a
// text that has no "://".
qsizetype pathStart(const QString& address) {
    const qsizetype scheme = address.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return -1;
    const qsizetype authority = scheme + 3;
    for (qsizetype i = authority; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (c == u'/' || c == u'?' || c == u'#')
            return i;
    }
    return address.size();
}

} // namespace

QString removeDotSegments(const QString& path) {
    // The usual algorithm for resolving "." and ".." in a hierarchical path: segments are kept on
    // a stack; ".." pops one (never above the root), "." is dropped. A trailing "." or ".." keeps
    // the path ending in "/".
    const bool absolute = path.startsWith(u'/');
    // A leading slash yields an empty first segment, which the loop skips and the end puts back. A
    // trailing slash yields an empty last one, which is kept so that the joined path ends in "/".
    const QStringList segments = path.split(u'/');
    QStringList out;
    bool endsInDirectory = false;
    for (qsizetype i = absolute ? 1 : 0; i < segments.size(); ++i) {
        const QString& segment = segments.at(i);
        const bool last = i == segments.size() - 1;
        if (segment == u".") {
            endsInDirectory = last;
            continue;
        }
        if (segment == u"..") {
            if (!out.isEmpty())
                out.removeLast();
            endsInDirectory = last;
            continue;
        }
        out.append(segment);
        endsInDirectory = false;
    }
    QString result = out.join(u'/');
    // "/a/b/.." becomes "/a/". For "/a/.." nothing is left, and adding a slash here as well as
    // below would give "//".
    if (endsInDirectory && !result.isEmpty())
        result += u'/';
    if (absolute)
        result.prepend(u'/');
    return result;
}

QString joinRequestAddress(const QString& baseUrl, const QString& path) {
    const bool full =
        path.startsWith(QLatin1String("http:")) || path.startsWith(QLatin1String("https:"));
    QString address = full ? path : baseUrl + path;

    if (address.count(QLatin1String(":/")) == 1) {
        const qsizetype split = address.indexOf(QLatin1String(":/")) + 2;
        QString rest = address.mid(split);
        rest.replace(QLatin1String("//"), QLatin1String("/"));
        address = address.left(split) + rest;
    }

    const qsizetype start = pathStart(address);
    if (start < 0)
        return address;
    qsizetype end = start;
    while (end < address.size() && address.at(end) != u'?' && address.at(end) != u'#')
        ++end;
    const QString resolved = removeDotSegments(address.mid(start, end - start));
    return address.left(start) + resolved + address.mid(end);
}

QUrl requestUrl(const QString& baseUrl, const QString& path) {
    return QUrl(joinRequestAddress(baseUrl, path));
}

bool isJsonMediaType(const QByteArray& contentType) {
    // split returns at least one piece, so constFirst is valid even for an empty header, which
    // then matches no type.
    const QByteArray type = contentType.split(';').constFirst().trimmed().toLower();
    return type == "application/json" || type == "text/json" || type.endsWith("+json");
}
