target_sources(velmora_core PRIVATE schedule/loading_list.cpp schedule/loading_list.h
    schedule/max_proportion.cpp schedule/max_proportion.h)
qt_target_qml_sources(velmora_core QML_FILES
    schedule/ScheduleScreen.qml
    schedule/DayStrip.qml
    schedule/ProgrammeRow.qml
    schedule/PlaceholderRow.qml
    schedule/MaxProportion.qml
    schedule/CustomKeepAlive.qml
)
