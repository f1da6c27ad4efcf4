# The install step of a cross-built Windows program (run by `cmake --install`, set up by
# packaging/windows/windows.cmake): puts beside the installed velmora.exe what it loads and
# nothing else:
#   - Qt's plugins named in VELMORA_DEPLOY_PLUGINS (folder/name), under plugins/;
#   - the QML modules that the program's QML files import, as qmlimportscanner finds them, under
#     qml/: each one's qmldir; its plugin library, but for an optional plugin that the engine
#     never loads because the program loads the module's library itself; and its QML files only
#     where the qmldir does not prefer the copies compiled into the plugin;
#   - every library that the program, these plugins and those libraries import, found in
#     VELMORA_DEPLOY_DLL_DIRS, but for the system's own (VELMORA_DEPLOY_SYSTEM_DLLS);
#   - qt.conf, which points Qt at those folders.
# A library that is neither found nor the system's fails the install.

cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(qt "${VELMORA_DEPLOY_QT_PREFIX}")

# The system's own libraries (one lower-case name a line, # comments), as regular expressions.
file(STRINGS "${VELMORA_DEPLOY_SYSTEM_DLLS}" system_lines)
set(system_regexes "^api-ms-win-" "^ext-ms-")
foreach(line ${system_lines})
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line)
        string(REPLACE "." "\\." line "${line}")
        list(APPEND system_regexes "^${line}$")
    endif()
endforeach()

# The libraries, by lower-case name, in the folders where they are looked for (the first folder
# that has a name wins). The resolver lower-cases the imported names (Windows compares them
# without case), so on a case-sensitive file system it misses Qt6Core.dll and its like; those are
# found here by name, and their own imports read in the next round, until no new one appears.
set(known)
foreach(dir ${VELMORA_DEPLOY_DLL_DIRS})
    file(GLOB dlls LIST_DIRECTORIES false "${dir}/*.dll" "${dir}/*.DLL")
    foreach(dll ${dlls})
        get_filename_component(name "${dll}" NAME)
        string(TOLOWER "${name}" name)
        if(NOT DEFINED known_${name})
            set(known_${name} "${dll}")
        endif()
    endforeach()
endforeach()

# velmora_closure(OUT EXECUTABLES... [MODULES...]): every library that these import, at any depth,
# but for the system's own, as full paths.
function(velmora_closure out)
    cmake_parse_arguments(arg "" "" "EXECUTABLES;MODULES" ${ARGN})
    set(found_by_name)
    while(TRUE)
        file(GET_RUNTIME_DEPENDENCIES
            EXECUTABLES ${arg_EXECUTABLES}
            MODULES ${arg_MODULES}
            LIBRARIES ${found_by_name}
            DIRECTORIES ${VELMORA_DEPLOY_DLL_DIRS}
            PRE_EXCLUDE_REGEXES ${system_regexes}
            RESOLVED_DEPENDENCIES_VAR resolved
            UNRESOLVED_DEPENDENCIES_VAR unresolved
            CONFLICTING_DEPENDENCIES_PREFIX conflicting)
        foreach(name ${conflicting_FILENAMES})
            string(REPLACE ";" ", " where "${conflicting_${name}}")
            message(FATAL_ERROR "${name} is found in more than one place: ${where}")
        endforeach()
        set(missing)
        set(new)
        foreach(name ${unresolved})
            string(TOLOWER "${name}" name)
            if(NOT DEFINED known_${name})
                list(APPEND missing ${name})
            elseif(NOT known_${name} IN_LIST found_by_name)
                list(APPEND new "${known_${name}}")
            endif()
        endforeach()
        if(missing)
            string(REPLACE ";" ", " missing "${missing}")
            message(FATAL_ERROR "Libraries the program imports, found nowhere: ${missing}")
        endif()
        if(NOT new)
            break()
        endif()
        list(APPEND found_by_name ${new})
    endwhile()
    list(APPEND resolved ${found_by_name})
    list(REMOVE_DUPLICATES resolved)
    set(${out} ${resolved} PARENT_SCOPE)
endfunction()

# What the program loads without any plugin: an optional QML plugin whose Qt libraries are all
# among these is never loaded (the module's types are registered by its library).
velmora_closure(program_libraries EXECUTABLES "${prefix}/velmora.exe")
set(program_names)
foreach(dll ${program_libraries})
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" name)
    list(APPEND program_names ${name})
