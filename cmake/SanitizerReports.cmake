# The report check around the tests of a sanitizer build (Sanitizers.cmake):
#
#   cmake -D REPORTS=<folder> -D CLEAR=ON -P SanitizerReports.cmake
#       empties the folder before the tests
#   cmake -D REPORTS=<folder> -P SanitizerReports.cmake
#       prints every report in the folder and fails when there is one
if(CLEAR)
    file(REMOVE_RECURSE ${REPORTS})
    file(MAKE_DIRECTORY ${REPORTS})
    return()
endif()

file(GLOB reports ${REPORTS}/*)
if(NOT reports)
    return()
endif()
foreach(report IN LISTS reports)
    file(READ ${report} text)
    message("==== ${report}\n${text}")
endforeach()
list(LENGTH reports count)
message(FATAL_ERROR "${count} sanitizer report(s) in ${REPORTS}")
