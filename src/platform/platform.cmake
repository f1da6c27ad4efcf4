target_sources(velmora_core PRIVATE
    platform/crash_envelope.cpp platform/crash_envelope.h
    platform/crash_report_dsn.cpp platform/crash_report_dsn.h
    platform/crash_report_queue.cpp platform/crash_report_queue.h
    platform/crash_reporter.cpp platform/crash_reporter.h
    platform/native_crash.cpp platform/native_crash.h
    platform/media_controls.cpp platform/media_controls.h
    platform/media_transport.cpp platform/media_transport.h
    platform/platform_registration.cpp platform/platform_registration.h
    platform/preference_store.h
    platform/qt_tray_service.cpp platform/qt_tray_service.h
    platform/qt_window_service.cpp platform/qt_window_service.h
    platform/scene_graph_choice.cpp platform/scene_graph_choice.h
    platform/settings_preference_store.cpp platform/settings_preference_store.h
    platform/single_instance.cpp platform/single_instance.h
    platform/tray_service.cpp platform/tray_service.h
    platform/url_opener.cpp platform/url_opener.h
    platform/window_service.h
    # The desktop's media controls on Windows; the sources are guarded inside, so that every
    # platform compiles them (and scripts/check-windows checks them from the Linux build).
    platform/windows_media_controls.cpp platform/windows_media_controls.h
    platform/winrt_media_abi.h
)
# The desktop's media controls on Linux: the freedesktop media-player interface, over the session
# bus.
if(VELMORA_LINUX)
    target_sources(velmora_core PRIVATE
        platform/mpris_media_controls.cpp platform/mpris_media_controls.h)
    target_link_libraries(velmora_core PUBLIC Qt6::DBus)
endif()
if(WIN32)
    target_link_libraries(velmora_core PRIVATE dxgi) # the scene graph choice asks DXGI
    # The media transport controls: RoGetActivationFactory and the Windows Runtime strings.
    target_link_libraries(velmora_core PRIVATE runtimeobject)
endif()
