velmora_add_test(ui_screens SOURCES ui/screens_main.cpp LABELS display QML TIMEOUT 300)
target_compile_definitions(ui_screens PRIVATE
    QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}/screens")
