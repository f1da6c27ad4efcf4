target_sources(velmora_core PRIVATE
    runner/dependencies_scope.cpp runner/dependencies_scope.h
    runner/dependency.cpp runner/dependency.h
    runner/guarded_application.cpp runner/guarded_application.h
    runner/init.cpp runner/init.h
    runner/initialize_dependencies.cpp runner/initialize_dependencies.h
    runner/main_window.cpp runner/main_window.h
    runner/platform_init.cpp runner/platform_init.h
    runner/root_view.cpp runner/root_view.h
    runner/structured_logger.cpp runner/structured_logger.h
)
qt_target_qml_sources(velmora_core QML_FILES runner/ErrorView.qml)
