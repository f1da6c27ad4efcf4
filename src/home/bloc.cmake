target_sources(velmora_core PRIVATE
    home/home_state.cpp home/home_state.h
)
