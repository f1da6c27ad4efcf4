target_sources(velmora_core PRIVATE platform/url_opener.cpp platform/url_opener.h)
target_include_directories(velmora_core PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform)
