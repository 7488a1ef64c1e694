# The toolkit's resource packages: each folder under res/ui is zipped into
# SYS/SET/<name>.ui of the program folder (Patch.ui, QX.ui), again whenever a
# file of it changes, is added or is removed.

function(lumora_resource_package name)
  set(source ${CMAKE_SOURCE_DIR}/res/ui/${name})
  set(package ${LUMORA_PROGRAM_DIR}/SYS/SET/${name}.ui)
  file(GLOB_RECURSE members LIST_DIRECTORIES false CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*)
  list(SORT members)
  set(inputs "")
  foreach(member IN LISTS members)
    list(APPEND inputs ${source}/${member})
  endforeach()
  add_custom_command(
    OUTPUT ${package}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMORA_PROGRAM_DIR}/SYS/SET
    COMMAND ${CMAKE_COMMAND} -E rm -f ${package}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${package} --format=zip --mtime=2000-01-01 -- ${members}
    WORKING_DIRECTORY ${source}
    DEPENDS ${inputs}
    COMMENT "Packing the resource package ${name}.ui"
    VERBATIM)
  add_custom_target(resource_package_${name} ALL DEPENDS ${package})
endfunction()

lumora_resource_package(Patch)
lumora_resource_package(QX)
