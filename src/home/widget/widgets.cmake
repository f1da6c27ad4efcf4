target_sources(velmora_core PRIVATE
    home/widget/fish_face.cpp home/widget/fish_face.h)
# The generated QML type registrations include the header by its file name.
target_include_directories(velmora_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
qt_target_qml_sources(velmora_core QML_FILES
    home/widget/AudioTitleWidget.qml
    home/widget/FishButtonWidget.qml
    home/widget/SocialMediaLinksWidget.qml
    home/widget/ToggleQualityWidget.qml)
