velmora_add_test(test_platform_init SOURCES shell/test_platform_init.cpp LABELS unit)
