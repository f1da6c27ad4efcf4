target_sources(velmora_core PRIVATE
    audio/audio_repository_impl.h
    audio/audio_repository_windows.cpp audio/audio_repository_windows.h
    audio/audio_stream_player.cpp audio/audio_stream_player.h
    audio/listener_volume.cpp audio/listener_volume.h
    audio/media_message_pump.cpp audio/media_message_pump.h
    audio/play_info.cpp audio/play_info.h
    audio/qt_audio_stream_player.cpp audio/qt_audio_stream_player.h
)
# On Linux the media player's messages go through a GLib main context of the pump's own (see
# media_message_pump.h). GLib is already in the process, under Qt's event loop and the media
# backend; the pump calls it directly.
if(VELMORA_LINUX)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(VELMORA_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
    target_link_libraries(velmora_core PRIVATE PkgConfig::VELMORA_GLIB)
    target_compile_definitions(velmora_core PRIVATE VELMORA_GLIB_MEDIA_MESSAGES)
endif()
