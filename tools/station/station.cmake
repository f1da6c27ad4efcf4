# velmora-station: the demo station (build/bin/velmora-station); its streams are served by
# velmora_streaming.
# Its audio is made at build time from Debian tools (ffmpeg, sox, espeak-ng) and built into it.
set(station_audio_dir ${CMAKE_CURRENT_BINARY_DIR}/audio)
add_custom_command(
    OUTPUT ${station_audio_dir}/station_hi.mp3 ${station_audio_dir}/station_low.mp3
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/make_audio.sh ${station_audio_dir}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/make_audio.sh
    COMMENT "Making the demo station's audio"
    VERBATIM)

qt_add_executable(velmora-station
    station_main.cpp
    station_server.cpp station_server.h
    station_content.cpp station_content.h
    mp3_loop.cpp mp3_loop.h)
target_link_libraries(velmora-station PRIVATE
    velmora_streaming Qt6::Core Qt6::Network nlohmann_json::nlohmann_json velmora_warnings)
qt_add_resources(velmora-station station_audio
    PREFIX /station
    BASE ${station_audio_dir}
    FILES ${station_audio_dir}/station_hi.mp3 ${station_audio_dir}/station_low.mp3)
