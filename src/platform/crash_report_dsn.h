#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// A crash-reporting address taken apart. HTTPS, or plain HTTP to a loopback host only.
struct CrashReportDsn {
    QUrl endpoint; // where the events are posted: HOST[/PREFIX]/api/PROJECT_ID/events
    QString key;   // goes into the authorization header only, never into a log
    QString projectId;

    // None for an address that isn't of the form https://KEY@HOST[/PREFIX]/PROJECT_ID.
    static std::optional<CrashReportDsn> parse(const QString& dsn);
};
