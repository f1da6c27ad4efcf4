qt_target_qml_sources(velmora_core QML_FILES home/HomeScreen.qml)
