velmora_add_test(test_figma_sizer SOURCES ui/test_figma_sizer.cpp LABELS unit)
