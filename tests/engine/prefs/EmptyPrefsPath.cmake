# Runs the game with an empty --prefs path: it must refuse with a message and a non-zero
# exit, and must not touch the saved game the player would otherwise get.
# cmake -DHIGHWAY=<executable> -DWORK=<scratch folder> -P EmptyPrefsPath.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{HOME} "${WORK}/home")
set(ENV{XDG_DATA_HOME} "${WORK}/data")
set(ENV{HIGHWAY_PREFS} "${WORK}/default.sqlite")
function(expect_refused where)
  if(code EQUAL 0)
    message(FATAL_ERROR "an empty --prefs path was accepted (${where}): ${out}${err}")
  endif()
  if(NOT err MATCHES "--prefs needs the path of a saved-game file")
    message(FATAL_ERROR "no message naming --prefs (${where}), got: ${err}")
  endif()
  if(EXISTS "${WORK}/default.sqlite" OR EXISTS "${WORK}/data/highway" OR EXISTS "${WORK}/home")
    message(FATAL_ERROR "the default saved game was opened (${where})")
  endif()
endfunction()
# A quoted empty argument survives; an empty list element would be dropped.
execute_process(COMMAND "${HIGHWAY}" --headless --frames 1 --prefs ""
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_refused("last")
execute_process(COMMAND "${HIGHWAY}" --prefs "" --headless --frames 1
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_refused("first")
file(REMOVE_RECURSE "${WORK}")
