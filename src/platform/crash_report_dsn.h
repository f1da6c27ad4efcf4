#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// A crash-reporting address taken apart. HTTPS, or plain HTTP to a loopback host only.
struct CrashReportDsn {
    QUrl endpoint; // where the envelopes are posted: HOST[/PREFIX]/api/PROJECT_ID/envelope/
    QString key;   // the project's public key: in the authorization header and the envelope's
                   // "dsn", never in a log
    QString projectId;
    QString dsn; // as given

    // None for an address that isn't of the form https://KEY@HOST[/PREFIX]/PROJECT_ID.
    static std::optional<CrashReportDsn> parse(const QString& dsn);
};
