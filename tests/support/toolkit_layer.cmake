# Fails when a file of the UI toolkit includes a header of the editor, its
# pages or its table editors: the toolkit is the lowest UI layer and reaches
# the window only through EditorHost.h. Run as
#   cmake -DSOURCE_DIR=<repo> -P toolkit_layer.cmake
file(GLOB _files "${SOURCE_DIR}/ui/toolkit/*.h" "${SOURCE_DIR}/ui/toolkit/*.cpp")
if(NOT _files)
  message(FATAL_ERROR "no toolkit files under ${SOURCE_DIR}/ui/toolkit")
endif()
set(_offenders "")
foreach(_file IN LISTS _files)
  file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\./)*(ui/)?(editor|editors|pages)/")
  foreach(_line IN LISTS _lines)
    file(RELATIVE_PATH _rel "${SOURCE_DIR}" "${_file}")
    list(APPEND _offenders "${_rel}: ${_line}")
  endforeach()
endforeach()
if(_offenders)
  list(JOIN _offenders "\n  " _text)
  message(FATAL_ERROR "ui/toolkit includes higher UI layers:\n  ${_text}")
endif()
