# How long each test may run. Every test runs under the watchdog
# (tests/watchdog/TestWatchdog.cpp): at its limit the watchdog prints the
# stack of every thread of every process of the test, then kills them all.
# CTest's own TIMEOUT, later by the time the stacks take, is only the bound
# on the watchdog itself: CTest kills without saying where a test hung.
#   lumora_test_limit(<label> <suite> <out-variable>)  the watchdog's seconds
#                                                     (suite "" for a shard)
#   lumora_test_timeout(<seconds> <out-variable>)       CTest's TIMEOUT for them
#
# The limits are about three times the longest test seen with all the tests
# of a build running at once on two cores of a busy machine (scripts/test's
# ctest -j 4, pinned with taskset; an idle CI machine is several times
# quicker): net 55 s (PatchWindowNetTest; CrashReportNetTest 125 s), e2e
# 49 s (one case), x11 42 s, sim 18 s; under the sanitizers a ui shard
# 265 s, a unit shard 94 s, a corpus replay 43 s, the differential paint
# test 77 s.
#
# LUMORA_OWN_SUITES: the suites that a build with shards runs as tests of
# their own, because one of them takes a large part of its label's time (a
# shard holding it ran twice as long as the others). They start first.
set(LUMORA_OWN_SUITES DifferentialPaintUiTest)

function(lumora_test_limit label suite out)
  if(label STREQUAL "net" AND suite STREQUAL "CrashReportNetTest")
    set(seconds 400)  # every kind of crash, each dump read back by lldb
  elseif(suite STREQUAL "DifferentialPaintUiTest")
    set(seconds 800)  # its fixed seeds painted step by step: a ui shard's bound
  elseif(label MATCHES "^(net|e2e|x11)$")
    set(seconds 180)
  elseif(label MATCHES "^(sim|lint)$")
    set(seconds 60)
  elseif(label STREQUAL "fuzz")
    set(seconds 150)
  elseif(suite STREQUAL "")  # a unit or ui shard: a part of every suite
    if(label STREQUAL "ui")
      set(seconds 800)
    else()
      set(seconds 300)
    endif()
  elseif(label STREQUAL "ui")  # one suite of windows (a build without shards)
    set(seconds 300)
  else()  # one unit suite
    set(seconds 120)
  endif()
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

function(lumora_test_timeout seconds out)
  # The watchdog's bound on gdb (60 s), the kill, and some spare.
  math(EXPR timeout "${seconds} + 90")
  set(${out} ${timeout} PARENT_SCOPE)
endfunction()
