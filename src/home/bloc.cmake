target_sources(velmora_core PRIVATE
    home/home_state.cpp home/home_state.h
    home/bloc.cpp home/bloc.h
    home/home_view_model.cpp home/home_view_model.h
)
# The QML type registration includes headers by file name.
target_include_directories(velmora_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
