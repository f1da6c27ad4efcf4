target_sources(velmora_core PRIVATE
    audio/play_info.cpp audio/play_info.h
)
