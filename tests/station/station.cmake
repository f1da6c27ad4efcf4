# The demo station program, run as it is and asked over HTTP.
velmora_add_test(test_station
    SOURCES station/test_station.cpp station/station_process.cpp station/station_process.h
    LABELS integration
    TIMEOUT 180)
add_dependencies(test_station velmora-station)
target_compile_definitions(test_station PRIVATE
    VELMORA_STATION_BIN="$<TARGET_FILE:velmora-station>")