endforeach()

set(modules)
foreach(plugin ${VELMORA_DEPLOY_PLUGINS})
    get_filename_component(folder ${plugin} DIRECTORY)
    set(dll "${qt}/plugins/${plugin}.dll")
    if(NOT EXISTS "${dll}")
        message(FATAL_ERROR "Qt plugin missing: ${dll}")
    endif()
    file(INSTALL "${dll}" DESTINATION "${prefix}/plugins/${folder}")
    get_filename_component(name ${dll} NAME)
    list(APPEND modules "${prefix}/plugins/${folder}/${name}")
endforeach()

execute_process(
    COMMAND "${VELMORA_DEPLOY_QMLIMPORTSCANNER}" -rootPath "${VELMORA_DEPLOY_QML_ROOT}"
            -importPath "${qt}/qml"
    OUTPUT_VARIABLE imports COMMAND_ERROR_IS_FATAL ANY)
string(JSON count LENGTH "${imports}")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON type ERROR_VARIABLE no_type GET "${imports}" ${i} type)
    string(JSON path ERROR_VARIABLE no_path GET "${imports}" ${i} path)
    # Only Qt's modules: the program's own module is linked into it.
    if(no_type OR no_path OR NOT type STREQUAL "module" OR NOT path MATCHES "^${qt}/qml/")
        continue()
    endif()
    string(JSON relative GET "${imports}" ${i} relativePath)
    set(files "${path}/qmldir")
    file(STRINGS "${path}/qmldir" plugins REGEX "^(optional +)?plugin ")
    foreach(line ${plugins})
        string(REGEX REPLACE "^(optional +)?plugin +([^ ]+).*" "\\2" name "${line}")
        if(line MATCHES "^optional ")
            # Loaded only when a Qt library it imports is not loaded by the program already.
            execute_process(COMMAND "${CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND}" -p
                    "${path}/${name}.dll"
                OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
            string(REGEX MATCHALL "DLL Name: [Qq]t6[A-Za-z0-9]*\\.dll" qt_imports "${dump}")
            set(needed FALSE)
            foreach(import ${qt_imports})
                string(REPLACE "DLL Name: " "" import "${import}")
                string(TOLOWER "${import}" import)
                if(NOT import IN_LIST program_names)
                    set(needed TRUE)
                endif()
            endforeach()
            if(NOT needed)
                continue()
            endif()
        endif()
        list(APPEND files "${path}/${name}.dll")
        list(APPEND modules "${prefix}/qml/${relative}/${name}.dll")
    endforeach()
    file(STRINGS "${path}/qmldir" prefer REGEX "^prefer ")
    if(NOT prefer)
        file(GLOB sources "${path}/*.qml" "${path}/*.js" "${path}/*.mjs")
        list(APPEND files ${sources})
    endif()
    file(INSTALL ${files} DESTINATION "${prefix}/qml/${relative}")
endforeach()

velmora_closure(resolved EXECUTABLES "${prefix}/velmora.exe" MODULES ${modules})
file(INSTALL ${resolved} DESTINATION "${prefix}" FOLLOW_SYMLINK_CHAIN)
# Debian's MinGW runtime carries its debugging information (libstdc++-6.dll: 23 MB, 2 MB
# without); the program keeps its symbols, which its stack traces read.
foreach(dll ${resolved})
    get_filename_component(name "${dll}" NAME)
    execute_process(COMMAND "${VELMORA_DEPLOY_STRIP}" --strip-debug "${prefix}/${name}"
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(WRITE "${prefix}/qt.conf" "[Paths]\nPrefix = .\nPlugins = plugins\nQmlImports = qml\n")

# The folder's modes do not follow the builder's umask (file(INSTALL) makes the folders it needs
# with it, whatever CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS says): folders 755, files 644,
# programs 755, so that the staged tree is the same on every machine.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${prefix}/*")
foreach(entry "${prefix}" ${entries})
    if(IS_DIRECTORY "${entry}")
        file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
            GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    elseif(entry MATCHES "\\.exe$")
        file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
            GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
        file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
endforeach()

cmake_policy(POP)
