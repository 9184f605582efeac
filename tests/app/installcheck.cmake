# Installs the build tree into a scratch prefix, as a user or a package would,
# and checks that the desktop finds the program there: the executable, its
# data, a valid desktop entry naming the installed program, and the icon.
# Run with -DBUILD=<build tree> -DOUT=<scratch directory>.
file(REMOVE_RECURSE "${OUT}")

function(install_into prefix destdir)
  set(ENV{DESTDIR} "${destdir}")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
    RESULT_VARIABLE result OUTPUT_QUIET)
  unset(ENV{DESTDIR})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install into ${destdir}${prefix} failed: ${result}")
  endif()
endfunction()

function(expect_installed root prefix)
  foreach(file bin/pennaro share/pennaro/assets/dict/jieba.dict.utf8
      share/applications/pennaro.desktop share/icons/hicolor/scalable/apps/pennaro.svg)
    if(NOT EXISTS "${root}${prefix}/${file}")
      message(FATAL_ERROR "not installed: ${root}${prefix}/${file}")
    endif()
  endforeach()
  set(entry "${root}${prefix}/share/applications/pennaro.desktop")
  execute_process(COMMAND desktop-file-validate "${entry}" RESULT_VARIABLE valid OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT valid EQUAL 0 OR NOT said STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate ${entry}: ${said}")
  endif()
  file(STRINGS "${entry}" exec REGEX "^Exec=")
  # The entry names the program where it runs from, not where a package
  # build staged it.
  if(NOT exec STREQUAL "Exec=\"${prefix}/bin/pennaro\"")
    message(FATAL_ERROR "the entry starts ${exec}, not ${prefix}/bin/pennaro")
  endif()
endfunction()

# A user's own prefix, given when installing.
install_into("${OUT}/home-prefix" "")
expect_installed("" "${OUT}/home-prefix")
# A package build: staged under DESTDIR, run from the prefix.
install_into("/opt/pennaro" "${OUT}/stage")
expect_installed("${OUT}/stage" "/opt/pennaro")
