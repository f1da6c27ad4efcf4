# The frame's tests need the Home and Schedule screens' controls.
if(EXISTS ${PROJECT_SOURCE_DIR}/src/home/widget/ToggleQualityWidget.qml)
    velmora_add_test(test_frame_qml SOURCES ui/test_frame_qml.cpp LABELS display QML)
    target_compile_definitions(test_frame_qml PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}/frame")
    velmora_add_test(test_frame_accessibility SOURCES ui/test_frame_accessibility.cpp LABELS display)
    qt_add_resources(test_frame_accessibility frame_accessibility_qml PREFIX /test
        BASE ${CMAKE_CURRENT_LIST_DIR} FILES ${CMAKE_CURRENT_LIST_DIR}/accessibility/Frame.qml)
endif()
