velmora_add_test(test_figma_sizer SOURCES ui/test_figma_sizer.cpp LABELS unit)
velmora_add_test(test_assets SOURCES ui/test_assets.cpp LABELS unit)
# The same checks with the system's text size at 150 %: text must not grow.
# The offscreen platform set to a logical DPI of 144, as a system text size of 150 % gives.
add_test(NAME test_assets_font_dpi_150 COMMAND test_assets textIgnoresTheFontDpi)
set_tests_properties(test_assets_font_dpi_150 PROPERTIES LABELS unit TIMEOUT 60 ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/offscreen_150_percent_text.json;VELMORA_TEST_FONT_DPI=144;QT_ENABLE_HIGHDPI_SCALING=0;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/../support/lsan.supp:print_suppressions=0")
velmora_add_test(test_theme SOURCES ui/test_theme.cpp LABELS unit)
velmora_add_test(test_url_opener SOURCES ui/test_url_opener.cpp LABELS unit)
velmora_add_test(test_wrapper_state SOURCES ui/test_wrapper_state.cpp LABELS unit)
velmora_add_test(test_app SOURCES ui/test_app.cpp LABELS unit)
