target_sources(velmora_core PRIVATE
    runner/initialize_dependencies.cpp runner/initialize_dependencies.h
)
