# md-roundtrip --out writes md1 of each page below the directory it is given:
# at the page's relative path, or under its file name when the path is
# absolute. Run as: cmake -DTOOL=... -DWORK=... -P saved-copy.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/pages/sub")
file(WRITE "${WORK}/pages/sub/page.md" "Title\n=====\n\n* item\n")
execute_process(COMMAND "${TOOL}" --out "${WORK}/out" pages/sub/page.md "${WORK}/pages/sub/page.md"
  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "md-roundtrip failed (${result}): ${output}")
endif()
set(expected "# Title\n\n- item\n\n")
foreach(saved "${WORK}/out/pages/sub/page.md" "${WORK}/out/page.md")
  if(NOT EXISTS "${saved}")
    message(FATAL_ERROR "no saved copy at ${saved}")
  endif()
  file(READ "${saved}" text)
  if(NOT text STREQUAL expected)
    message(FATAL_ERROR "${saved} holds \"${text}\", expected \"${expected}\"")
  endif()
endforeach()
