velmora_add_test(test_wrapper_state SOURCES wrapper/test_wrapper_state.cpp LABELS unit)
# The frame of Frame.qml, with every button asked for its accessible name. Leak checking is off,
# as for the QML tests (see tests/CMakeLists.txt).
velmora_add_test(test_frame_accessibility SOURCES wrapper/test_frame_accessibility.cpp
    LABELS display QML ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
qt_add_resources(test_frame_accessibility frame_accessibility_qml PREFIX /test
    BASE ${CMAKE_CURRENT_LIST_DIR} FILES ${CMAKE_CURRENT_LIST_DIR}/Frame.qml)
# The frame of Frame.qml drawn by the OpenGL and the software scene graph, compared.
velmora_add_test(test_frame_backends SOURCES wrapper/test_frame_backends.cpp
    LABELS display QML ENVIRONMENT ASAN_OPTIONS=detect_leaks=0 TIMEOUT 300)
qt_add_resources(test_frame_backends frame_backends_qml PREFIX /test
    BASE ${CMAKE_CURRENT_LIST_DIR} FILES ${CMAKE_CURRENT_LIST_DIR}/Frame.qml)
