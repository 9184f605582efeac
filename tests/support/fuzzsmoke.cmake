# Runs a fuzz target briefly: RUNS inputs from seed 1, starting from the seed
# corpus CORPUS, with new inputs written to a scratch directory below WORK
# (emptied first, so every run is the same and the seed corpus is only read).
# A crash, a sanitizer report or a failed check fails the test; the input
# that caused it is kept in WORK.
#
#   cmake -DFUZZER=<exe> -DCORPUS=<dir> -DRUNS=<n> -DMAX_LEN=<bytes> -DWORK=<dir>
#         [-DARGS=<arguments for the target>] -P fuzzsmoke.cmake
foreach(var FUZZER CORPUS RUNS MAX_LEN WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "fuzzsmoke.cmake needs -D${var}=")
  endif()
endforeach()
if(NOT EXISTS "${FUZZER}")
  message(FATAL_ERROR "the fuzz target ${FUZZER} was not built")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus")
# The scheduler's threshold is scripts/fuzz.sh's (its comment says why).
execute_process(
  COMMAND "${FUZZER}" -seed=1 -runs=${RUNS} -max_len=${MAX_LEN} -print_final_stats=1
    -entropic_feature_frequency_threshold=8 "-artifact_prefix=${WORK}/" ${ARGS} "${WORK}/corpus" "${CORPUS}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the input is in ${WORK}")
endif()
