# Registers a gtest program with CTest as one test per test suite: each suite
# runs its tests one after another in one process. A process of the sanitizer
# build takes about half a second to start (and each test's fixture its own
# set-up on top), so one process per test would spend most of the test run
# starting processes.
#
#   orvo_gtest_suites(<target>
#       [TEST_FILTER <gtest filter>]   tests of the program to register
#       [ALONE <Suite.Test>...]        tests that get a CTest entry of their own
#                                      (named Suite.Test, as a per-test
#                                      registration would name them)
#       [COST_PER_TEST <n>]            scheduling weight of one test (heavier
#                                      suites start first)
#       [NAME_PREFIX <text>]           put before each suite's entry name (two
#                                      programs may have suites of one name)
#       [SUITES_PER_PROCESS <n>]       run up to n suites, in listing order, in
#                                      one process (one entry)
#       [PROPERTIES <name> <value>...])
#
# A suite's entry is named "Suite.*" and runs exactly the suite's tests that
# pass the filter and are not ALONE; an entry of several suites is named
# "SuiteA.*+SuiteB.*" (`ctest -R SuiteB` still finds it). The tests are listed when CTest starts,
# from the built program, so a new test needs no CMake run.
set(ORVO_GTEST_SUITES_LISTER "${CMAKE_CURRENT_LIST_DIR}/GTestSuitesAddTests.cmake")

function(orvo_gtest_suites target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_FILTER;COST_PER_TEST;NAME_PREFIX;SUITES_PER_PROCESS" "ALONE;PROPERTIES")
    if(NOT arg_COST_PER_TEST)
        set(arg_COST_PER_TEST 1)
    endif()
    if(NOT arg_SUITES_PER_PROCESS)
        set(arg_SUITES_PER_PROCESS 1)
    endif()
    get_property(count TARGET ${target} PROPERTY ORVO_GTEST_SUITES_CALLS)
    if(NOT count)
        set(count 0)
    endif()
    math(EXPR count "${count} + 1")
    set_property(TARGET ${target} PROPERTY ORVO_GTEST_SUITES_CALLS ${count})

    # Bracket arguments keep every character of the filter and the
    # properties as written.
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_${count}.cmake")
    file(GENERATE OUTPUT "${include_file}" CONTENT
"set(orvo_program [==[$<TARGET_FILE:${target}>]==])
set(orvo_target [==[${target}]==])
set(orvo_filter [==[${arg_TEST_FILTER}]==])
set(orvo_alone [==[${arg_ALONE}]==])
set(orvo_cost_per_test [==[${arg_COST_PER_TEST}]==])
set(orvo_name_prefix [==[${arg_NAME_PREFIX}]==])
set(orvo_suites_per_process [==[${arg_SUITES_PER_PROCESS}]==])
set(orvo_properties [==[${arg_PROPERTIES}]==])
set(orvo_working_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
include([==[${ORVO_GTEST_SUITES_LISTER}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
