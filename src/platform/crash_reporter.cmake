target_sources(velmora_core PRIVATE
    platform/crash_reporter.cpp platform/crash_reporter.h
)
