velmora_add_test(test_crash_reporter SOURCES platform/test_crash_reporter.cpp LABELS integration)
velmora_add_test(test_crash_envelope SOURCES platform/test_crash_envelope.cpp LABELS unit)
velmora_add_test(test_crash_report_queue SOURCES platform/test_crash_report_queue.cpp LABELS unit)
velmora_add_test(test_settings_preference_store SOURCES platform/test_settings_preference_store.cpp LABELS unit)
velmora_add_test(test_platform_registration SOURCES platform/test_platform_registration.cpp LABELS unit)
velmora_add_test(test_url_opener SOURCES platform/test_url_opener.cpp LABELS unit)
velmora_add_test(test_single_instance SOURCES platform/test_single_instance.cpp LABELS unit)
# Drives the tray host and the window manager with xdotool, an X11 tool: Linux only.
velmora_add_test(test_desktop_adapters SOURCES platform/test_desktop_adapters.cpp
    LABELS display linux-only)
velmora_add_test(test_scene_graph_choice SOURCES platform/test_scene_graph_choice.cpp LABELS display)
if(VELMORA_LINUX)
    find_program(VELMORA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
    velmora_add_test(test_mpris_media_controls SOURCES platform/test_mpris_media_controls.cpp
        LABELS integration LAUNCHER ${VELMORA_DBUS_RUN_SESSION} --)
endif()
velmora_add_test(test_media_transport SOURCES platform/test_media_transport.cpp LABELS unit)
# Built for Windows only: the Windows media controls on the system they run on (under Wine on the
# build machines). Labelled windows: it exists in no other build.
if(WIN32)
    velmora_add_test(test_windows_media_controls
        SOURCES platform/test_windows_media_controls.cpp LABELS windows display)
endif()
# The native crash handler is tested in a child that really crashes: fork() is Linux's.
if(VELMORA_LINUX)
    velmora_add_test(test_native_crash SOURCES platform/test_native_crash.cpp LABELS unit)
endif()
# Its Windows counterpart: a child that really crashes leaves a minidump through the
# unhandled-exception filter (under Wine on the build machines, whose DbgHelp writes it).
if(WIN32)
    velmora_add_test(test_crash_minidump SOURCES platform/test_crash_minidump.cpp
        LABELS integration windows)
endif()
