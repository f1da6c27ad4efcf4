target_sources(velmora_core PRIVATE
    runner/dependencies_scope.cpp runner/dependencies_scope.h
    runner/dependency.cpp runner/dependency.h
    runner/guarded_application.cpp runner/guarded_application.h
    runner/init.cpp runner/init.h
    runner/main_window.cpp runner/main_window.h
    runner/root_view.cpp runner/root_view.h
)
qt_target_qml_sources(velmora_core QML_FILES runner/ErrorView.qml)
# The QML type registration includes headers by file name.
target_include_directories(velmora_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
