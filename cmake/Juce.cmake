# JUCE from the system packages (Debian's juce-modules-source 7.0.5). Its
# config file is fatal when found twice in one build, hence the guard.
if(NOT TARGET juce::juce_core)
  find_package(JUCE 7.0.5 CONFIG REQUIRED)
endif()

# Settings every JUCE target of ours needs. Call it from the folder that
# creates the target (source properties are per folder).
#   scope: PUBLIC for a plug-in's shared code (its wrapper must see the same
#   module configuration), PRIVATE for programs.
#   SANITIZED_OPTIMISED: the module sources keep a sanitizer build's -O1
#   (see below).
function(sv1_juce_target target scope)
  cmake_parse_arguments(PARSE_ARGV 2 _arg "SANITIZED_OPTIMISED" "" "")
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
    # time against eight). The test host's own copy (tools/sv1host) stays at
    # -O0: the tests that start it spend under 2 % of their time in it, which
    # would not repay its three minutes of CPU time at -O1.
    list(APPEND _module_options -O0)
  endif()
  set_source_files_properties(${_module_sources} PROPERTIES COMPILE_OPTIONS "${_module_options}"
    SKIP_PRECOMPILE_HEADERS ON)
endfunction()
