# Windows only (included from the top-level CMakeLists.txt when WIN32): the executable's icon and
# version resource, a self-contained folder from `cmake --install` (the program, its libraries and
# the part of Qt it loads), and an installer made by CPack's NSIS generator. docs/windows.md is the
# recipe around it.

# The icon file that src/generated/generated.cmake renders from assets/images/app_icon.svg (the
# tray uses the same file from the resources).
set(VELMORA_APP_ICON ${CMAKE_BINARY_DIR}/src/bundled/assets/images/app_icon.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/velmora.rc.in ${CMAKE_BINARY_DIR}/velmora.rc @ONLY)
target_sources(velmora PRIVATE ${CMAKE_BINARY_DIR}/velmora.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/velmora.rc PROPERTIES
    OBJECT_DEPENDS ${VELMORA_APP_ICON})
# A windowed program: no console window next to it.
set_target_properties(velmora PROPERTIES WIN32_EXECUTABLE ON)

# --- Installation: the program at the root of its folder, and what it needs beside it.
# Folders that the install step makes get these permissions whatever the builder's umask is, so
# that the staged tree (and what CPack packs from it) is the same on every machine.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The licence of the keycap font built into the program, which travels with it.
install(FILES ${PROJECT_SOURCE_DIR}/assets/fonts/VelmoraKeycaps-OFL.txt DESTINATION .)

