// Parses arbitrary text as a crash-reporting address. An address is refused, or taken apart into
// an https endpoint (plain http only to a loopback host) that never carries the key.
#include "common/address_rules.h"
#include "fuzz_check.h"
#include "platform/crash_report_dsn.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto dsn = CrashReportDsn::parse(text);
    if (!dsn)
        return 0;
    check(!dsn->key.isEmpty() && !dsn->projectId.isEmpty());
    check(dsn->endpoint.isValid() && !dsn->endpoint.host().isEmpty());
    check(dsn->endpoint.userInfo().isEmpty());
    check(dsn->endpoint.path().endsWith(QStringLiteral("/api/") + dsn->projectId +
                                        QStringLiteral("/envelope/")));
    const QString scheme = dsn->endpoint.scheme();
    check(scheme == QLatin1String("https") ||
          (scheme == QLatin1String("http") && isLoopbackHost(dsn->endpoint.host())));
    return 0;
}
