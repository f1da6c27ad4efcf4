# Playback benchmark: latency to first sound, and CPU/memory beside other players (run.sh).
qt_add_executable(bench_audio_playback audio/playback_bench.cpp)
target_link_libraries(bench_audio_playback PRIVATE
    velmora_core velmora_coreplugin velmora_streaming velmora_sink_recorder velmora_warnings)
target_compile_definitions(bench_audio_playback PRIVATE
    VELMORA_STREAM_AUDIO_DIR="${VELMORA_STREAM_AUDIO_DIR}")
add_dependencies(bench_audio_playback velmora_stream_audio velmora_stream_server)
