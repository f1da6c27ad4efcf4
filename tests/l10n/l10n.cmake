velmora_add_test(test_l10n SOURCES l10n/test_l10n.cpp LABELS unit)
