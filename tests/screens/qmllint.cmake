# Runs qmllint over every QML and script file below DIR; any message it
# prints, or a failing exit, fails the test.
#   cmake -DQMLLINT=<qmllint> -DDIR=<directory> -P qmllint.cmake
file(GLOB_RECURSE files "${DIR}/*.qml" "${DIR}/*.js")
if(NOT files)
  message(FATAL_ERROR "no QML or script files below ${DIR}")
endif()
execute_process(COMMAND "${QMLLINT}" ${files}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
list(LENGTH files count)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "qmllint (exit ${rc}) over ${count} files:\n${out}${err}")
endif()
message(STATUS "qmllint: ${count} files, no messages")
