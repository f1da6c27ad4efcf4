target_sources(velmora_core PRIVATE wrapper/wrapper_state.cpp wrapper/wrapper_state.h)
target_include_directories(velmora_core PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/wrapper)
qt_target_qml_sources(velmora_core QML_FILES wrapper/Wrapper.qml)
