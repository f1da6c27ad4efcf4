# The station's server: records, addresses, the HTTP exchange, the repository over it.
velmora_add_test(test_records SOURCES home/test_records.cpp LABELS unit)
velmora_add_test(test_request_address SOURCES home/test_request_address.cpp LABELS unit)
velmora_add_test(test_data_parsing SOURCES home/test_data_parsing.cpp LABELS unit)
velmora_add_test(test_home_api SOURCES home/test_home_api.cpp LABELS integration)
velmora_add_test(test_data_repository SOURCES home/test_data_repository.cpp LABELS integration)
# The state machine and its view model.
velmora_add_test(test_home_state SOURCES home/test_home_state.cpp LABELS unit)
velmora_add_test(test_home_bloc SOURCES home/test_home_bloc.cpp LABELS integration)
velmora_add_test(test_home_view_model SOURCES home/test_home_view_model.cpp LABELS integration)
velmora_add_test(test_media_session SOURCES home/test_media_session.cpp LABELS integration)
velmora_add_test(test_volume_control SOURCES home/test_volume_control.cpp LABELS unit)
velmora_add_test(test_schedule_list_model SOURCES home/test_schedule_list_model.cpp LABELS unit)
velmora_add_test(test_fake_view_model SOURCES home/test_fake_view_model.cpp LABELS unit QML)
# The state machine over the real player, heard through the null sink.
velmora_add_test(test_home_playback SOURCES home/test_home_playback.cpp
    LABELS integration sound TIMEOUT 300)
target_link_libraries(test_home_playback PRIVATE velmora_real_player)
