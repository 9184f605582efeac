# Test registration. Every test executable links pennaro_test_isolation, which
# points HOME and the XDG directories at a fresh temporary directory before
# main runs, so no test touches the real user's files.
#
# pennaro_add_gtest(<name> [NO_APP] [PREFIX <p>] LABELS <subsystem> [gui] SOURCES ... LIBS ...
#                   [LOCKS <resource>...])
#   GoogleTest executable; each case becomes its own ctest test (its own
#   process, so its own temporary home). The cases run inside a QApplication
#   unless NO_APP is given (for cases that make and destroy their own).
#   PREFIX is put before every case's ctest name, for executables that run
#   the same cases in another set-up.
#   LOCKS names what the cases share with other processes and must not use
#   at the same time.
#   ENV adds variables (NAME=value) to the cases' environment.
# pennaro_add_screentest(<name> SOURCES ... [LIBS ...] [PREFIX <p>] [ENV ...] [LABELS ...])
#   GoogleTest executable of screen tests on the program's own QML engine
#   (tests/support/appscreen.h), labelled "shell;gui" and the LABELS given.
# pennaro_add_qtest(<name> LABELS ... SOURCES ... LIBS ...)
#   Qt Test executable, one ctest test.
# Every test gets PENNARO_TEST_OUTPUT_DIR, its directory in the build tree,
# for what it writes for people to look at (screenshots).
# Tests without the "gui" label run with QT_QPA_PLATFORM=offscreen; each "gui"
# test runs on an X server of its own (tests/support/own-display.sh), so tests
# running side by side never take each other's focus or clipboard.
# Each "secrets" test runs with a session bus of its own on which a keyring
# daemon answers as the secret service (tests/support/own-secret-service.sh);
# the others have none.
include(GoogleTest)

# Sanitized code runs several times slower: a case that builds the word
# segmenter takes minutes under ThreadSanitizer.
set(PENNARO_TEST_TIMEOUT 300)
if(PENNARO_SANITIZE)
  set(PENNARO_TEST_TIMEOUT 1500)
endif()

function(_pennaro_test_env out labels)
  set(env "QT_QPA_PLATFORM=offscreen")
  if("gui" IN_LIST labels)
    set(env "QT_QPA_PLATFORM=xcb" "LIBGL_ALWAYS_SOFTWARE=1")
  endif()
  list(APPEND env "QT_QUICK_BACKEND=" "PENNARO_TEST_OUTPUT_DIR=${CMAKE_CURRENT_BINARY_DIR}"
    "ASAN_OPTIONS=detect_leaks=0"
    "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp")
  set(${out} "${env}" PARENT_SCOPE)
endfunction()

# What runs a test's command: its environment (the given variables last, so
# they win), for "gui" tests a display and for "secrets" tests a secret service.
function(_pennaro_test_launcher out labels)
  _pennaro_test_env(env "${labels}")
  list(APPEND env ${ARGN})
  set(launcher "${CMAKE_COMMAND};-E;env;${env}")
  if("gui" IN_LIST labels)
    list(APPEND launcher "${PROJECT_SOURCE_DIR}/tests/support/own-display.sh")
  endif()
  if("secrets" IN_LIST labels)
    list(APPEND launcher "${PROJECT_SOURCE_DIR}/tests/support/own-secret-service.sh")
  endif()
  set(${out} "${launcher}" PARENT_SCOPE)
endfunction()

function(pennaro_add_gtest name)
  cmake_parse_arguments(T "NO_APP" "PREFIX" "LABELS;SOURCES;LIBS;LOCKS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set(main pennaro_gtest_main)
  if(T_NO_APP)
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} pennaro_test_isolation pennaro_testsupport
    ${main} GTest::gtest GTest::gmock)
  # The environment goes on the command line through `cmake -E env`: a list
  # given as the ENVIRONMENT test property is flattened by the discovery
  # script, and only its first variable would be set.
  _pennaro_test_launcher(launcher "${T_LABELS}" ${T_ENV})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  # Parameterised rows are named by their suite's name generator; without
  # NO_PRETTY_VALUES each name would carry the parameter as printed, bytes
  # of a struct included ("# GetParam() = 24-byte object <...>").
  gtest_discover_tests(${name}
    TEST_PREFIX "${T_PREFIX}"
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${PENNARO_TEST_TIMEOUT})
  # The discovery script flattens list values as well, so the labels are set
  # by a script of our own that runs after it.
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${name}[1]_tests.cmake")
  set(labels "${T_LABELS}")
  set(locks "${T_LOCKS}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/PennaroTestLabels.cmake.in"
    "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
endfunction()

function(pennaro_add_screentest name)
  cmake_parse_arguments(T "" "PREFIX" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  pennaro_add_gtest(${name} PREFIX "${T_PREFIX}" LABELS shell gui ${T_LABELS} SOURCES ${T_SOURCES}
    LIBS ${T_LIBS} pennaro_appscreentest pennaro_resources ENV ${T_ENV})
endfunction()

function(pennaro_add_qtest name)
  cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} pennaro_test_isolation pennaro_testsupport Qt5::Test)
  _pennaro_test_launcher(launcher "${T_LABELS}")
  add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${PENNARO_TEST_TIMEOUT})
endfunction()
