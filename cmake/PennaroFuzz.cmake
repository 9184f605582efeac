# Fuzz targets: libFuzzer executables built by clang with the address and
# undefined-behaviour sanitizers, each with a seed corpus in the source tree.
#
# Two ways they are built:
#  - -DPENNARO_FUZZ=ON with clang as the compiler: this tree is the fuzz
#    build. Every library is compiled with coverage and the sanitizers, and
#    the targets land in <build>/fuzz/.
#  - any other build, when clang++-14 (or clang++) is installed and
#    PENNARO_FUZZ_SMOKE is on (the default): a second tree of the same
#    sources, <build>/fuzz-build, is configured as above and builds only the
#    fuzz targets, as part of the normal build.
# Either way every target gets a ctest test "<target>_smoke" that runs it for
# a fixed number of inputs from a fixed seed, so the targets keep building and
# keep running. Every build also makes "<target>_replay", the same entry point
# with a plain main (tests/support/fuzzreplaymain.cpp), and the test of that
# name runs it once over each file of the seed corpus: inputs that once
# crashed stay regression tests under any compiler.
#
# NO_REPLAY leaves the replay out, for a target whose corpus a test of its own
# replays already. SMOKE_ARGS are given to the target in the short run only.
#
# pennaro_add_fuzzer(<name> [NO_REPLAY] SOURCES ... LIBS ... [INCLUDES ...]
#                    CORPUS <dir> RUNS <n> [MAX_LEN <bytes>] [SMOKE_ARGS ...]
#                    [LABELS ...])

option(PENNARO_FUZZ_SMOKE "Build and briefly run the fuzz targets with clang when it is installed" ON)

set(PENNARO_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer)
set(PENNARO_FUZZ_SMOKE_SCRIPT "${PROJECT_SOURCE_DIR}/tests/support/fuzzsmoke.cmake")

if(PENNARO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PENNARO_FUZZ needs clang (CC=clang-14 CXX=clang++-14)")
  endif()
  if(PENNARO_SANITIZE)
    message(FATAL_ERROR "PENNARO_FUZZ brings its own sanitizers; leave PENNARO_SANITIZE empty")
  endif()
  add_compile_options(${PENNARO_FUZZ_FLAGS})
  add_link_options(-fsanitize=address,undefined)
  set(PENNARO_TCMALLOC OFF CACHE BOOL "" FORCE)
  set(PENNARO_FUZZ_BINARY_DIR "${CMAKE_BINARY_DIR}/fuzz")
else()
  set(PENNARO_FUZZ_BINARY_DIR "${CMAKE_BINARY_DIR}/fuzz-build/fuzz")
  if(PENNARO_FUZZ_SMOKE)
    find_program(PENNARO_CLANGXX NAMES clang++-14 clang++)
    find_program(PENNARO_CLANG NAMES clang-14 clang)
  endif()
endif()

function(pennaro_add_fuzzer name)
  cmake_parse_arguments(F "NO_REPLAY" "CORPUS;RUNS;MAX_LEN" "SOURCES;LIBS;INCLUDES;SMOKE_ARGS;LABELS" ${ARGN})
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 4096)
  endif()
  _pennaro_test_env(env "${F_LABELS}")
  if(NOT PENNARO_FUZZ AND NOT F_NO_REPLAY)
    add_executable(${name}_replay ${F_SOURCES} "${PROJECT_SOURCE_DIR}/tests/support/fuzzreplaymain.cpp")
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    target_include_directories(${name}_replay PRIVATE ${F_INCLUDES})
    file(GLOB seeds "${F_CORPUS}/*")
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${seeds})
    set_tests_properties(${name}_replay PROPERTIES LABELS "${F_LABELS}" TIMEOUT 120
      ENVIRONMENT "${env}")
  endif()
  if(PENNARO_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_include_directories(${name} PRIVATE ${F_INCLUDES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PENNARO_FUZZ_BINARY_DIR}")
  elseif(NOT PENNARO_CLANGXX OR NOT PENNARO_CLANG)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY PENNARO_FUZZ_TARGETS ${name})
  add_test(NAME ${name}_smoke COMMAND "${CMAKE_COMMAND}"
    "-DFUZZER=${PENNARO_FUZZ_BINARY_DIR}/${name}"
    "-DCORPUS=${F_CORPUS}" "-DRUNS=${F_RUNS}" "-DMAX_LEN=${F_MAX_LEN}"
    "-DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}_smoke" "-DARGS=${F_SMOKE_ARGS}"
    -P "${PENNARO_FUZZ_SMOKE_SCRIPT}")
  set_tests_properties(${name}_smoke PROPERTIES LABELS "${F_LABELS};fuzz" TIMEOUT 300
    ENVIRONMENT "${env}")
endfunction()

# Called once every target exists: in a normal build with clang installed,
# the second tree that builds the fuzz targets.
function(pennaro_add_fuzz_build)
  get_property(targets GLOBAL PROPERTY PENNARO_FUZZ_TARGETS)
  if(PENNARO_FUZZ OR NOT targets)
    return()
  endif()
  include(ExternalProject)
  ExternalProject_Add(pennaro_fuzz_build
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${CMAKE_BINARY_DIR}/fuzz-build"
    CMAKE_GENERATOR "${CMAKE_GENERATOR}"
    CMAKE_ARGS
      "-DCMAKE_C_COMPILER=${PENNARO_CLANG}" "-DCMAKE_CXX_COMPILER=${PENNARO_CLANGXX}"
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENNARO_FUZZ=ON -DPENNARO_BENCH=OFF
    # The job count comes from CMAKE_BUILD_PARALLEL_LEVEL, which the build
    # script sets.
    BUILD_COMMAND "${CMAKE_COMMAND}" --build <BINARY_DIR> --target ${targets}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endfunction()
