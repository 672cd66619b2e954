# JUCE from the system packages (Debian's juce-modules-source 7.0.5). Its
# config file is fatal when found twice in one build, hence the guard.
if(NOT TARGET juce::juce_core)
  find_package(JUCE 7.0.5 CONFIG REQUIRED)
endif()

# The framework modules that our JUCE programs need and that none of them
# configures apart: compiled once, into the object library
# sv1_juce_common, whose objects the plug-in's shared code, the test host and
# the art generator each link (separate copies in separate binaries, as
# before), instead of once inside each. They are built as the plug-in's are
# (hidden symbols, and under a sanitizer optimised, see below); nothing in
# them depends on what sets those programs apart (standalone or plug-in,
# hosting, modal loops, our patches of other modules).
set(SV1_JUCE_COMMON_MODULES juce_core juce_data_structures juce_graphics juce_audio_basics)

# Links target to sv1_juce_common in place of its own copies of those
# modules. Call it from the folder that creates the target: the modules'
# sources (which JUCE's module targets bring) are marked there as not to be
# compiled.
function(sv1_link_juce_common target)
  foreach(module IN LISTS SV1_JUCE_COMMON_MODULES)
    set_source_files_properties("${JUCE_MODULES_DIR}/${module}/${module}.cpp" PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  target_link_libraries(${target} PRIVATE sv1_juce_common)
endfunction()

# Settings every JUCE target of ours needs. Call it from the folder that
# creates the target (source properties are per folder).
#   scope: PUBLIC for a plug-in's shared code (its wrapper must see the same
#   module configuration), PRIVATE for programs.
#   SANITIZED_OPTIMISED: the module sources keep a sanitizer build's -O1
#   (see below).
#   UNOPTIMISED: the module sources build at -O0 in every build (see below).
function(sv1_juce_target target scope)
  cmake_parse_arguments(PARSE_ARGV 2 _arg "SANITIZED_OPTIMISED;UNOPTIMISED" "" "")
  target_compile_definitions(${target} ${scope}
    JUCE_VST3_CAN_REPLACE_VST2=0   # the VST2 SDK header is not shipped
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_FLAC=0                # Debian's JUCE config does not link the codecs
    JUCE_USE_OGGVORBIS=0)
  # JUCE's own code is not ours to fix: its headers count as system headers
  # and its module sources build without warnings, so the build log shows
  # only warnings from this project. They also build without a target's
  # precompiled header: each sets its own configuration before the module's
  # header.
  target_include_directories(${target} SYSTEM ${scope} "${JUCE_MODULES_DIR}")
  file(GLOB _module_sources "${JUCE_MODULES_DIR}/*/juce_*.cpp")
  set(_module_options -w)
  if(SV1_SANITIZE AND NOT _arg_SANITIZED_OPTIMISED)
    # Under a sanitizer JUCE's module sources build unoptimised: they get the
    # same checks, and it halves their compile time (most of a sanitizer
    # build's). The exception is code the tests spend their time in: the
    # plug-in's shared code, whose editor and processor tests run JUCE's
    # renderer, images, components, strings and value trees at every step;
    # at -O0 those tests take twice as long, which costs the sanitizer run
    # more than its -O1 build costs compile time (some four minutes of CPU
    # time against eight); the modules it shares with the test host and the
    # art generator (sv1_juce_common) come with it. The modules the test host
    # compiles itself (tools/sv1host) stay at -O0: the tests that start it
    # spend under 2 % of their time in it, which would not repay their
    # minutes of CPU time at -O1.
    list(APPEND _module_options -O0)
  elseif(_arg_UNOPTIMISED)
    # A program whose own framework code does little work (the test host:
    # the plug-in it hosts brings its own) builds it unoptimised in the
    # Release build too, which compiles it in two thirds of the time.
    list(APPEND _module_options -O0)
  endif()
  set_source_files_properties(${_module_sources} PROPERTIES COMPILE_OPTIONS "${_module_options}"
    SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Created once, in the folder that first includes this file (the top level),
# where no other target compiles the modules.
if(NOT TARGET sv1_juce_common)
  add_library(sv1_juce_common OBJECT)
  foreach(module IN LISTS SV1_JUCE_COMMON_MODULES)
    target_link_libraries(sv1_juce_common PRIVATE juce::${module})
  endforeach()
  set_target_properties(sv1_juce_common PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  sv1_juce_target(sv1_juce_common PRIVATE SANITIZED_OPTIMISED)
  # Its XML reader is the patched one (cmake/patches/juce-7.0.5-xml.patch):
  # the plug-in needs it, and the test host and the art generator read XML
  # no worse with it.
  include(${CMAKE_CURRENT_LIST_DIR}/JucePluginClient.cmake)
  sv1_compile_patched_module(sv1_juce_common juce_core juce-7.0.5-xml.patch)
  # The modules these depend on (juce_events) stay with each program: the
  # plug-in compiles a patched copy.
  file(GLOB _other_sources "${JUCE_MODULES_DIR}/*/juce_*.cpp")
  foreach(module IN LISTS SV1_JUCE_COMMON_MODULES)
    list(REMOVE_ITEM _other_sources "${JUCE_MODULES_DIR}/${module}/${module}.cpp")
  endforeach()
  set_source_files_properties(${_other_sources} PROPERTIES HEADER_FILE_ONLY ON)
endif()
