# Copies res/program (ini defaults, layouts, images) into the built program
# folder, keeping files the shell itself wrote there (user state) untouched
# unless the source is newer.
if(EXISTS "${SRC}")
  file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*")
  foreach(f IN LISTS files)
    set(from "${SRC}/${f}")
    set(to "${DST}/${f}")
    if(NOT EXISTS "${to}" OR "${from}" IS_NEWER_THAN "${to}")
      get_filename_component(dir "${to}" DIRECTORY)
      file(MAKE_DIRECTORY "${dir}")
      file(COPY_FILE "${from}" "${to}")
    endif()
  endforeach()
endif()
