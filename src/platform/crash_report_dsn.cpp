/*
 * Splits a crash-reporting address into its key, its project and the URL that envelopes are posted
 * to, refusing one that lacks any of them.
 */
#include "platform/crash_report_dsn.h"

#include "common/address_rules.h"

std::optional<CrashReportDsn> CrashReportDsn::parse(const QString& dsn) {
    const QUrl url(dsn, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.userName().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") &&
        !(scheme == QLatin1String("http") && isLoopbackHost(url.host())))
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    // The last path segment is the project, what precedes it a prefix: "/a/42" gives project "42"
    // and the endpoint path "/a/api/42/envelope/", "/42" gives "/api/42/envelope/".
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString projectId = path.mid(slash + 1);
    if (slash < 0 || projectId.isEmpty())
        return std::nullopt;

    QUrl endpoint;
    endpoint.setScheme(scheme);
    endpoint.setHost(url.host());
    endpoint.setPort(url.port());
    endpoint.setPath(path.left(slash) + QStringLiteral("/api/") + projectId +
                     QStringLiteral("/envelope/"));
    return CrashReportDsn{endpoint, url.userName(), projectId, dsn};
}
