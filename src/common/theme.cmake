target_sources(velmora_core PRIVATE common/theme.cpp common/theme.h)
qt_target_qml_sources(velmora_core QML_FILES common/TextButtonOverlay.qml)
