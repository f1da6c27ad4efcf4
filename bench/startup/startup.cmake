# Start-up, memory and CPU figures of the program beside a bare Qt Quick window (bench/run).
#
# VELMORA_BENCH_HOOKS compiles bench_hook.cpp into bin/velmora: it reports on stderr the first
# frame and the first frame with the Home tab drawn, and takes "play", "hide" and "show" lines on
# stdin. Only bench/run turns it on, in its own build folder; product builds never have it.
option(VELMORA_BENCH_HOOKS "Benchmark builds only: frame reports and stdin control in bin/velmora" OFF)
# Title poll period of benchmark builds (ms; empty keeps the program's own). Handed to the
# application shell's source (src/app/app.cpp) as VELMORA_BENCH_TITLE_POLL_MS; the shell hands it
# to the home state machine with its other timings.
set(VELMORA_BENCH_TITLE_POLL_MS "" CACHE STRING "Benchmark builds only: title poll period in ms")

if(VELMORA_BENCH_HOOKS)
    target_sources(velmora PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/startup/bench_hook.cpp)
endif()
if(NOT VELMORA_BENCH_TITLE_POLL_MS STREQUAL "")
    set_source_files_properties(${PROJECT_SOURCE_DIR}/src/app/app.cpp
        DIRECTORY ${PROJECT_SOURCE_DIR}/src
        PROPERTIES COMPILE_DEFINITIONS VELMORA_BENCH_TITLE_POLL_MS=${VELMORA_BENCH_TITLE_POLL_MS})
endif()

qt_add_executable(bench_probe startup/bench_probe.cpp)
target_link_libraries(bench_probe PRIVATE
    Qt6::Gui Qt6::Qml Qt6::Quick Qt6::Multimedia velmora_sink_recorder velmora_warnings)
