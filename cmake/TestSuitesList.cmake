# Run by CTest (cmake -P): lists the suites of the GoogleTest executable EXE
# and writes OUT, a CTest file with one test per suite, named and labelled
# LABEL.Suite, run in WORKDIR on the headless display.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LUMORA_DISPLAY=headless ${EXE} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "listing the tests of ${EXE} failed: ${result}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
# A run of the whole program takes seconds, and its suites hold many runs.
set(extra "")
if(LABEL STREQUAL "e2e")
  set(extra " TIMEOUT 1200")
endif()
foreach(line IN LISTS lines)
  # A suite line is not indented: "Suite." or "Prefix/Suite.  # TypeParam = ...".
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite ${CMAKE_MATCH_1})
    set(name ${LABEL}.${suite})
    string(APPEND content
      "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${LABEL}]==]"
      " WORKING_DIRECTORY [==[${WORKDIR}]==] ENVIRONMENT LUMORA_DISPLAY=headless${extra})\n")
  endif()
endforeach()
file(WRITE ${OUT} "${content}")
