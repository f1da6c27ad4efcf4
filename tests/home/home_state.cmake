velmora_add_test(test_home_state SOURCES home/test_home_state.cpp LABELS unit)
