target_sources(velmora_core PRIVATE
    schedule/max_proportion.cpp schedule/max_proportion.h)
# The generated QML type registrations include the header by its file name.
target_include_directories(velmora_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
qt_target_qml_sources(velmora_core QML_FILES
    schedule/ScheduleScreen.qml
    schedule/MaxProportion.qml
    schedule/CustomKeepAlive.qml)
