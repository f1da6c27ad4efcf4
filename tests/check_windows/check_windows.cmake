# scripts/check-windows itself: it must reject planted Windows faults and accept their portable
# spellings. Needs only the MinGW-w64 compiler that scripts/setup installs; no build.
add_test(NAME test_check_windows
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/test_check_windows.sh ${PROJECT_SOURCE_DIR}
            ${CMAKE_BINARY_DIR}/compile_commands.json
            ${CMAKE_CURRENT_BINARY_DIR}/check_windows)
set_tests_properties(test_check_windows PROPERTIES LABELS "windows-check" TIMEOUT 600)

# scripts/check-windows-folder, which scripts/build-windows runs on the Windows program's folder:
# it must name a library missing at any depth of the imports, and one that nothing imports, in
# folders of planted programs built with the MinGW-w64 compiler.
add_test(NAME test_check_windows_folder
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/test_check_windows_folder.sh ${PROJECT_SOURCE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/check_windows_folder)
set_tests_properties(test_check_windows_folder PROPERTIES LABELS "windows-check" TIMEOUT 120)
