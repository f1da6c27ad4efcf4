velmora_add_test(test_stream_server SOURCES audio/test_stream_server.cpp LABELS integration)
target_link_libraries(test_stream_server PRIVATE velmora_streaming)
velmora_add_test(test_audio_repository
    SOURCES audio/test_audio_repository.cpp audio/fake_audio_stream_player.h audio/task_outcome.h
    LABELS unit)
