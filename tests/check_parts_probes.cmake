cmake_policy(VERSION 3.25)
# Run by ctest with -P: check_parts.cmake passes on a copy of the tree's sources and fails on
# each probe, one forbidden thing put into that copy.
#   SOURCE_ROOT, LINKS  as for check_parts.cmake
#   WORK                a scratch folder for the copy
#   CHECK               check_parts.cmake
set(folders game platform ui sound help help_viewer app tools/payout assets)

function(run_check root links out)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_ROOT=${root} -DLINKS=${links} -P "${CHECK}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out} "${result}" PARENT_SCOPE)
  set(${out}_text "${output}" PARENT_SCOPE)
endfunction()

function(fresh_copy)
  file(REMOVE_RECURSE "${WORK}/tree")
  foreach(folder IN LISTS folders)
    get_filename_component(parent "${WORK}/tree/${folder}" DIRECTORY)
    file(COPY "${SOURCE_ROOT}/${folder}" DESTINATION "${parent}"
      FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp" PATTERN "*.xpm")
  endforeach()
endfunction()

set(failures "")
fresh_copy()
run_check("${WORK}/tree" "${LINKS}" clean)
if(NOT clean EQUAL 0)
  list(APPEND failures "the copy of the tree itself fails:\n${clean_text}")
endif()

# Each probe: a file and its text; the check must fail naming it.
set(probes
  "ui/probe.cpp|#include <canberra.h>"
  "ui/probe.cpp|#include <xcb/xcb.h>"
  "ui/probe.cpp|#include <help/help_protocol.h>"
  "ui/probe.cpp|#include \"help/help_protocol.h\""
  "ui/widgets/probe.cpp|#include \"ui/game_window.h\""
  "help_viewer/probe.cpp|#include \"tests/support/help_journal.h\""
  "app/probe.cpp|#include \"help_viewer/help_viewer.h\""
  "sound/probe.cpp|#include \"help/help_protocol.h\""
  "game/probe.cpp|#include <QString>"
  "extra/probe.cpp|#pragma once"
  "tools/other/probe.cpp|#pragma once")
foreach(probe IN LISTS probes)
  string(REPLACE "|" ";" fields "${probe}")
  list(GET fields 0 file)
  list(GET fields 1 text)
  fresh_copy()
  file(WRITE "${WORK}/tree/${file}" "${text}\n")
  run_check("${WORK}/tree" "${LINKS}" probed)
  if(probed EQUAL 0 OR NOT probed_text MATCHES "${file}")
    list(APPEND failures "${file} with ${text} passed")
  endif()
endforeach()

# The links: the game carrying the viewer, and a part linking one above it.
fresh_copy()
file(READ "${LINKS}" links)
foreach(change "links_zelvora_app|zelvora_help_viewer" "links_zelvora_ui|zelvora_sound")
  string(REPLACE "|" ";" fields "${change}")
  list(GET fields 0 variable)
  list(GET fields 1 extra)
  file(WRITE "${WORK}/links.cmake" "${links}\nlist(APPEND ${variable} ${extra})\n")
  run_check("${WORK}/tree" "${WORK}/links.cmake" linked)
  if(linked EQUAL 0 OR NOT linked_text MATCHES "${extra}")
    list(APPEND failures "${variable} with ${extra} passed")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "the parts check let through:\n  ${text}")
endif()
message(STATUS "the parts check fails on every probe")
