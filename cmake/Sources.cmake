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

# Compiles a target's own sources eight to a compilation (a unity build):
# the framework and test headers they all read are parsed and their templates
# instantiated once per batch instead of once per source, which takes most of
# the compile time of this code off every build (framework module sources
# and others with options of their own still compile alone). Within a batch
# the sources share their file scope, so the names of a folder's anonymous
# namespaces and file-scope using-directives must not collide, and an
# overload one source's header declares must not become the better match
# for a call in another source (the editor rigs' clickButtonDirectly). Off with
# -DSV1_UNITY_BUILD=OFF, to check that each source compiles on its own.
option(SV1_UNITY_BUILD "Compile the large targets' sources in batches" ON)
function(sv1_unity target)
  if(SV1_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A source's own anonymous types, once it is included in a batch, count
    # as a header's: the warning for a header's would flag every test
    # fixture.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
