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
    # Crash reports of the whole program, at the local receiver that scripts/setup installs
    # (tools/spotlight). The program is built a second time, reporting to that receiver on the
    # port after the demo station's three.
    set(VELMORA_SPOTLIGHT "${PROJECT_SOURCE_DIR}/build/spotlight/node_modules/.bin/spotlight"
        CACHE FILEPATH "The local crash-report receiver (tools/spotlight/install)")
    # Linux only: the native crash it provokes is a POSIX signal.
    if(VELMORA_LINUX AND EXISTS "${VELMORA_SPOTLIGHT}")
        math(EXPR e2e_receiver_port "${e2e_port} + 3")
        qt_add_executable(velmora-reporting ${PROJECT_SOURCE_DIR}/src/main.cpp)
        target_link_libraries(velmora-reporting PRIVATE velmora_core velmora_coreplugin
            velmora_warnings)
        target_compile_definitions(velmora-reporting PRIVATE
            VELMORA_CRASH_REPORT_DSN="http://e2e@127.0.0.1:${e2e_receiver_port}/1")
        velmora_add_test(test_e2e_crash_reports SOURCES e2e/test_e2e_crash_reports.cpp
            LABELS e2e display TIMEOUT 900)
        target_link_libraries(test_e2e_crash_reports PRIVATE velmora_e2e_support)
        add_dependencies(test_e2e_crash_reports velmora-reporting)
        target_compile_definitions(test_e2e_crash_reports PRIVATE
            VELMORA_E2E_STATION_PORT=${e2e_port}
            VELMORA_RECEIVER_PORT=${e2e_receiver_port}
            VELMORA_SPOTLIGHT="${VELMORA_SPOTLIGHT}"
            VELMORA_REPORTING_BIN="$<TARGET_FILE:velmora-reporting>")
        set_tests_properties(test_e2e_crash_reports PROPERTIES
            RESOURCE_LOCK "display;sound;station_port")
    endif()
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

        # What a screen reader hears and does: the real AT-SPI client (Debian's python3-pyatspi,
        # in the system's own python3, which another python3 earlier on PATH does not see) on
        # the accessibility bus that the test starts on its private session bus.
        find_program(VELMORA_ATSPI_BUS_LAUNCHER at-spi-bus-launcher
            PATHS /usr/libexec /usr/lib/at-spi2-core NO_DEFAULT_PATH REQUIRED)
        find_program(VELMORA_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
        velmora_add_test(test_e2e_accessibility SOURCES e2e/test_e2e_accessibility.cpp
            LABELS e2e display sound TIMEOUT 900 LAUNCHER ${VELMORA_DBUS_RUN_SESSION} --)
        target_link_libraries(test_e2e_accessibility PRIVATE velmora_e2e_support)
        target_compile_definitions(test_e2e_accessibility PRIVATE
            VELMORA_ATSPI_BUS_LAUNCHER="${VELMORA_ATSPI_BUS_LAUNCHER}"
            VELMORA_SYSTEM_PYTHON="${VELMORA_SYSTEM_PYTHON}"
            VELMORA_ATSPI_PROBE="${CMAKE_CURRENT_LIST_DIR}/atspi_probe.py"
            VELMORA_STATION_SITE="${STATION_BASE_URL}")
        add_dependencies(test_e2e_accessibility velmora velmora-station)
        set_tests_properties(test_e2e_accessibility PROPERTIES
            RESOURCE_LOCK "display;sound;station_port")
    endif()
endif()

# The whole program under a desktop with a tray host, driven with xdotool and wmctrl.
foreach(scenario window toggle)
    add_test(NAME test_desktop_program_${scenario}
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_program.sh $<TARGET_FILE:velmora> ${scenario})
    set_tests_properties(test_desktop_program_${scenario} PROPERTIES
        LABELS "display;e2e" TIMEOUT 300 RESOURCE_LOCK display)
endforeach()
