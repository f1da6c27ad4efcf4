# The live stream server (also used by the demo station and the playback tests and benchmarks)
# and the audio it loops, generated at build time with sox, espeak-ng and ffmpeg.
add_library(velmora_streaming STATIC
    ${CMAKE_CURRENT_LIST_DIR}/stream_server.cpp ${CMAKE_CURRENT_LIST_DIR}/stream_server.h)
target_include_directories(velmora_streaming PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velmora_streaming PUBLIC Qt6::Core Qt6::Network PRIVATE velmora_warnings)

# The generated audio: ${VELMORA_STREAM_AUDIO_DIR}/stream.mp3 and stream.ogg (10 s each).
# Targets that need it depend on velmora_stream_audio.
set(VELMORA_STREAM_AUDIO_DIR ${CMAKE_BINARY_DIR}/stream_audio CACHE INTERNAL "")
add_custom_command(
    OUTPUT ${VELMORA_STREAM_AUDIO_DIR}/stream.mp3 ${VELMORA_STREAM_AUDIO_DIR}/stream.ogg
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/make_stream_audio.sh ${VELMORA_STREAM_AUDIO_DIR}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_stream_audio.sh
    COMMENT "Generating the stream audio"
    VERBATIM)
add_custom_target(velmora_stream_audio
    DEPENDS ${VELMORA_STREAM_AUDIO_DIR}/stream.mp3 ${VELMORA_STREAM_AUDIO_DIR}/stream.ogg)

qt_add_executable(velmora_stream_server ${CMAKE_CURRENT_LIST_DIR}/stream_server_main.cpp)
target_link_libraries(velmora_stream_server PRIVATE velmora_streaming velmora_warnings)
target_compile_definitions(velmora_stream_server PRIVATE
    VELMORA_STREAM_AUDIO_DIR="${VELMORA_STREAM_AUDIO_DIR}")
add_dependencies(velmora_stream_server velmora_stream_audio)
