target_sources(velmora_core PRIVATE
    platform/crash_report_dsn.cpp platform/crash_report_dsn.h
    platform/crash_reporter.cpp platform/crash_reporter.h
)
