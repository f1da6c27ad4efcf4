qt_target_qml_sources(velmora_core QML_FILES app/App.qml)
