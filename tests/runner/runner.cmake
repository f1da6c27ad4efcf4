velmora_add_test(test_executor SOURCES runner/test_executor.cpp LABELS unit)
velmora_add_test(test_dependencies_scope SOURCES runner/test_dependencies_scope.cpp LABELS unit)
velmora_add_test(test_guarded_region SOURCES runner/test_guarded_region.cpp LABELS unit)
velmora_add_test(test_platform_init SOURCES runner/test_platform_init.cpp LABELS unit)
velmora_add_test(test_initialize_dependencies SOURCES runner/test_initialize_dependencies.cpp LABELS unit)
# Leak checking is off for this one: it builds the whole main frame, whose pictures end up as
# scene-graph textures that Qt still holds at exit (reported only as indirect leaks inside Qt's
# own libraries, with no frame of ours). AddressSanitizer's other checks stay on.
velmora_add_test(test_root_view SOURCES runner/test_root_view.cpp LABELS unit
    ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
