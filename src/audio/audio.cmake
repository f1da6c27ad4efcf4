target_sources(velmora_core PRIVATE
    audio/audio_repository_impl.h
    audio/audio_repository_windows.cpp audio/audio_repository_windows.h
    audio/audio_stream_player.cpp audio/audio_stream_player.h
    audio/play_info.cpp audio/play_info.h
    audio/qt_audio_stream_player.cpp audio/qt_audio_stream_player.h
)
