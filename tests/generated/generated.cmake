velmora_add_test(test_l10n SOURCES generated/test_l10n.cpp LABELS unit)
velmora_add_test(test_assets SOURCES generated/test_assets.cpp LABELS unit)
# The same checks with the system's text size at 150 %: text must not grow.
# The offscreen platform set to a logical DPI of 144, as a system text size of 150 % gives.
add_test(NAME test_assets_font_dpi_150 COMMAND test_assets textIgnoresTheFontDpi)
velmora_test_properties(test_assets_font_dpi_150 LABELS unit TIMEOUT 60 ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/offscreen_150_percent_text.json"
    VELMORA_TEST_FONT_DPI=144 QT_ENABLE_HIGHDPI_SCALING=0)
velmora_add_test(test_keycap_text SOURCES generated/test_keycap_text.cpp LABELS unit)