# Where the libraries that the program and Qt's plugins import are found: Qt's own beside its
# Qt6Core, the compiler's runtime, and the prefixes of the other libraries.
get_target_property(velmora_qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT velmora_qt_core)
    get_target_property(velmora_qt_core Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(velmora_qt_bin ${velmora_qt_core} DIRECTORY)
get_filename_component(velmora_qt_prefix ${velmora_qt_bin} DIRECTORY)
get_filename_component(velmora_compiler_bin ${CMAKE_CXX_COMPILER} DIRECTORY)
set(velmora_dll_dirs ${velmora_qt_bin} ${velmora_compiler_bin})
foreach(prefix ${CMAKE_PREFIX_PATH})
    list(APPEND velmora_dll_dirs ${prefix}/bin)
endforeach()
if(DEFINED VCPKG_INSTALLED_DIR AND DEFINED VCPKG_TARGET_TRIPLET)
    list(APPEND velmora_dll_dirs ${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/bin)
endif()

if(CMAKE_CROSSCOMPILING)
    # Cross-built on Debian with MinGW-w64 against the SDK in /opt/velmora-win: there is no
    # windeployqt, so the folder is put together here (packaging/windows/deploy.cmake). The
    # imports of the executables are read with the cross binutils' objdump.
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND x86_64-w64-mingw32-objdump)
    # The compiler's runtime (libstdc++-6, libgcc_s_seh-1, libwinpthread-1): Debian keeps the
    # first two beside the compiler's libraries, the third in the MinGW-w64 sysroot.
    foreach(runtime libstdc++-6.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
            OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        get_filename_component(dir ${dll} DIRECTORY)
        get_filename_component(dir ${dir} REALPATH)
        list(APPEND velmora_dll_dirs ${dir})
    endforeach()
    list(REMOVE_DUPLICATES velmora_dll_dirs)

    install(TARGETS velmora RUNTIME DESTINATION .)
    # Qt's plugins that the program loads, by folder: the windows platform; the image formats of
    # its pictures (the JPEG background, the SVG vector pictures, the ICO tray icon); the style
    # of its Qt Widgets (the tray menu); Schannel, the TLS of an https station; the Windows Media
    # Foundation backend of the player. Its QML style, Basic, is a QML module (below).
    set(velmora_qt_plugins
        platforms/qwindows
        imageformats/qjpeg imageformats/qsvg imageformats/qico
        styles/qwindowsvistastyle
        tls/qschannelbackend
        multimedia/windowsmediaplugin)
    find_program(VELMORA_QMLIMPORTSCANNER qmlimportscanner
        HINTS ${QT_HOST_PATH}/lib/qt6/libexec ${QT_HOST_PATH}/libexec /usr/lib/qt6/libexec
        NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    install(CODE "
        set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM ${CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM})
        set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL ${CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL})
        set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND ${CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND})
        set(VELMORA_DEPLOY_QT_PREFIX \"${velmora_qt_prefix}\")
        set(VELMORA_DEPLOY_DLL_DIRS \"${velmora_dll_dirs}\")
        set(VELMORA_DEPLOY_PLUGINS \"${velmora_qt_plugins}\")
        set(VELMORA_DEPLOY_QMLIMPORTSCANNER \"${VELMORA_QMLIMPORTSCANNER}\")
        set(VELMORA_DEPLOY_QML_ROOT \"${PROJECT_SOURCE_DIR}/src\")
        set(VELMORA_DEPLOY_STRIP \"${CMAKE_STRIP}\")
        set(VELMORA_DEPLOY_SYSTEM_DLLS \"${CMAKE_CURRENT_LIST_DIR}/system-dlls.txt\")
    ")
    install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/deploy.cmake)
else()
    # Built on Windows (MSVC and vcpkg, or Qt's MinGW kit): windeployqt deploys Qt.
    install(TARGETS velmora
        RUNTIME_DEPENDENCY_SET velmora_runtime
        RUNTIME DESTINATION .)
    # The libraries that are not Qt's (QCoro, spdlog, fmt, the compiler's runtime with MinGW),
    # found where the build found them.
    install(RUNTIME_DEPENDENCY_SET velmora_runtime
        DESTINATION .
        DIRECTORIES ${velmora_dll_dirs}
        PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-" "^qt6"
        POST_EXCLUDE_REGEXES "[/\\\\][Ww]indows[/\\\\][Ss]ystem32[/\\\\]")

    # Qt's runtime: the libraries, the platform and multimedia plugins, and the QML modules that
    # the program's QML files import (Qt Quick, Controls, Window...).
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
endif()

# --- The installer: NSIS by default (cpack -G NSIS); cpack -G WIX makes an MSI instead.
# Velmora-VERSION-win64-setup.exe installs the folder for all users under Program Files (64-bit),
# with a Start-menu entry "Велмора", an entry in Apps and features (name, version, publisher,
# icon, uninstaller), and replaces an installed older version. /S installs silently, /D=FOLDER
# chooses the folder (NSIS's own switches; the uninstaller takes /S too).
set(CPACK_PACKAGE_NAME "Velmora")
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Velmora, the radio station's player")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Velmora")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Velmora")
set(CPACK_PACKAGE_FILE_NAME "Velmora-${PROJECT_VERSION}-win64-setup")
# One Start-menu entry, starting velmora.exe.
set(CPACK_PACKAGE_EXECUTABLES "velmora" "Велмора")
set(CPACK_GENERATOR NSIS)

# The installer is a 64-bit Unicode program (it runs where only 64-bit programs run, and sees the
# 64-bit registry and Program Files); its script is UTF-8.
set(CPACK_NSIS_DEFINES "Unicode true\nTarget amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME "Велмора")
set(CPACK_NSIS_PACKAGE_NAME "Велмора")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_NSIS_INSTALLED_ICON_NAME "velmora.exe")
set(CPACK_NSIS_MUI_ICON ${VELMORA_APP_ICON})
set(CPACK_NSIS_MUI_UNIICON ${VELMORA_APP_ICON})
set(CPACK_NSIS_MUI_FINISHPAGE_RUN "velmora.exe")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# A new version replaces the old one instead of installing beside it (silently under /S).
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

# Never change this: it is what makes a newer MSI an upgrade of an installed older one.
set(CPACK_WIX_UPGRADE_GUID "ADFE71CE-B5BF-4A32-A24C-027B8DF6A20E")
set(CPACK_WIX_PRODUCT_ICON ${VELMORA_APP_ICON})
set(CPACK_WIX_PROGRAM_MENU_FOLDER "Velmora")

include(CPack)
