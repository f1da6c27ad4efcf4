velmora_add_test(test_stream_server SOURCES audio/test_stream_server.cpp LABELS integration)
target_link_libraries(test_stream_server PRIVATE velmora_streaming)
velmora_add_test(test_audio_repository
    SOURCES audio/test_audio_repository.cpp audio/fake_audio_stream_player.h
    LABELS unit)
velmora_add_test(test_audio_playback
    SOURCES audio/test_audio_playback.cpp audio/sink_recorder.cpp audio/sink_recorder.h
    LABELS integration sound TIMEOUT 300)
target_link_libraries(test_audio_playback PRIVATE velmora_streaming)
target_compile_definitions(test_audio_playback PRIVATE
    VELMORA_STREAM_AUDIO_DIR="${VELMORA_STREAM_AUDIO_DIR}")
add_dependencies(test_audio_playback velmora_stream_audio)
