# How long each test may run. Every test runs under the watchdog
# (tests/watchdog/TestWatchdog.cpp): at its limit the watchdog prints the
# stack of every thread of every process of the test, then kills them all.
# CTest's own TIMEOUT, later by the time the stacks take, is only the bound
# on the watchdog itself: CTest kills without saying where a test hung.
# The limits are three to five times the longest run seen with every test of
# the build running at once on two cores.
#   lumora_test_limit(<label> <suite> <out-variable>)  the watchdog's seconds
#   lumora_test_timeout(<seconds> <out-variable>)       CTest's TIMEOUT for them

function(lumora_test_limit label suite out)
  if(label STREQUAL "e2e")
    set(seconds 180)
  elseif(label STREQUAL "x11")
    set(seconds 120)
  elseif(label STREQUAL "net")
    set(seconds 120)
  elseif(label STREQUAL "sim")
    set(seconds 120)
  elseif(label STREQUAL "fuzz")
    set(seconds 180)
  else()  # unit, ui
    set(seconds 120)
  endif()
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

function(lumora_test_timeout seconds out)
  # The watchdog's bound on gdb (60 s), the kill and some spare.
  math(EXPR timeout "${seconds} + 90")
  set(${out} ${timeout} PARENT_SCOPE)
endfunction()
