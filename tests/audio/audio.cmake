velmora_add_test(test_audio_repository SOURCES audio/test_audio_repository.cpp LABELS unit)
velmora_add_test(test_audio_playback SOURCES audio/test_audio_playback.cpp
    LABELS integration sound TIMEOUT 300)
target_link_libraries(test_audio_playback PRIVATE velmora_streaming velmora_sink_recorder)
target_compile_definitions(test_audio_playback PRIVATE
    VELMORA_STREAM_AUDIO_DIR="${VELMORA_STREAM_AUDIO_DIR}")
add_dependencies(test_audio_playback velmora_stream_audio)
velmora_add_test(test_media_error SOURCES audio/test_media_error.cpp LABELS integration)
