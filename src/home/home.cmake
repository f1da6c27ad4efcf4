target_sources(velmora_core PRIVATE
    # The station's server: records, addresses, the HTTP exchange, the repository over it.
    home/api.cpp home/api.h
    home/request_address.cpp home/request_address.h
    home/response_body.cpp home/response_body.h
    home/home_api.cpp home/home_api.h
    home/data_repository.cpp home/data_repository_parsing.cpp home/data_repository.h
    # The state machine and what the views read of it.
    home/home_state.cpp home/home_state.h
    home/bloc.cpp home/bloc.h
    home/home_view_model.cpp home/home_view_model.h
    # The desktop's media controls in step with the state machine.
    home/media_session.cpp home/media_session.h
    home/volume_control.cpp home/volume_control.h
    home/schedule_list_model.cpp home/schedule_list_model.h
    # The home tab's controls.
    home/widget/fish_face.cpp home/widget/fish_face.h
)
qt_target_qml_sources(velmora_core QML_FILES
    home/HomeScreen.qml
    home/widget/AudioTitleWidget.qml
    home/widget/ConnectingRing.qml
    home/widget/FishButtonWidget.qml
    home/widget/SocialMediaLinksWidget.qml
    home/widget/ToggleQualityWidget.qml
    home/widget/VolumeGestures.qml
    home/widget/VolumeRing.qml
    home/widget/MutedMark.qml
)
