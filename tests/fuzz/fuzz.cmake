# libFuzzer targets for the server-data parsers and for the rules of what the server may make the
# player open (addresses, links, the crash-reporting address). Built only with -DVELMORA_FUZZ=ON and clang
# (scripts/fuzz configures such a build in build-fuzz and runs each target for a bounded time).
if(VELMORA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VELMORA_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
    endif()
    set(fuzz_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer -g)

    # The pure parsing code, instrumented for coverage; nothing of the event loop or network.
    add_library(velmora_fuzz_parsers STATIC
        ${PROJECT_SOURCE_DIR}/src/common/address_rules.cpp
        ${PROJECT_SOURCE_DIR}/src/common/errors.cpp
        ${PROJECT_SOURCE_DIR}/src/home/api.cpp
        ${PROJECT_SOURCE_DIR}/src/home/data_repository_parsing.cpp
        ${PROJECT_SOURCE_DIR}/src/home/request_address.cpp
        ${PROJECT_SOURCE_DIR}/src/home/response_body.cpp
        ${PROJECT_SOURCE_DIR}/src/platform/crash_report_dsn.cpp)
    set_target_properties(velmora_fuzz_parsers PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
    target_include_directories(velmora_fuzz_parsers PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(velmora_fuzz_parsers PUBLIC ${fuzz_flags} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(velmora_fuzz_parsers PUBLIC -fsanitize=address,undefined)
    # home_api.h (seen through data_repository.h) names QCoro and Qt Network types.
    target_link_libraries(velmora_fuzz_parsers PUBLIC
        Qt6::Core Qt6::Network QCoro6::Core nlohmann_json::nlohmann_json velmora_warnings)

    foreach(target fuzz_records fuzz_day_file fuzz_programs fuzz_address fuzz_body fuzz_dsn)
        add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp)
        set_target_properties(${target} PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${target} PRIVATE velmora_fuzz_parsers)
    endforeach()
endif()
