velmora_add_test(test_async SOURCES common/test_async.cpp LABELS unit)
velmora_add_test(test_log SOURCES common/test_log.cpp LABELS unit)
velmora_add_test(test_address_rules SOURCES common/test_address_rules.cpp LABELS unit)
