# The standard x64-windows triplet, and spdlog built with wide file names: the log file lies in
# the user's data folder, whose path may hold letters outside the ANSI code page (a user name in
# Cyrillic). Used through VCPKG_OVERLAY_TRIPLETS by the windows-msvc preset.
set(VCPKG_TARGET_ARCHITECTURE x64)
set(VCPKG_CRT_LINKAGE dynamic)
set(VCPKG_LIBRARY_LINKAGE dynamic)

if(PORT STREQUAL "spdlog")
    set(SPDLOG_WCHAR_FILENAMES ON)
endif()
