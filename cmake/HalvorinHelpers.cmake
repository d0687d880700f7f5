# Build helpers shared by every folder of the project.

# Warnings for our own targets. Printf-style format mistakes are errors, because
# the logging calls are printf-style and a wrong conversion corrupts a record.
function(halvorin_set_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4)
    else()
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wno-unused-parameter -Werror=format -Werror=format-security
            -Werror=return-type)
    endif()
endfunction()

# One static library with its namespaced alias:
#   halvorin_add_library(pulib ALIAS halvorin::pulib SOURCES a.cpp b.cpp)
function(halvorin_add_library name)
    cmake_parse_arguments(ARG "" "ALIAS" "SOURCES" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    if(ARG_ALIAS)
        add_library(${ARG_ALIAS} ALIAS ${name})
    endif()
    halvorin_set_warnings(${name})
endfunction()

# One test executable; every test case becomes its own CTest test so that a
# crash in one case cannot hide the others. Options:
#   QT      the executable needs a QApplication (the shared main creates one)
#   SOURCES test sources
#   LIBS    libraries to link
#   DATA    folder passed as HALVORIN_TEST_DATA_DIR (defaults to ./data)
#   TIMEOUT seconds per test case (default 120)
#   LABELS  CTest labels (e.g. e2e; default unit)
# In a sanitizer build every case runs with the sanitizer's options, inside
# the report fixture; a thread sanitizer build registers only the cases of
# HALVORIN_THREAD_TESTS (Sanitizers.cmake).
function(halvorin_add_test name)
    cmake_parse_arguments(ARG "QT" "DATA;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_DATA)
        set(ARG_DATA ${CMAKE_CURRENT_SOURCE_DIR}/data)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    halvorin_set_warnings(${name})
    if(ARG_QT)
        target_link_libraries(${name} PRIVATE halvorin::test_main_qt)
    else()
        target_link_libraries(${name} PRIVATE halvorin::test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} halvorin::test_support GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        HALVORIN_TEST_DATA_DIR="${ARG_DATA}"
        HALVORIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set(labels unit)
    if(ARG_LABELS)
        set(labels ${ARG_LABELS})
    endif()
    set(properties TIMEOUT ${ARG_TIMEOUT} LABELS "${labels}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(HALVORIN_SANITIZE)
        if(HALVORIN_SANITIZE STREQUAL "thread" AND NOT name IN_LIST HALVORIN_THREAD_TESTS)
            return()
        endif()
        set_target_properties(${name} PROPERTIES
            CROSSCOMPILING_EMULATOR "${HALVORIN_SANITIZER_TEST_LAUNCHER}")
        list(APPEND properties FIXTURES_REQUIRED sanitizer_reports)
    endif()
    if(name IN_LIST HALVORIN_THREAD_TESTS)
        add_dependencies(halvorin_thread_tests ${name})
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${properties})
endfunction()
