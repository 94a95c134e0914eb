# Run by ctest with -P: each part includes only its own headers and those of the parts below it,
# so every arrow between the folders points down; and the game links none of the help viewer.
#   app, help_viewer      the two programs
#   ui, sound             the window; the sounds
#   game, help            the rules; what the game and the viewer share
set(allowed_game "game")
set(allowed_ui "ui|game|platform|help/help_documents\\.h")
set(allowed_sound "sound|platform")
set(allowed_help "help")
set(allowed_platform "platform")
set(allowed_help_viewer "help_viewer|help|platform|app_icon\\.h|tests/support/help_journal\\.h")
set(allowed_app "app|ui|sound|help|platform|game|app_icon\\.h")
set(allowed_tools/payout "tools/payout|game")

set(problems "")
foreach(part game platform ui sound help help_viewer app tools/payout)
  file(GLOB_RECURSE sources "${SOURCE_ROOT}/${part}/*.h" "${SOURCE_ROOT}/${part}/*.cpp")
  if(NOT sources)
    message(FATAL_ERROR "no sources found in ${SOURCE_ROOT}/${part}")
  endif()
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      if(NOT line MATCHES "\"(${allowed_${part}})(/[a-z_/]+\\.h)?\"")
        file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${source}")
        list(APPEND problems "${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

execute_process(COMMAND "${NM}" --demangle "${GAME}" OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
  message(FATAL_ERROR "${NM} ${GAME} failed")
endif()
string(REGEX MATCHALL "zelvora::(HelpViewer|HelpServer|HelpBrowser|HelpPlacement|LocalListener)::[^\n(]*"
  viewer_symbols "${symbols}")
list(REMOVE_DUPLICATES viewer_symbols)
foreach(symbol IN LISTS viewer_symbols)
  list(APPEND problems "the game links the viewer's ${symbol}")
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "a part reaches past the parts below it:\n  ${text}")
endif()
message(STATUS "every part includes only itself and the parts below it")
