velmora_add_test(test_records SOURCES serverdata/test_records.cpp LABELS unit)
