# Sanitizer builds: HALVORIN_SANITIZE=address,undefined (or a part of it), or
# thread.
#
# Everything the build compiles is instrumented: the product libraries, the
# stand-ins, the tests and the programs that the tests run (nsis-host loads the
# instrumented plug-in, so it must carry the runtime too). The build tools that
# run during the build are not: instrumented, they would report on the
# uninstrumented libraries beneath them (a race inside Qt stops the image tool
# under the thread sanitizer) and stop the build. A sanitizer build therefore
# runs the build tools of a plain build of the same sources, named by
# HALVORIN_TOOLS_BUILD_DIR (see halvorin_import_build_tool).
#
# Every test runs with the sanitizer's options (halt at the first report) and
# the suppression files of cmake/sanitizers/, which list what belongs to the
# uninstrumented system libraries. The address, leak and thread sanitizers
# write their reports to files in <build>/sanitizer-reports/, from the test
# and from every program it starts; the CTest fixture around the tests
# empties that folder first and fails the run, printing the reports, when
# anything is in it at the end. The undefined-behaviour sanitizer writes to
# the standard error whatever log_path says (beside the address sanitizer);
# it never recovers, so its report ends the process with exit code 1.

set(HALVORIN_TOOLS_BUILD_DIR "" CACHE PATH
    "A plain build of these sources whose build tools a sanitizer build runs")

# The test executables whose threads the thread sanitizer checks: the pools,
# the downloader, the log producer and the analytics track manager. A thread
# sanitizer build registers no other tests, and needs to build only the target
# halvorin_thread_tests.
set(HALVORIN_THREAD_TESTS pulib_test dovcore_test downloader_test logproducer_test tracklib_test)
add_custom_target(halvorin_thread_tests)

set(HALVORIN_SANITIZER_TEST_LAUNCHER "")
if(HALVORIN_SANITIZE)
    if(NOT HALVORIN_SANITIZE MATCHES "^(address|undefined|address,undefined|undefined,address|thread)$")
        message(FATAL_ERROR "HALVORIN_SANITIZE is address,undefined (or one of them) or thread, "
                            "not \"${HALVORIN_SANITIZE}\"")
    endif()
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        message(FATAL_ERROR "HALVORIN_SANITIZE needs GCC or Clang")
    endif()
    if(NOT EXISTS "${HALVORIN_TOOLS_BUILD_DIR}/CMakeCache.txt")
        message(FATAL_ERROR "A sanitizer build runs the build tools of a plain build: set "
                            "HALVORIN_TOOLS_BUILD_DIR to one (scripts/dev sanitize does)")
    endif()

    # -O1 keeps the instrumented tests quick without losing line numbers.
    # GCC 12 warns about std::function inside std::regex only under the
    # instrumentation (-Wmaybe-uninitialized).
    add_compile_options(-fsanitize=${HALVORIN_SANITIZE} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -O1)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
    add_link_options(-fsanitize=${HALVORIN_SANITIZE})

    set(suppressions ${CMAKE_CURRENT_LIST_DIR}/sanitizers)
    set(HALVORIN_SANITIZER_REPORTS ${PROJECT_BINARY_DIR}/sanitizer-reports)
    set(log log_path=${HALVORIN_SANITIZER_REPORTS}/report)
    if(HALVORIN_SANITIZE STREQUAL "thread")
        set(environment
            "TSAN_OPTIONS=${log}:halt_on_error=1:second_deadlock_stack=1:suppressions=${suppressions}/tsan.supp")
    else()
        set(environment
            "ASAN_OPTIONS=${log}:halt_on_error=1:detect_leaks=1"
            "LSAN_OPTIONS=${log}:print_suppressions=0:suppressions=${suppressions}/lsan.supp"
            "UBSAN_OPTIONS=${log}:halt_on_error=1:print_stacktrace=1:suppressions=${suppressions}/ubsan.supp")
    endif()
    # CMake 3.25 has no test launcher property; the emulator wraps both the
    # test list query of gtest_discover_tests and every test run, and the
    # programs a test starts inherit the environment.
    set(HALVORIN_SANITIZER_TEST_LAUNCHER ${CMAKE_COMMAND} -E env ${environment})
endif()

# Sets up a build tool that the build runs (`name`, built by tools/<folder>):
# its own target in a plain build, the plain build's program in a sanitizer
# build.
function(halvorin_add_build_tool name folder)
    if(NOT HALVORIN_SANITIZE)
        add_subdirectory(${folder})
        return()
    endif()
    set(program ${HALVORIN_TOOLS_BUILD_DIR}/tools/${folder}/${name})
    if(NOT EXISTS ${program})
        message(FATAL_ERROR "${program} is missing: build ${HALVORIN_TOOLS_BUILD_DIR} first")
    endif()
    add_executable(${name} IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${program})
endfunction()

# Runs the tests of a sanitizer build inside the report fixture.
function(halvorin_add_sanitizer_report_tests)
    if(NOT HALVORIN_SANITIZE)
        return()
    endif()
    add_test(NAME SanitizerReportsCleared COMMAND ${CMAKE_COMMAND}
        -D REPORTS=${HALVORIN_SANITIZER_REPORTS} -D CLEAR=ON
        -P ${PROJECT_SOURCE_DIR}/cmake/SanitizerReports.cmake)
    add_test(NAME SanitizerReports COMMAND ${CMAKE_COMMAND}
        -D REPORTS=${HALVORIN_SANITIZER_REPORTS}
        -P ${PROJECT_SOURCE_DIR}/cmake/SanitizerReports.cmake)
    set_tests_properties(SanitizerReportsCleared PROPERTIES
        FIXTURES_SETUP sanitizer_reports LABELS sanitizer)
    set_tests_properties(SanitizerReports PROPERTIES
        FIXTURES_CLEANUP sanitizer_reports LABELS sanitizer)
endfunction()
