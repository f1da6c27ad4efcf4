target_sources(velmora_core PRIVATE
    common/custom_tray_listener.cpp common/custom_tray_listener.h
)
