# velmora_testsupport: the fakes, rigs and helpers the tests share (headers included as
# "support/NAME.h"), and the QML module VelmoraTest that the QML tests import: FakeViewModel,
# ScreenTestCase, RecordingOpener and ScheduleFixture.
add_library(velmora_testsupport STATIC
    support/fake_audio_repository.h
    support/fake_audio_stream_player.h
    support/fake_services.cpp support/fake_services.h
    support/envelope_reader.h
    support/frame_view.h
    support/home_rig.h
    support/http_test_server.cpp support/http_test_server.h
    support/recording_url_opener.h
    support/schedule_fixture.h
    support/task_runner.h
    support/test_env.cpp support/test_env.h
    support/tray_listener_rig.h
)
target_include_directories(velmora_testsupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velmora_testsupport PUBLIC velmora_core Qt6::Test velmora_warnings)
if(WIN32)
    target_link_libraries(velmora_testsupport PRIVATE shell32 ole32 advapi32) # UserFolderOverride
endif()
qt_add_qml_module(velmora_testsupport
    URI VelmoraTest
    VERSION 1.0
    RESOURCE_PREFIX /
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/VelmoraTest
    QML_FILES support/FakeViewModel.qml support/ScreenTestCase.qml
)
velmora_qml_type_folders(velmora_testsupport support)

set(velmora_lsan_suppressions ${CMAKE_CURRENT_SOURCE_DIR}/support/lsan.supp)

# Records what the PulseAudio null sink plays; the playback tests and the benchmarks use it.
add_library(velmora_sink_recorder STATIC support/sink_recorder.cpp support/sink_recorder.h)
target_include_directories(velmora_sink_recorder PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velmora_sink_recorder PUBLIC Qt6::Core PRIVATE velmora_warnings)

# Runs the demo station program for a test (the station's tests, the end-to-end tests).
add_library(velmora_station_process STATIC
    support/station_process.cpp support/station_process.h)
target_include_directories(velmora_station_process PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velmora_station_process
    PUBLIC Qt6::Core Qt6::Network Qt6::Test PRIVATE velmora_warnings)
target_compile_definitions(velmora_station_process PRIVATE
    VELMORA_STATION_BIN="$<TARGET_FILE:velmora-station>")
add_dependencies(velmora_station_process velmora-station)

# The real media player's test cases: the live stream server with the test audio and the sink
# recorder (RealPlayerFixture).
add_library(velmora_real_player STATIC
    support/real_player_fixture.cpp support/real_player_fixture.h)
target_link_libraries(velmora_real_player
    PUBLIC velmora_testsupport velmora_streaming velmora_sink_recorder PRIVATE velmora_warnings)
target_compile_definitions(velmora_real_player PRIVATE
    VELMORA_STREAM_AUDIO_DIR="${VELMORA_STREAM_AUDIO_DIR}")
add_dependencies(velmora_real_player velmora_stream_audio)
