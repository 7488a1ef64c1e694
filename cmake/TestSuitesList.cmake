# Run by CTest (cmake -P): lists the suites of the GoogleTest executable EXE
# and writes OUT, a CTest file with one test per suite, named and labelled
# LABEL.Suite, run in WORKDIR on the headless display.
# The whole-program suites (e2e) are the exception: each of their cases runs
# the program for seconds, so each case is a test of its own, LABEL.Suite.Case,
# and CTest spreads them over the cores.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LUMORA_DISPLAY=headless ${EXE} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "listing the tests of ${EXE} failed: ${result}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(per_case FALSE)
set(extra "")
if(LABEL STREQUAL "e2e")
  set(per_case TRUE)
  set(extra " TIMEOUT 600")
endif()

macro(lumora_emit_test name filter)
  string(APPEND content
    "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${LABEL}]==]"
    " WORKING_DIRECTORY [==[${WORKDIR}]==] ENVIRONMENT LUMORA_DISPLAY=headless${extra})\n")
endmacro()

set(suite "")
foreach(line IN LISTS lines)
  # A suite line is not indented: "Suite." or "Prefix/Suite.  # TypeParam = ...";
  # its cases follow indented: "  Case" or "  Case/0  # GetParam() = ...".
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite ${CMAKE_MATCH_1})
    if(NOT per_case)
      lumora_emit_test(${LABEL}.${suite} "${suite}.*")
    endif()
  elseif(per_case AND suite AND line MATCHES "^  ([^ #][^ ]*)( .*)?$")
    lumora_emit_test(${LABEL}.${suite}.${CMAKE_MATCH_1} "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
file(WRITE ${OUT} "${content}")
