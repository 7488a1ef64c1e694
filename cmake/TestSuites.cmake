# Registers a GoogleTest executable with CTest as one test per test suite:
# each suite runs in one process (--gtest_filter=Suite.*), which saves a
# process start per test case; a failure still names the case in the output.
# TestSuitesList.cmake says where it registers otherwise (whole-program cases
# one by one, or shards). The suites are listed by the executable itself when
# CTest runs, and listed again whenever the executable (or the scripts that
# write the list) is newer than the list, so new suites need no new configure
# run. Each test runs under the watchdog lumora_test_watchdog, with the
# limits of TestTimeLimits.cmake.
#   lumora_add_test_suites(target label)
set(LUMORA_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestSuitesList.cmake)
set(LUMORA_TEST_LIMITS ${CMAKE_CURRENT_LIST_DIR}/TestTimeLimits.cmake)
include(${LUMORA_TEST_LIMITS})

function(lumora_add_test_suites target label)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests_${LUMORA_TEST_SHARDS}.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(exe [==[$<TARGET_FILE:${target}>]==])
set(list_file [==[${list_file}]==])
if(NOT EXISTS \"\${list_file}\" OR \"\${exe}\" IS_NEWER_THAN \"\${list_file}\"
   OR [==[${LUMORA_TEST_SUITES_SCRIPT}]==] IS_NEWER_THAN \"\${list_file}\"
   OR [==[${LUMORA_TEST_LIMITS}]==] IS_NEWER_THAN \"\${list_file}\")
  execute_process(COMMAND [==[${CMAKE_COMMAND}]==] \"-DEXE=\${exe}\" \"-DOUT=\${list_file}\"
    \"-DLABEL=${label}\" \"-DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}\" \"-DSHARDS=${LUMORA_TEST_SHARDS}\"
    [==[-DWATCHDOG=$<TARGET_FILE:lumora_test_watchdog>]==]
    -P [==[${LUMORA_TEST_SUITES_SCRIPT}]==]
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    add_test([==[${label}.NOT_LISTED]==] \${exe} --gtest_list_tests)
    set_tests_properties([==[${label}.NOT_LISTED]==] PROPERTIES LABELS [==[${label}]==])
  endif()
endif()
if(EXISTS \"\${list_file}\")
  include(\"\${list_file}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
