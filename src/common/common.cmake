target_sources(velmora_core PRIVATE
    common/address_rules.cpp common/address_rules.h
    common/await_signal.h
    common/circle_mask.cpp common/circle_mask.h
    common/custom_tray_listener.cpp common/custom_tray_listener.h
    common/desktop_text.cpp common/desktop_text.h
    common/errors.cpp common/errors.h
    common/failure_hooks.cpp common/failure_hooks.h
    common/figma_sizer.cpp common/figma_sizer.h
    common/first_page_latch.cpp common/first_page_latch.h
    common/listeners.h
    common/startup_trace.cpp common/startup_trace.h
    common/log.cpp common/log.h
    common/process_singleton.h
    common/spawn.cpp common/spawn.h
    common/state_container.cpp common/state_container.h
    common/theme.cpp common/theme.h
    common/turn_queue.cpp common/turn_queue.h
)
qt_target_qml_sources(velmora_core QML_FILES
    common/FocusRing.qml common/NameToolTip.qml common/PointingHand.qml
    common/TextButtonOverlay.qml)
