velmora_add_test(test_audio_repository SOURCES audio/test_audio_repository.cpp LABELS unit)
velmora_add_test(test_audio_playback SOURCES audio/test_audio_playback.cpp
    LABELS integration sound TIMEOUT 300)
target_link_libraries(test_audio_playback PRIVATE velmora_real_player)
velmora_add_test(test_media_error SOURCES audio/test_media_error.cpp LABELS integration)
