target_sources(velmora_core PRIVATE common/figma_sizer.cpp common/figma_sizer.h)
# The QML type registrations include the headers of QML types by file name only.
target_include_directories(velmora_core PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/common)
