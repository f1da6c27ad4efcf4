target_sources(velmora_core PRIVATE
    home/api.cpp home/api.h
)
