velmora_add_test(test_executor SOURCES runner/test_executor.cpp LABELS unit)
velmora_add_test(test_dependencies_scope SOURCES runner/test_dependencies_scope.cpp LABELS unit)
velmora_add_test(test_guarded_region SOURCES runner/test_guarded_region.cpp LABELS unit)
velmora_add_test(test_root_view SOURCES runner/test_root_view.cpp LABELS unit)
