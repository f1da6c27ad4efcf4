target_sources(velmora_core PRIVATE wrapper/wrapper_state.cpp wrapper/wrapper_state.h)
qt_target_qml_sources(velmora_core QML_FILES wrapper/Wrapper.qml)
