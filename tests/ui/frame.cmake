# Leak checking is off for these two, as for the screens' test: a window that renders through
# Mesa leaves two small allocations of the GL driver behind, and the driver is unloaded before
# LeakSanitizer can name it. AddressSanitizer's other checks stay on.
velmora_add_test(test_frame_qml SOURCES ui/test_frame_qml.cpp LABELS display QML
    ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
target_compile_definitions(test_frame_qml PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}/frame")
velmora_add_test(test_frame_accessibility SOURCES ui/test_frame_accessibility.cpp LABELS display
    ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
qt_add_resources(test_frame_accessibility frame_accessibility_qml PREFIX /test
    BASE ${CMAKE_CURRENT_LIST_DIR} FILES ${CMAKE_CURRENT_LIST_DIR}/accessibility/Frame.qml)
