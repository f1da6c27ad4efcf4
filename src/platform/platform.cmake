target_sources(velmora_core PRIVATE
    platform/crash_reporter.cpp platform/crash_reporter.h
    platform/platform_registration.cpp platform/platform_registration.h
    platform/preference_store.h
    platform/qt_tray_service.cpp platform/qt_tray_service.h
    platform/qt_window_service.cpp platform/qt_window_service.h
    platform/settings_preference_store.cpp platform/settings_preference_store.h
    platform/single_instance.cpp platform/single_instance.h
    platform/tray_service.cpp platform/tray_service.h
    platform/url_opener.cpp platform/url_opener.h
    platform/window_service.h
)
