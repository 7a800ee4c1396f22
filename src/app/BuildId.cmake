# Writes OUT, a source file defining app::buildId(), from the commit the tree stands on
# ("-dirty" with uncommitted changes). Rewritten only when the id changes, so an unchanged
# tree rebuilds nothing.
execute_process(COMMAND git describe --always --dirty --abbrev=12
  WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE _id OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE _rc ERROR_QUIET)
if(NOT _rc EQUAL 0 OR _id STREQUAL "")
  set(_id "unknown")
endif()
set(_text "// Written by the build: the commit this executable was built from.\n#include \"app/BuildIdentity.h\"\nconst char* app::buildId() { return \"${_id}\"; }\n")
if(EXISTS ${OUT})
  file(READ ${OUT} _old)
endif()
if(NOT _old STREQUAL _text)
  file(WRITE ${OUT} "${_text}")
endif()
