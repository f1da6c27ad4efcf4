velmora_add_test(test_records SOURCES serverdata/test_records.cpp LABELS unit)
velmora_add_test(test_request_address SOURCES serverdata/test_request_address.cpp LABELS unit)
velmora_add_test(test_data_parsing SOURCES serverdata/test_data_parsing.cpp LABELS unit)
velmora_add_test(test_home_api SOURCES serverdata/test_home_api.cpp serverdata/task_runner.h
    LABELS integration)
velmora_add_test(test_data_repository SOURCES serverdata/test_data_repository.cpp
    serverdata/task_runner.h LABELS integration)
