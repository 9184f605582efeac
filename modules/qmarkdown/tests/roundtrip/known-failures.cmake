# md-roundtrip --known-failures: a listed page that still fails is reported
# and does not fail the run; a listed page that passes fails it, so that the
# list stays true. Run as: cmake -DTOOL=... -DCORPUS=... -DWORK=... -P known-failures.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# A page another reader reads otherwise: a link destination holding a blank.
set(failing "${WORK}/blank-in-destination.md")
file(WRITE "${failing}" "[link](/my uri)\n")
set(passing block-paragraphs.md)

# Runs the tool over both pages with `list` and expects exit `status` and
# output matching `pattern`.
function(expect list status pattern why)
  execute_process(COMMAND "${TOOL}" ${list} ${failing} ${passing}
    WORKING_DIRECTORY "${CORPUS}" RESULT_VARIABLE result OUTPUT_VARIABLE output)
  if(NOT result EQUAL status OR NOT output MATCHES "${pattern}")
    message(FATAL_ERROR "${why} (${result}): ${output}")
  endif()
endfunction()

file(WRITE "${WORK}/list.txt" "# pages\n${failing} a destination holding a blank\n")
expect("--known-failures;${WORK}/list.txt" 0 "KNOWN ${failing} R5: " "a known failure failed the run")
file(APPEND "${WORK}/list.txt" "${passing} listed by mistake\n")
expect("--known-failures;${WORK}/list.txt" 1 "NOW PASSES ${passing}"
  "a listed page that passes went unreported")
expect("" 1 "FAIL ${failing} R5: " "an unlisted failing page passed the run")
