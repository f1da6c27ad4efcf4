target_sources(velmora_core PRIVATE
    platform/preference_store.h
    platform/tray_service.cpp platform/tray_service.h
    platform/window_service.h
)
