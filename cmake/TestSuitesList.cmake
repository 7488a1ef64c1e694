# Run by CTest (cmake -P): lists the suites of the GoogleTest executable EXE
# and writes OUT, a CTest file with one test per suite, named and labelled
# LABEL.Suite, run in WORKDIR on the headless display. Two exceptions:
# - the whole-program suites (e2e): each case runs the program for seconds,
#   so each is a test of its own, LABEL.Suite.Case, spread over the cores;
# - with SHARDS above 0, the unit and ui executables run as SHARDS tests,
#   LABEL.shard<i>, each a GoogleTest shard of every suite: one process start
#   per shard instead of per suite; but the suites of LUMORA_OWN_SUITES
#   (TestTimeLimits.cmake) run as tests of their own, LABEL.Suite, first.
# The tests that mostly wait (on the simulator or on the program's own
# timers: net, e2e, sim) take one CTest processor slot, all others two, so
# that "ctest -j <twice the cores>" overlaps the waiting without running more
# busy tests than there are cores.
# Each test runs under the watchdog WATCHDOG, with the limit that
# TestTimeLimits.cmake gives its label and suite. That limit is also the
# test's COST, so that a run without CTest's timings of earlier runs (a fresh
# clone) starts the longest tests first and ends with the short ones, rather
# than leaving a long shard to run alone at the end.
include(${CMAKE_CURRENT_LIST_DIR}/TestTimeLimits.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LUMORA_DISPLAY=headless ${EXE} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "listing the tests of ${EXE} failed: ${result}")
endif()
string(REPLACE "\n" ";" lines "${listing}")

set(per_case FALSE)
set(shards 0)
set(properties " PROCESSORS 2")
if(LABEL STREQUAL "e2e")
  set(per_case TRUE)
  set(properties " PROCESSORS 1")
elseif(LABEL STREQUAL "net")
  set(properties " PROCESSORS 1")
elseif(LABEL MATCHES "^(unit|ui)$" AND SHARDS GREATER 0)
  set(shards ${SHARDS})
endif()

set(content "")
macro(lumora_emit_test name suite arguments environment)
  lumora_test_limit(${LABEL} "${suite}" limit)
  lumora_test_timeout(${limit} timeout)
  set(cost ${limit})
  if(shards GREATER 0 AND NOT "${suite}" STREQUAL "")
    math(EXPR cost "${limit} * 100")  # a suite of its own beside the shards
  endif()
  string(APPEND content
    "add_test([==[${name}]==] [==[${WATCHDOG}]==] ${limit} [==[${EXE}]==] ${arguments})\n"
    "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${LABEL}]==]"
    " WORKING_DIRECTORY [==[${WORKDIR}]==] ENVIRONMENT [==[LUMORA_DISPLAY=headless${environment}]==]"
    "${properties} TIMEOUT ${timeout} COST ${cost})\n")
endmacro()

if(shards GREATER 0)
  set(own "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      list(FIND LUMORA_OWN_SUITES ${CMAKE_MATCH_1} at)
      if(at GREATER -1)
        list(APPEND own ${CMAKE_MATCH_1})
      endif()
    endif()
  endforeach()
  set(shard_arguments "")
  if(own)
    list(JOIN own ".*:" excluded)
    set(shard_arguments "[==[--gtest_filter=-${excluded}.*]==]")
  endif()
  foreach(suite IN LISTS own)
    lumora_emit_test(${LABEL}.${suite} ${suite} "[==[--gtest_filter=${suite}.*]==]" "")
  endforeach()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    lumora_emit_test(${LABEL}.shard${index} "" "${shard_arguments}"
      ";GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
  file(WRITE ${OUT} "${content}")
  return()
endif()

set(suite "")
foreach(line IN LISTS lines)
  # A suite line is not indented: "Suite." or "Prefix/Suite.  # TypeParam = ...";
  # its cases follow indented: "  Case" or "  Case/0  # GetParam() = ...".
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite ${CMAKE_MATCH_1})
    if(NOT per_case)
      lumora_emit_test(${LABEL}.${suite} ${suite} "[==[--gtest_filter=${suite}.*]==]" "")
    endif()
  elseif(per_case AND suite AND line MATCHES "^  ([^ #][^ ]*)( .*)?$")
    set(case ${CMAKE_MATCH_1})
    lumora_emit_test(${LABEL}.${suite}.${case} ${suite} "[==[--gtest_filter=${suite}.${case}]==]" "")
  endif()
endforeach()
file(WRITE ${OUT} "${content}")
