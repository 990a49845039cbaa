# The process guard that every test is linked with (TestProcessGuard.cpp), tested as it is
# used: a test program linked with it starts a helper in a session of its own and is killed.
add_executable(test_process_guard_probe tests/TestProcessGuardProbe.cpp)
target_link_libraries(test_process_guard_probe PRIVATE quorvane_test_process_guard)

quorvane_add_qtest(tst_TestProcessGuard
    SOURCES tests/tst_TestProcessGuard.cpp)
target_compile_definitions(tst_TestProcessGuard PRIVATE
    QUORVANE_GUARD_PROBE_PATH="$<TARGET_FILE:test_process_guard_probe>")
add_dependencies(tst_TestProcessGuard test_process_guard_probe)
