velmora_add_test(test_l10n SOURCES generated/test_l10n.cpp LABELS unit)
velmora_add_test(test_assets SOURCES generated/test_assets.cpp LABELS unit)
# The same checks with the system's text size at 150 %: text must not grow.
# The offscreen platform set to a logical DPI of 144, as a system text size of 150 % gives on a
# Linux desktop. On Windows Qt's font database sizes fonts by the DPI that the windows platform
# hands it (96 under the offscreen one, whatever its screen says), so the setting can't be
# emulated this way there: Linux only.
add_test(NAME test_assets_font_dpi_150 COMMAND test_assets textIgnoresTheFontDpi)
velmora_test_properties(test_assets_font_dpi_150 LABELS unit linux-only TIMEOUT 60 ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/offscreen_150_percent_text.json"
    VELMORA_TEST_FONT_DPI=144 QT_ENABLE_HIGHDPI_SCALING=0)
velmora_add_test(test_keycap_text SOURCES generated/test_keycap_text.cpp LABELS unit)
