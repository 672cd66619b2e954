# Source lists are globbed per folder so that adding a file needs no edit here.
function(sv1_glob out)
  file(GLOB _files CONFIGURE_DEPENDS ${ARGN})
  list(SORT _files)
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# Compiles committed resource files into a target: `script` (one of
# cmake/Embed*.cmake) turns the files of `srcdir` into the C++ source `out`,
# rerun when any of the listed files or the script changes.
function(sv1_embed target script srcdir out comment)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DSRC_DIR=${srcdir} -DOUT=${out} -P ${script}
    DEPENDS ${ARGN} ${script}
    COMMENT "${comment}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
