# The demo station program, run as it is and asked over HTTP, and its live stream server.
velmora_add_test(test_station SOURCES station/test_station.cpp LABELS integration TIMEOUT 180)
target_link_libraries(test_station PRIVATE velmora_station_process)
velmora_add_test(test_stream_server SOURCES station/test_stream_server.cpp LABELS integration)
target_link_libraries(test_stream_server PRIVATE velmora_streaming)
