# End-to-end: the real program against the demo station under scripts/with-desktop. The station
# must run on the address built into the program, so these exist only for a loopback http base
# address, and they hold a lock on its port.
if(STATION_BASE_URL MATCHES "^http://127\\.0\\.0\\.1:([0-9]+)$")
    set(e2e_port ${CMAKE_MATCH_1})
    add_library(velmora_e2e_support STATIC support/e2e_session.cpp support/e2e_session.h)
    target_link_libraries(velmora_e2e_support PUBLIC velmora_testsupport velmora_station_process)
    target_compile_definitions(velmora_e2e_support PRIVATE
        VELMORA_PLAYER_BIN="$<TARGET_FILE:velmora>"
        VELMORA_E2E_STATION_PORT=${e2e_port})

    set(e2e_tests test_e2e_startup test_e2e_player test_e2e_listener test_e2e_broken_documents)
    # The real station software the player meets on the air (icecast2 fed by ffmpeg) runs on
    # Linux, as a server's user of its own: the Windows build leaves its test out.
    if(NOT WIN32)
        list(APPEND e2e_tests test_e2e_radio_server)
    endif()
    foreach(name ${e2e_tests})
        velmora_add_test(${name} SOURCES e2e/${name}.cpp LABELS e2e display sound TIMEOUT 900)
        target_link_libraries(${name} PRIVATE velmora_e2e_support)
        add_dependencies(${name} velmora velmora-station)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "display;sound;station_port")
    endforeach()
    # A test server stands in for the station on its address.
    target_compile_definitions(test_e2e_broken_documents PRIVATE
        VELMORA_E2E_STATION_PORT=${e2e_port})
    # The face probe is checked against the program's own button pictures.
    target_compile_definitions(test_e2e_startup PRIVATE
        VELMORA_FACE_PICTURES="${PROJECT_BINARY_DIR}/src/bundled/assets/images")

    # The desktop's media controls and one running player per session, on a private session bus.
    if(VELMORA_LINUX)
        find_program(VELMORA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
        velmora_add_test(test_e2e_desktop SOURCES e2e/test_e2e_desktop.cpp
            LABELS e2e display sound TIMEOUT 900 LAUNCHER ${VELMORA_DBUS_RUN_SESSION} --)
        target_link_libraries(test_e2e_desktop PRIVATE velmora_e2e_support)
        add_dependencies(test_e2e_desktop velmora velmora-station)
        set_tests_properties(test_e2e_desktop PROPERTIES RESOURCE_LOCK "display;sound;station_port")
    endif()
endif()

# The whole program under a desktop with a tray host, driven with xdotool and wmctrl.
foreach(scenario window toggle)
    add_test(NAME test_desktop_program_${scenario}
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_program.sh $<TARGET_FILE:velmora> ${scenario})
    set_tests_properties(test_desktop_program_${scenario} PROPERTIES
        LABELS "display;e2e" TIMEOUT 300 RESOURCE_LOCK display)
endforeach()
