cmake_minimum_required(VERSION 3.25)
# Fails when a source or header of layer LAYER (in DIRECTORY/LAYER) includes a header of a layer
# outside ALLOWED (a comma-separated list: the layer itself and those below it); writes STAMP
# otherwise. Each include is resolved as the compiler would resolve it: a quoted name first beside
# the including file, then in DIRECTORY; a name in angle brackets in DIRECTORY. So "../x/y.h",
# <x/y.h> and "#  include" are judged by the file they reach, not by how they are spelled.
# Headers are checked here because a header is compiled only as part of other layers' sources;
# what every source of a layer really read is checked again from the compiler's dependency file
# (cmake/check-includes.sh).
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
file(GLOB files ${DIRECTORY}/${LAYER}/*.cpp ${DIRECTORY}/${LAYER}/*.h)
set(violations "")
foreach(file ${files})
  get_filename_component(beside ${file} DIRECTORY)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"].*" "\\1;\\2" parts "${line}")
    list(GET parts 0 bracket)
    list(GET parts 1 name)
    set(reached "")
    if(bracket STREQUAL "\"" AND EXISTS ${beside}/${name})
      get_filename_component(reached ${beside}/${name} REALPATH)
    elseif(EXISTS ${DIRECTORY}/${name})
      get_filename_component(reached ${DIRECTORY}/${name} REALPATH)
    endif()
    if(reached STREQUAL "")
      continue()  # a system or library header
    endif()
    file(RELATIVE_PATH inside ${DIRECTORY} ${reached})
    if(inside MATCHES "^\\.\\./" OR NOT inside MATCHES "/")
      continue()  # outside the sources' folder, or beside the layers
    endif()
    string(REGEX REPLACE "/.*" "" layer "${inside}")
    if(NOT layer IN_LIST ALLOWED)
      file(RELATIVE_PATH shown ${DIRECTORY} ${file})
      string(APPEND violations "\n  ${shown}: ${line}")
    endif()
  endforeach()
endforeach()
if(violations)
  string(REPLACE ";" ", " allowed "${ALLOWED}")
  message(FATAL_ERROR "layer ${LAYER} may include only ${allowed}:${violations}")
endif()
file(TOUCH ${STAMP})
