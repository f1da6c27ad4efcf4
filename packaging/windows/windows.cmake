# Windows only (included from the top-level CMakeLists.txt when WIN32): the executable's icon and
# version resource, and an installer made by CPack with the program, the Qt runtime beside it,
# a Start-menu entry and an uninstaller. docs/windows.md is the recipe around it.

# The icon file that src/generated/assets.cmake renders from assets/images/app_icon.svg (the
# tray uses the same file from the resources).
set(VELMORA_APP_ICON ${CMAKE_BINARY_DIR}/src/bundled/assets/images/app_icon.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/velmora.rc.in ${CMAKE_BINARY_DIR}/velmora.rc @ONLY)
target_sources(velmora PRIVATE ${CMAKE_BINARY_DIR}/velmora.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/velmora.rc PROPERTIES
    OBJECT_DEPENDS ${VELMORA_APP_ICON})
# A windowed program: no console window next to it.
set_target_properties(velmora PROPERTIES WIN32_EXECUTABLE ON)

# --- Installation: the program at the root of its folder, and what it needs beside it.
install(TARGETS velmora
    RUNTIME DESTINATION .
    RUNTIME_DEPENDENCY_SET velmora_runtime)

# The licence of the keycap font built into the program, which travels with it.
install(FILES ${PROJECT_SOURCE_DIR}/assets/fonts/VelmoraKeycaps-OFL.txt DESTINATION .)

# The libraries that are not Qt's (QCoro, spdlog, fmt, the compiler's runtime with MinGW), found
# where the build found them. Qt's own libraries, plugins and QML modules are windeployqt's.
get_target_property(velmora_qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT velmora_qt_core)
    get_target_property(velmora_qt_core Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(velmora_qt_bin ${velmora_qt_core} DIRECTORY)
get_filename_component(velmora_compiler_bin ${CMAKE_CXX_COMPILER} DIRECTORY)
set(velmora_dll_dirs ${velmora_qt_bin} ${velmora_compiler_bin})
foreach(prefix ${CMAKE_PREFIX_PATH})
    list(APPEND velmora_dll_dirs ${prefix}/bin)
endforeach()
if(DEFINED VCPKG_INSTALLED_DIR AND DEFINED VCPKG_TARGET_TRIPLET)
    list(APPEND velmora_dll_dirs ${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/bin)
endif()
install(RUNTIME_DEPENDENCY_SET velmora_runtime
    DESTINATION .
    DIRECTORIES ${velmora_dll_dirs}
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-" "^Qt6"
    POST_EXCLUDE_REGEXES "[/\\\\][Ww]indows[/\\\\][Ss]ystem32[/\\\\]")

# Qt's runtime: the libraries, the platform and multimedia plugins, and the QML modules that the
# program's QML files import (Qt Quick, Controls, Window...).
# (Qt's kit has it beside its libraries; vcpkg among its tools.)
find_program(VELMORA_WINDEPLOYQT windeployqt
    HINTS ${velmora_qt_bin} ${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/tools/Qt6/bin
    REQUIRED)
install(CODE "
    execute_process(
        COMMAND \"${VELMORA_WINDEPLOYQT}\" --release --no-translations
                --qmldir \"${PROJECT_SOURCE_DIR}/src\"
                --dir \"\${CMAKE_INSTALL_PREFIX}\"
                \"\${CMAKE_INSTALL_PREFIX}/velmora.exe\"
        COMMAND_ERROR_IS_FATAL ANY)
")

# MSVC's own runtime libraries (MinGW's come with the dependency set above).
set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
include(InstallRequiredSystemLibraries)

# --- The installer: NSIS by default (cpack -G NSIS); cpack -G WIX makes an MSI instead.
set(CPACK_PACKAGE_NAME "Velmora")
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Velmora, the radio station's player")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Velmora")
# One Start-menu entry: "Velmora", starting velmora.exe.
set(CPACK_PACKAGE_EXECUTABLES "velmora" "Velmora")
set(CPACK_GENERATOR NSIS)

set(CPACK_NSIS_DISPLAY_NAME "Velmora")
set(CPACK_NSIS_PACKAGE_NAME "Velmora")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_NSIS_INSTALLED_ICON_NAME "velmora.exe")
set(CPACK_NSIS_MUI_ICON ${VELMORA_APP_ICON})
set(CPACK_NSIS_MUI_UNIICON ${VELMORA_APP_ICON})
set(CPACK_NSIS_MUI_FINISHPAGE_RUN "velmora.exe")
# A new version replaces the old one instead of installing beside it.
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

# Never change this: it is what makes a newer MSI an upgrade of an installed older one.
set(CPACK_WIX_UPGRADE_GUID "ADFE71CE-B5BF-4A32-A24C-027B8DF6A20E")
set(CPACK_WIX_PRODUCT_ICON ${VELMORA_APP_ICON})
set(CPACK_WIX_PROGRAM_MENU_FOLDER "Velmora")

include(CPack)
