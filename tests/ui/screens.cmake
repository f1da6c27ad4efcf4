# Leak checking is off for this test: a window that renders through Mesa leaves two small
# allocations of the GL driver behind, and the driver is unloaded before LeakSanitizer can name
# it (so no suppression by library name can match). AddressSanitizer's other checks stay on.
velmora_add_test(ui_screens SOURCES ui/screens_main.cpp LABELS display QML TIMEOUT 300
    ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
target_compile_definitions(ui_screens PRIVATE
    QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}/screens")
