target_sources(velmora_core PRIVATE app/app.cpp app/app.h)
target_include_directories(velmora_core PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/app)
qt_target_qml_sources(velmora_core QML_FILES app/App.qml)
