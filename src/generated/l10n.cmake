target_sources(velmora_core PRIVATE
    generated/l10n.cpp generated/l10n.h
    generated/texts.cpp generated/texts.h
)
# The QML type registration includes headers by file name.
target_include_directories(velmora_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
