target_sources(velmora_core PRIVATE
    common/state_container.cpp common/state_container.h
)
