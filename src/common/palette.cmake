# The palette: every colour the views show, each spelled once. The build writes it into
# palette.h (src/common/common.cmake), from which the theme (CustomTheme) serves the colours to
# the views, and paints the pictures shown in one of its colours from the same values (the
# messenger icons, src/generated/generated.cmake). A view never spells a colour of its own
# (test_theme checks the QML files).
# Each entry in quotes (a bare # would start a comment):
#   NAME=#AARRGGBB          a colour with its alpha, 00 to FF
#   NAME=#RRGGBB/0.OPACITY  a colour at an opacity below 1, as the design gives it (0.75)
set(velmora_palette
    # Body, title and label text, and what is drawn in it: brown.
    "text=#FF674921"
    # Display and headline text, and the focus ring: dark blue.
    "displayText=#FF22215B"
    "black=#FF000000"
    "white=#FFFFFFFF"
    "transparent=#00000000"
    "secondary=#FFFDC070"
    # Over a text button while it is hovered, focused or pressed: black at 10 %.
    "textButtonOverlay=#1A000000"
    # The light brown wash of the title band, the plain messenger buttons and the days not
    # selected.
    "wash=#14754222"
    # The quality band, and the upper half of the tab bar's strip that continues it.
    "band=#FDC070/0.75"
    # The tab bar behind the pill while Schedule is selected.
    "tabBarTint=#40FDC070"
    "tabPill=#FFF5CFA5"
    "tabPillOffline=#FFF8DCC1"
    # The caption box over the filled messenger buttons, and the buttons.
    "captionBox=#F6C06B/0.75"
    "messengerFilled=#674921/0.75"
    # The quality switch: the thumb while on, the track while off, the outline and thumb while off.
    "switchThumbOn=#FFFFCC71"
    "switchTrackOff=#FFFFF6E6"
    "switchOutline=#FF8C7355"
    # The text of a day not selected.
    "dayText=#FF1C1C1C"
    # The schedule's panel.
    "panelTint=#FDC070/0.25"
    # The now-playing label's box and the time pill of a programme.
    "nowPlaying=#FF877863"
    "timePill=#FFFDC26C"
    # The view shown when start-up failed: its red and its text.
    "errorBackground=#FFB00020"
    "errorText=#FFFFFF66"
)

# velmora_palette_rgb(NAME OUT): OUT = the colour NAME as #RRGGBB, without its alpha.
function(velmora_palette_rgb name out)
    set(h "[0-9A-Fa-f]")
    foreach(entry ${velmora_palette})
        # (Two tests: a failed MATCHES clears what a matching one before it found.)
        if(entry MATCHES "^${name}=#${h}${h}(${h}${h}${h}${h}${h}${h})$")
            set(${out} "#${CMAKE_MATCH_1}" PARENT_SCOPE)
            return()
        endif()
        if(entry MATCHES "^${name}=#(${h}${h}${h}${h}${h}${h})/")
            set(${out} "#${CMAKE_MATCH_1}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "No colour ${name} in the palette")
endfunction()
