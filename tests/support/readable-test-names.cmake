# Fails when a test's name carries a parameter printed as bytes, as
# "Suite/Test/GetParam() = 24-byte object <...>": every parameterised suite
# names its rows, so a failing row can be read and run by name.
# Run with -DCTEST=<ctest> -DBUILD_DIR=<build tree>.
execute_process(COMMAND "${CTEST}" -N
  WORKING_DIRECTORY "${BUILD_DIR}"
  OUTPUT_VARIABLE listed
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${status}):\n${errors}")
endif()
string(REGEX MATCHALL "[^\n]*GetParam\\(\\)[^\n]*" unreadable "${listed}")
if(unreadable)
  list(JOIN unreadable "\n" shown)
  message(FATAL_ERROR "tests named by their parameter's bytes:\n${shown}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+:" all "${listed}")
list(LENGTH all count)
message(STATUS "${count} tests, each with a readable name")
