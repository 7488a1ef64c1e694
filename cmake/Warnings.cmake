# Warnings on our own code only; third-party headers come in as system
# includes. The test script and CI make them errors; a build that does not
# ask (a packager's, say) reports them and goes on, since another compiler
# or build type may warn where ours does not.
option(LUMORA_WARNINGS_AS_ERRORS "Treat warnings on the project's own code as errors" OFF)

function(lumora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(LUMORA_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 reports overlapping copies inside std::string's inlined
  # operations at -O3 that cannot happen (a known false report of that
  # release): Release builds would stop on the standard library's code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
  endif()
endfunction()
