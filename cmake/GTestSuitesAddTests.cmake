# Run by CTest when it starts (cmake/GTestSuites.cmake writes the variables):
# lists the program's tests and adds one test per suite.
set(orvo_list_args --gtest_list_tests)
if(orvo_filter)
    list(APPEND orvo_list_args "--gtest_filter=${orvo_filter}")
endif()
set(orvo_listed FALSE)
if(EXISTS "${orvo_program}")
    execute_process(COMMAND "${orvo_program}" ${orvo_list_args}
        WORKING_DIRECTORY "${orvo_working_directory}"
        OUTPUT_VARIABLE orvo_listing ERROR_VARIABLE orvo_listing_errors
        RESULT_VARIABLE orvo_listing_result TIMEOUT 120)
    if(orvo_listing_result EQUAL 0)
        set(orvo_listed TRUE)
    endif()
endif()
if(NOT orvo_listed)
    # Shows up as a failing test instead of a silently shorter run.
    add_test("${orvo_target}_NOT_LISTED" "${CMAKE_COMMAND}" -E false)
    return()
endif()

# "Suite." lines start a suite, indented lines name its tests; either may end
# in a comment (parameters, type parameters).
string(REPLACE ";" "\\;" orvo_listing "${orvo_listing}")
string(REPLACE "\n" ";" orvo_lines "${orvo_listing}")
set(orvo_suites)
set(orvo_suite "")
foreach(orvo_line IN LISTS orvo_lines)
    string(REGEX REPLACE "#.*" "" orvo_line "${orvo_line}")
    if(orvo_line MATCHES "^([^ ].*)\\.[ ]*$")
        set(orvo_suite "${CMAKE_MATCH_1}")
        string(MAKE_C_IDENTIFIER "${orvo_suite}" orvo_key)
        set(orvo_tests_${orvo_key})
        list(APPEND orvo_suites "${orvo_suite}")
    elseif(orvo_line MATCHES "^  +([^ ]+)[ ]*$" AND NOT orvo_suite STREQUAL "")
        set(orvo_test "${orvo_suite}.${CMAKE_MATCH_1}")
        list(FIND orvo_alone "${orvo_test}" orvo_alone_index)
        if(orvo_alone_index GREATER -1)
            add_test("${orvo_test}" "${orvo_program}" "--gtest_filter=${orvo_test}")
            set_tests_properties("${orvo_test}" PROPERTIES WORKING_DIRECTORY "${orvo_working_directory}"
                COST "${orvo_cost_per_test}" ${orvo_properties})
        else()
            string(MAKE_C_IDENTIFIER "${orvo_suite}" orvo_key)
            list(APPEND orvo_tests_${orvo_key} "${orvo_test}")
        endif()
    endif()
endforeach()

foreach(orvo_suite IN LISTS orvo_suites)
    string(MAKE_C_IDENTIFIER "${orvo_suite}" orvo_key)
    list(LENGTH orvo_tests_${orvo_key} orvo_count)
    if(orvo_count EQUAL 0)
        continue()
    endif()
    list(JOIN orvo_tests_${orvo_key} ":" orvo_suite_filter)
    math(EXPR orvo_cost "${orvo_count} * ${orvo_cost_per_test}")
    add_test("${orvo_name_prefix}${orvo_suite}.*" "${orvo_program}" "--gtest_filter=${orvo_suite_filter}")
    set_tests_properties("${orvo_name_prefix}${orvo_suite}.*" PROPERTIES WORKING_DIRECTORY "${orvo_working_directory}"
        COST "${orvo_cost}" ${orvo_properties})
endforeach()
