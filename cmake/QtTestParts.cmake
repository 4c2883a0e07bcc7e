# Writes the CTest entries of one Qt Test program that runs in parts (see pagelark_add_qtest
# in desktop/CMakeLists.txt), after each build of the program: its test functions are read
# from the program itself (`-functions`), each part becomes an entry that runs its functions,
# and every function that no part names runs in one more entry under the program's own name.
# A part that names a function the program does not have fails the build.
#
# Run with cmake -P, given:
#   TEST_EXECUTABLE  the built program
#   PARTS_FILE       a CMake file, written when the project is configured, that sets
#                    TEST_NAME, TEST_ENVIRONMENT (a list), TEST_PARTS (the part names) and
#                    for each part P: TEST_PART_P_FUNCTIONS, TEST_PART_P_LABELS, and
#                    TEST_PART_P_SERIAL (TRUE for a part that must run alone)
#   OUTPUT           the CTest file to write
cmake_minimum_required(VERSION 3.25)
include(${PARTS_FILE})

# The program lists its test functions, one "Name()" a line; it needs a platform to start.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${TEST_ENVIRONMENT} ${TEST_EXECUTABLE} -functions
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} -functions failed (${status}):\n${errors}")
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" found "${listing}")
set(functions)
foreach(entry ${found})
    string(REPLACE "()" "" name ${entry})
    list(APPEND functions ${name})
endforeach()

# CTest's own quoting for a list argument.
function(quoted out)
    set(text)
    foreach(item ${ARGN})
        string(REPLACE "\\" "\\\\" item "${item}")
        string(REPLACE "\"" "\\\"" item "${item}")
        string(APPEND text " \"${item}\"")
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(script)
set(rest ${functions})
foreach(part ${TEST_PARTS})
    foreach(name ${TEST_PART_${part}_FUNCTIONS})
        if(NOT name IN_LIST functions)
            message(FATAL_ERROR "${TEST_NAME}: part '${part}' names ${name}, which the program "
                                "does not have; its functions: ${functions}")
        endif()
    endforeach()
    list(REMOVE_ITEM rest ${TEST_PART_${part}_FUNCTIONS})
    quoted(arguments ${TEST_PART_${part}_FUNCTIONS})
    set(entry ${TEST_NAME}_${part})
    string(APPEND script "add_test(${entry} \"${TEST_EXECUTABLE}\"${arguments})\n"
                         "set_tests_properties(${entry} PROPERTIES ENVIRONMENT \"${TEST_ENVIRONMENT}\"")
    if(TEST_PART_${part}_LABELS)
        string(APPEND script " LABELS \"${TEST_PART_${part}_LABELS}\"")
    endif()
    if(TEST_PART_${part}_SERIAL)
        string(APPEND script " RUN_SERIAL TRUE")
    endif()
    string(APPEND script ")\n")
endforeach()
if(rest)
    quoted(arguments ${rest})
    string(APPEND script "add_test(${TEST_NAME} \"${TEST_EXECUTABLE}\"${arguments})\n"
                         "set_tests_properties(${TEST_NAME} PROPERTIES ENVIRONMENT \"${TEST_ENVIRONMENT}\")\n")
endif()
file(WRITE ${OUTPUT} "${script}")
