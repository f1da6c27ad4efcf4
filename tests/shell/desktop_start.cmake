velmora_add_test(test_platform_init SOURCES shell/test_platform_init.cpp LABELS unit)
velmora_add_test(test_initialize_dependencies SOURCES shell/test_initialize_dependencies.cpp LABELS unit)

# The whole program under a desktop with a tray host, driven with xdotool and wmctrl.
foreach(scenario window toggle)
    add_test(NAME test_desktop_program_${scenario}
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_program.sh $<TARGET_FILE:velmora> ${scenario})
    set_tests_properties(test_desktop_program_${scenario} PROPERTIES
        LABELS "display;e2e" TIMEOUT 300 RESOURCE_LOCK display)
endforeach()
