# Parsing speed of the server documents (Google Benchmark). Not a test: run
# bin/bench_parsers by hand or from a benchmark script.
find_package(benchmark QUIET)
if(benchmark_FOUND)
    add_executable(bench_parsers parsers/bench_parsers.cpp)
    target_link_libraries(bench_parsers PRIVATE
        velmora_core velmora_coreplugin benchmark::benchmark velmora_warnings)
else()
    message(STATUS "Google Benchmark not found: bench_parsers is not built")
endif()
