# Every header of src/ compiles on its own: one generated source per header
# that includes only it, compiled without the precompiled header and outside
# the unity batches (both would lend a header what it forgot to include).
# Nothing is linked and no code is generated worth keeping (-O0 -g0), so the
# cost is the parse of each header and what it includes.
option(LUMORA_HEADER_CHECK "Compile each header of src/ on its own" ON)

function(lumora_header_check)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/*.h)
  set(sources "")
  foreach(header IN LISTS headers)
    set(source ${CMAKE_BINARY_DIR}/header_check/${header}.cpp)
    # Written only when its text changes, so a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n" @ONLY)
    list(APPEND sources ${source})
  endforeach()
  add_library(lumora_header_check OBJECT ${sources})
  target_include_directories(lumora_header_check PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(lumora_header_check PRIVATE LUMORA_VERSION_TEXT="${PROJECT_VERSION}")
  # The include folders and definitions of the dependencies (an object
  # library links nothing).
  target_link_libraries(lumora_header_check PRIVATE lumora_deps)
  lumora_warnings(lumora_header_check)
  target_compile_options(lumora_header_check PRIVATE -O0 -g0)
  set_target_properties(lumora_header_check PROPERTIES UNITY_BUILD OFF)
endfunction()
