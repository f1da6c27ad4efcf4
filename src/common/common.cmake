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
    common/Clickable.qml common/FocusRing.qml common/NameToolTip.qml common/PointingHand.qml
    common/TextButtonOverlay.qml)

# The palette (common/palette.cmake) as C++, for the theme: palette.h in the build's generated
# folder, one function a colour in namespace Palette. Written at configure time, and only when it
# changes.
include(${CMAKE_CURRENT_LIST_DIR}/palette.cmake)
set(velmora_palette_functions "")
set(h "[0-9A-Fa-f]")
foreach(entry ${velmora_palette})
    if(entry MATCHES "^([a-zA-Z]+)=#(${h}${h}${h}${h}${h}${h}${h}${h})$")
        string(APPEND velmora_palette_functions
            "inline QColor ${CMAKE_MATCH_1}() { return QColor::fromRgba(0x${CMAKE_MATCH_2}u); }\n")
    elseif(entry MATCHES "^([a-zA-Z]+)=#(${h}${h}${h}${h}${h}${h})/(0\\.[0-9]+)$")
        string(APPEND velmora_palette_functions
            "inline QColor ${CMAKE_MATCH_1}() { return withOpacity(0xFF${CMAKE_MATCH_2}u, "
            "${CMAKE_MATCH_3}f); }\n")
    else()
        message(FATAL_ERROR "common/palette.cmake: '${entry}' is not NAME=#AARRGGBB or "
                            "NAME=#RRGGBB/0.OPACITY")
    endif()
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/palette.h CONTENT [[
// Written by the build from src/common/palette.cmake: the colours are changed there.
#pragma once

#include <QColor>

namespace Palette {
// A colour at an opacity from 0 to 1, as the design gives it.
inline QColor withOpacity(QRgb rgb, float opacity) {
    QColor colour = QColor::fromRgb(rgb);
    colour.setAlphaF(opacity);
    return colour;
}
@velmora_palette_functions@} // namespace Palette
]] @ONLY)
