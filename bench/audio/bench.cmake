# Playback benchmark: latency to first sound, and CPU/memory beside other players (run.sh).
qt_add_executable(bench_audio_playback
    ${CMAKE_CURRENT_LIST_DIR}/playback_bench.cpp
    ${PROJECT_SOURCE_DIR}/tests/audio/sink_recorder.cpp ${PROJECT_SOURCE_DIR}/tests/audio/sink_recorder.h)
target_include_directories(bench_audio_playback PRIVATE ${PROJECT_SOURCE_DIR}/tests/audio)
target_link_libraries(bench_audio_playback PRIVATE
    velmora_core velmora_coreplugin velmora_streaming velmora_warnings)
target_compile_definitions(bench_audio_playback PRIVATE
    VELMORA_STREAM_AUDIO_DIR="${VELMORA_STREAM_AUDIO_DIR}")
add_dependencies(bench_audio_playback velmora_stream_audio velmora_stream_server)
