target_sources(velmora_core PRIVATE
    common/address_rules.cpp common/address_rules.h
    common/await_signal.h
    common/errors.cpp common/errors.h
    common/failure_hooks.cpp common/failure_hooks.h
    common/log.cpp common/log.h
    common/spawn.cpp common/spawn.h
)
