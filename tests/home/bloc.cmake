velmora_add_test(test_home_bloc SOURCES home/test_home_bloc.cpp home/fake_audio_repository.h
    home/home_rig.h audio/fake_audio_stream_player.h
    LABELS integration)
velmora_add_test(test_home_view_model SOURCES home/test_home_view_model.cpp
    home/fake_audio_repository.h home/home_rig.h audio/fake_audio_stream_player.h
    LABELS integration)
