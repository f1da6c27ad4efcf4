velmora_add_test(test_app SOURCES app/test_app.cpp LABELS unit)
