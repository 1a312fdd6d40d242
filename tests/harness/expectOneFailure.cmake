# cmake -DPROGRAM=<Qt Test program> -DFAILING=<case> -DPASSING=<case,case,...> -P expectOneFailure.cmake
#
# Runs a harness test program and passes only when the case FAILING is its one
# failure and every case of PASSING ran and passed: Qt Test prints one
# "FAIL!  : <class>::<case>()" line per failure and "PASS   : <class>::<case>()"
# per passing case, and exits with the number of failed cases.
execute_process(COMMAND "${PROGRAM}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")

set(problems "")
if(NOT result STREQUAL "1")
  string(APPEND problems "exit status ${result}, not 1 (one failed case)\n")
endif()
string(REGEX MATCHALL "FAIL!  : " failLines "${output}")
list(LENGTH failLines failCount)
if(NOT failCount EQUAL 1)
  string(APPEND problems "${failCount} FAIL lines, not 1\n")
endif()
if(NOT output MATCHES "FAIL!  : [A-Za-z_]+::${FAILING}\\(\\)")
  string(APPEND problems "${FAILING} did not fail\n")
endif()
string(REPLACE "," ";" passing "${PASSING}")
foreach(case IN LISTS passing)
  if(NOT output MATCHES "PASS   : [A-Za-z_]+::${case}\\(\\)")
    string(APPEND problems "${case} did not run and pass\n")
  endif()
endforeach()
if(NOT output MATCHES "Totals: [0-9]+ passed, 1 failed")
  string(APPEND problems "the totals do not show exactly one failure\n")
endif()

if(problems)
  message(FATAL_ERROR "${PROGRAM}:\n${problems}")
endif()
