# The JUCE code our plug-in is built with where it differs from JUCE 7.0.5's:
# the VST3 wrapper, patched by cmake/patches/juce-7.0.5-vst3-wrapper.patch,
# the timers and the message manager's lock, patched by
# cmake/patches/juce-7.0.5-events.patch, and the Linux repaints, window
# focus and what can be seen of a window inside a host's, patched by
# cmake/patches/juce-7.0.5-repaint.patch (each patch's header says what it
# mends; the XML reading, patched by cmake/patches/juce-7.0.5-xml.patch, comes
# with the modules every program shares, cmake/Juce.cmake). At configure time
# the module is copied
# into the build folder and the patch applied to the copy; only our plug-in's
# targets compile it. The system's JUCE files are never changed.
#
#   sv1_use_patched_vst3_wrapper(<plug-in target>)
#   sv1_use_patched_events(<plug-in target>)
#   sv1_use_patched_repaint(<plug-in target>)
# Call them from the folder that created the plug-in target, after
# juce_add_plugin.

# Copies JUCE's module into root/module and applies patch_file to the copy.
function(sv1_patch_juce_module module patch_file root)
  set(stage "${root}-stage")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")

  find_program(SV1_PATCH_PROGRAM patch REQUIRED)
  file(REMOVE_RECURSE "${stage}")
  file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${stage}")
  execute_process(
    COMMAND "${SV1_PATCH_PROGRAM}" -p1 --forward --batch --silent -d "${stage}" -i "${patch_file}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${patch_file} does not apply to ${JUCE_MODULES_DIR}/${module} "
                        "(JUCE 7.0.5 expected):\n${out}${err}")
  endif()
  # Files that did not change keep their times, so a new configure does not
  # rebuild the module.
  file(GLOB_RECURSE files RELATIVE "${stage}" "${stage}/${module}/*")
  foreach(f IN LISTS files)
    get_filename_component(folder "${root}/${f}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${stage}/${f}" "${root}/${f}" ONLY_IF_DIFFERENT)
  endforeach()
  file(REMOVE_RECURSE "${stage}")
endfunction()

function(sv1_use_patched_vst3_wrapper plugin_target)
  set(module "juce_audio_plugin_client")
  set(root "${CMAKE_BINARY_DIR}/juce-patched")
  sv1_patch_juce_module(${module} "${PROJECT_SOURCE_DIR}/cmake/patches/juce-7.0.5-vst3-wrapper.patch" "${root}")

  # The same usage requirements as JUCE's own wrapper target, with the
  # patched copy as its source.
  set(source "${root}/${module}/juce_audio_plugin_client_VST3.cpp")
  add_library(sv1_juce_vst3_client INTERFACE)
  target_sources(sv1_juce_vst3_client INTERFACE "${source}")
  foreach(property IN ITEMS INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_FEATURES INTERFACE_COMPILE_OPTIONS
                            INTERFACE_INCLUDE_DIRECTORIES INTERFACE_LINK_LIBRARIES INTERFACE_LINK_OPTIONS)
    get_target_property(value juce_audio_plugin_client_VST3 ${property})
    if(value)
      set_property(TARGET sv1_juce_vst3_client PROPERTY ${property} "${value}")
    endif()
  endforeach()
  # The wrapper also includes the module's header by its module path: that
  # must find the copy too, not the system's module.
  target_include_directories(sv1_juce_vst3_client BEFORE INTERFACE "${root}")
  set_source_files_properties("${source}" PROPERTIES COMPILE_OPTIONS "-w")

  get_target_property(libraries ${plugin_target}_VST3 LINK_LIBRARIES)
  if(NOT "juce::juce_audio_plugin_client_VST3" IN_LIST libraries)
    message(FATAL_ERROR "${plugin_target}_VST3 does not link JUCE's VST3 wrapper as expected")
  endif()
  list(TRANSFORM libraries REPLACE "^juce::juce_audio_plugin_client_VST3$" "sv1_juce_vst3_client")
  set_property(TARGET ${plugin_target}_VST3 PROPERTY LINK_LIBRARIES "${libraries}")
endfunction()

# The plug-in's shared code compiles the patched copy of a module in place of
# the system's (which it would get through JUCE's module targets); the tests,
# benchmarks and tools that link that code get the same module.
function(sv1_compile_patched_module plugin_target module patch_name)
  set(root "${CMAKE_BINARY_DIR}/juce-patched-${module}")
  sv1_patch_juce_module(${module} "${PROJECT_SOURCE_DIR}/cmake/patches/${patch_name}" "${root}")
  # Source properties hold per folder: the system's module source stays
  # compiled for targets elsewhere (the test host, the art generator).
  get_source_file_property(options "${JUCE_MODULES_DIR}/${module}/${module}.cpp" COMPILE_OPTIONS)
  set_source_files_properties("${JUCE_MODULES_DIR}/${module}/${module}.cpp" PROPERTIES HEADER_FILE_ONLY ON)
  set(source "${root}/${module}/${module}.cpp")
  target_sources(${plugin_target} PRIVATE "${source}")
  set_source_files_properties("${source}" PROPERTIES COMPILE_OPTIONS "${options}" SKIP_PRECOMPILE_HEADERS ON)
endfunction()

function(sv1_use_patched_events plugin_target)
  sv1_compile_patched_module(${plugin_target} juce_events juce-7.0.5-events.patch)
endfunction()

function(sv1_use_patched_repaint plugin_target)
  sv1_compile_patched_module(${plugin_target} juce_gui_basics juce-7.0.5-repaint.patch)
endfunction()
