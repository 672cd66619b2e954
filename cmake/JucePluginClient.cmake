# The VST3 wrapper our plug-in is built with: JUCE 7.0.5's, patched by
# cmake/patches/juce-7.0.5-vst3-wrapper.patch (the patch's header says what
# it mends). At configure time the juce_audio_plugin_client module is copied
# into the build folder and the patch applied to the copy; only our plug-in's
# VST3 target compiles it. The system's JUCE files are never changed.
#
#   sv1_use_patched_vst3_wrapper(<plug-in target>)
# Call it from the folder that created the plug-in target, after
# juce_add_plugin.
function(sv1_use_patched_vst3_wrapper plugin_target)
  set(patch_file "${PROJECT_SOURCE_DIR}/cmake/patches/juce-7.0.5-vst3-wrapper.patch")
  set(module "juce_audio_plugin_client")
  set(stage "${CMAKE_BINARY_DIR}/juce-patched-stage")
  set(root "${CMAKE_BINARY_DIR}/juce-patched")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")

  find_program(SV1_PATCH_PROGRAM patch REQUIRED)
  file(REMOVE_RECURSE "${stage}")
  file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${stage}")
  execute_process(
    COMMAND "${SV1_PATCH_PROGRAM}" -p1 --forward --batch --silent -d "${stage}" -i "${patch_file}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "The VST3 wrapper patch does not apply to ${JUCE_MODULES_DIR}/${module} "
                        "(JUCE 7.0.5 expected):\n${out}${err}")
  endif()
  # Files that did not change keep their times, so a new configure does not
  # rebuild the wrapper.
  file(GLOB_RECURSE files RELATIVE "${stage}" "${stage}/${module}/*")
  foreach(f IN LISTS files)
    get_filename_component(folder "${root}/${f}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${stage}/${f}" "${root}/${f}" ONLY_IF_DIFFERENT)
  endforeach()
  file(REMOVE_RECURSE "${stage}")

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
