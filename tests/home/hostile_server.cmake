# HomeApi against hostile servers: endless bodies, bombs, deep documents, redirects over HTTPS.
velmora_add_test(test_hostile_server
    SOURCES home/test_hostile_server.cpp serverdata/task_runner.h
        support/endless_http_server.cpp support/endless_http_server.h
        support/tls_proxy.cpp support/tls_proxy.h
    LABELS integration)
target_compile_definitions(test_hostile_server PRIVATE
    VELMORA_TEST_TLS_DIR="${CMAKE_CURRENT_LIST_DIR}/../support/tls")
