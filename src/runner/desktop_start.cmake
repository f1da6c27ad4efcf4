target_sources(velmora_core PRIVATE
    runner/platform_init.cpp runner/platform_init.h
    runner/structured_logger.cpp runner/structured_logger.h
)
