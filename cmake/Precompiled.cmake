# Precompiled headers: the standard library, the platform layer and the
# toolkit headers that nearly every source file reaches, parsed once per
# target instead of once per file. C sources get none.
set(LUMORA_PCH_HEADERS
  <algorithm> <atomic> <chrono> <cstdint> <cstring> <filesystem> <functional>
  <map> <memory> <mutex> <optional> <set> <string> <string_view> <thread>
  <unordered_map> <vector>
  ${CMAKE_SOURCE_DIR}/src/platform/base/WinDef.h
  ${CMAKE_SOURCE_DIR}/src/platform/string/String.h
  ${CMAKE_SOURCE_DIR}/src/platform/string/Encoding.h
  ${CMAKE_SOURCE_DIR}/src/platform/window/Window.h
  ${CMAKE_SOURCE_DIR}/src/platform/gdiplus/Gdiplus.h
  ${CMAKE_SOURCE_DIR}/src/core/centres/SingletonManager.h
  ${CMAKE_SOURCE_DIR}/src/ui/toolkit/DuiSystem.h
  ${CMAKE_SOURCE_DIR}/src/ui/toolkit/ControlBase.h
  ${CMAKE_SOURCE_DIR}/src/ui/toolkit/DlgBase.h)

# The test suites add GoogleTest and GoogleMock.
set(LUMORA_TEST_PCH_HEADERS ${LUMORA_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

function(lumora_precompile target)
  set(headers "")
  foreach(header IN LISTS ARGN)
    string(REPLACE ">" "$<ANGLE-R>" header "${header}")
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
  lumora_precompiled_warnings(${target})
endfunction()

# GCC 12 loses the system-header status of the standard library inside a
# precompiled header, so its known false -Warray-bounds and -Wstringop-overflow reports on inlined
# std::string copies reach our files; the build without precompiled headers
# keeps the warning.
function(lumora_precompiled_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds -Wno-stringop-overflow>)
  endif()
endfunction()

# Unity builds: a target's sources compile in batches of eight files per
# compiler run, so that the precompiled header is loaded, and the headers
# past it parsed, once per batch instead of once per file: about half of a
# whole build's time. Names local to a file must therefore differ from those
# of the other files of its folder.
option(LUMORA_UNITY_BUILD "Compile each large target's sources in batches" ON)
function(lumora_unity target)
  if(LUMORA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()
