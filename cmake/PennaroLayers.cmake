# The layers of the project's libraries, and the three checks that keep them.
#
# Each library may link only the libraries listed for it (and, through them,
# whatever those may link). A lower library that needs a value from above
# offers a seam (a function or an interface) that the application manager
# fills at start-up; it never links or includes the library above.
#
# To add a library: add one pennaro_layer() line below, naming the libraries
# it links directly, and keep the order bottom-up. Wrappers of outside
# libraries go in pennaro_layer_outside(); libraries defined under a tests/,
# bench/ or fuzz/ directory are test support and need no line. Include this
# file last from the top CMakeLists.txt, once every target exists.
#
# The checks:
#  - configure time: every project library's LINK_LIBRARIES and
#    INTERFACE_LINK_LIBRARIES name only libraries the table allows, and no
#    project target sets LINK_INTERFACE_MULTIPLICITY;
#  - layer_probe_<lib>: an executable that links all of <lib> (whole archive)
#    with nothing but the libraries it may use, so that a call into a higher
#    library is an undefined reference;
#  - the ctest test "layering_includes": no source of a library includes a
#    header of a library it may not use (header-only reach the probe misses).

set(_PENNARO_LAYERS "")

# pennaro_layer(<library> [<library it may link>...])
function(pennaro_layer lib)
  set(_PENNARO_LAYERS ${_PENNARO_LAYERS} ${lib} PARENT_SCOPE)
  set(_PENNARO_LAYER_LINKS_${lib} ${ARGN} PARENT_SCOPE)
endfunction()

# pennaro_layer_outside(<target>...): wrappers of outside libraries and shared
# resources, which any library may link.
function(pennaro_layer_outside)
  set(_PENNARO_LAYER_OUTSIDE ${_PENNARO_LAYER_OUTSIDE} ${ARGN} PARENT_SCOPE)
endfunction()

# ---- The table ------------------------------------------------------------
pennaro_layer(pennaro_core)
pennaro_layer(pennaro_textdiff)
pennaro_layer(pennaro_textformat)
pennaro_layer(pennaro_mmath pennaro_core pennaro_textformat)
pennaro_layer(pennaro_markdown pennaro_core pennaro_mmath pennaro_textformat)
pennaro_layer(pennaro_highlight pennaro_markdown)
pennaro_layer(pennaro_editor pennaro_markdown pennaro_highlight)
pennaro_layer(pennaro_roundtrip pennaro_markdown pennaro_mmath)
pennaro_layer(pennaro_pagebench pennaro_roundtrip)
pennaro_layer(pennaro_store pennaro_core pennaro_textdiff)
pennaro_layer(pennaro_sync pennaro_core pennaro_store)
pennaro_layer(pennaro_script pennaro_core pennaro_store pennaro_markdown pennaro_highlight
  pennaro_editor)
pennaro_layer(pennaro_qext pennaro_core)
pennaro_layer(pennaro_shell pennaro_core pennaro_store pennaro_markdown pennaro_script
  pennaro_qext pennaro_editor pennaro_highlight)
pennaro_layer(pennaro_app pennaro_core pennaro_textdiff pennaro_textformat pennaro_mmath pennaro_markdown
  pennaro_highlight pennaro_editor pennaro_roundtrip pennaro_store pennaro_sync pennaro_script
  pennaro_qext pennaro_shell)
pennaro_layer(pennaro pennaro_app)

pennaro_layer_outside(pennaro_jieba pennaro_ei pennaro_astyle pennaro_qt_private pennaro_resources)

# ---- The configure-time check ---------------------------------------------

# Every target defined in <dir> and below.
function(_pennaro_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _pennaro_targets_below("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The project libraries (table rows) that <lib> links directly, from both
# link properties; $<LINK_ONLY:x> counts as x.
function(_pennaro_direct_links lib out)
  set(found "")
  foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(items ${lib} ${prop})
    if(NOT items)
      continue()
    endif()
    foreach(item IN LISTS items)
      if(item MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
        set(item "${CMAKE_MATCH_1}")
      endif()
      if(item STREQUAL lib)
        continue()
      endif()
      if(item IN_LIST _PENNARO_LAYERS)
        list(APPEND found ${item})
      elseif(item MATCHES "^pennaro_" AND TARGET ${item})
        _pennaro_is_test_support(${item} support)
        if(NOT support AND NOT item IN_LIST _PENNARO_LAYER_OUTSIDE)
          message(FATAL_ERROR "${lib} links ${item}, which is not in the layer table. "
            "Add a line pennaro_layer(${item} <libraries it links>) to "
            "cmake/PennaroLayers.cmake, below the libraries it uses.")
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_pennaro_is_test_support target out)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${dir}")
  if("/${rel}/" MATCHES "/(tests|bench|fuzz)/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Everything <lib> may use: the libraries its line names, theirs, and so on.
function(_pennaro_allowed_closure lib out)
  set(closure "")
  set(queue ${_PENNARO_LAYER_LINKS_${lib}})
  while(queue)
    list(POP_FRONT queue next)
    if(next IN_LIST closure OR next STREQUAL lib)
      continue()
    endif()
    list(APPEND closure ${next})
    list(APPEND queue ${_PENNARO_LAYER_LINKS_${next}})
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

function(_pennaro_check_layers)
  foreach(lib IN LISTS _PENNARO_LAYERS)
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "The layer table in cmake/PennaroLayers.cmake names ${lib}, "
        "which no CMakeLists.txt defines: correct or remove its line.")
    endif()
  endforeach()
  _pennaro_targets_below("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT target MATCHES "^pennaro" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(multiplicity ${target} LINK_INTERFACE_MULTIPLICITY)
    if(multiplicity)
      message(FATAL_ERROR "${target} sets LINK_INTERFACE_MULTIPLICITY, which only a cycle "
        "between libraries needs. Break the cycle with a seam in the lower library "
        "(see cmake/PennaroLayers.cmake) instead.")
    endif()
    if(NOT target IN_LIST _PENNARO_LAYERS)
      _pennaro_is_test_support(${target} support)
      if(type STREQUAL "EXECUTABLE" OR support OR target IN_LIST _PENNARO_LAYER_OUTSIDE)
        continue()
      endif()
      message(FATAL_ERROR "${target} is a project library missing from the layer table. "
        "Add a line pennaro_layer(${target} <libraries it links>) to cmake/PennaroLayers.cmake, "
        "below the libraries it uses; a wrapper of an outside library goes in "
        "pennaro_layer_outside().")
    endif()
    _pennaro_direct_links(${target} links)
    _pennaro_allowed_closure(${target} allowed)
    foreach(link IN LISTS links)
      if(NOT link IN_LIST allowed)
        message(FATAL_ERROR "${target} may not link ${link}: ${link} is not below it "
          "(${target} may use: ${allowed}). Let ${target} offer a seam (a function or an "
          "interface) that the application manager fills at start-up, or, if the table "
          "in cmake/PennaroLayers.cmake is wrong, change it there.")
      endif()
    endforeach()
  endforeach()
endfunction()

# ---- The link probes ---------------------------------------------------------

# The outside libraries <lib> links: every link item that is not a table row.
function(_pennaro_outside_links lib out)
  set(found "")
  foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(items ${lib} ${prop})
    if(NOT items)
      continue()
    endif()
    foreach(item IN LISTS items)
      if(item MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
        set(item "${CMAKE_MATCH_1}")
      endif()
      if(NOT item IN_LIST _PENNARO_LAYERS)
        list(APPEND found ${item})
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The archives are named by file, not by target, so that CMake adds none of
# the library's own (possibly upward) link dependencies.
function(_pennaro_add_layer_probe lib)
  _pennaro_allowed_closure(${lib} allowed)
  set(archives "")
  set(outside "")
  _pennaro_outside_links(${lib} outside)
  set(built ${lib})
  foreach(dep IN LISTS allowed)
    get_target_property(dep_type ${dep} TYPE)
    if(dep_type STREQUAL "STATIC_LIBRARY")
      list(APPEND archives "$<TARGET_FILE:${dep}>")
      list(APPEND built ${dep})
    endif()
    _pennaro_outside_links(${dep} more)
    list(APPEND outside ${more})
  endforeach()
  list(REMOVE_DUPLICATES outside)
  set(probe layer_probe_${lib})
  add_executable(${probe} "${PROJECT_SOURCE_DIR}/tests/layers/layerprobe.cpp")
  target_link_libraries(${probe} PRIVATE
    -Wl,--whole-archive "$<TARGET_FILE:${lib}>" -Wl,--no-whole-archive
    -Wl,--start-group ${archives} -Wl,--end-group
    ${outside})
  set_target_properties(${probe} PROPERTIES AUTOMOC OFF
    RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/layers")
  add_dependencies(${probe} ${built})
endfunction()

# ---- The include check ---------------------------------------------------------

# Writes, for every table library, its sources, include directories and the
# libraries it may use, for tests/layers/check_includes.py.
function(_pennaro_add_include_check)
  set(out "${PROJECT_BINARY_DIR}/layers/libraries.txt")
  set(body "")
  foreach(lib IN LISTS _PENNARO_LAYERS)
    get_target_property(type ${lib} TYPE)
    get_target_property(dir ${lib} SOURCE_DIR)
    get_target_property(sources ${lib} SOURCES)
    _pennaro_allowed_closure(${lib} allowed)
    string(APPEND body "library ${lib}\n")
    foreach(dep IN LISTS allowed)
      string(APPEND body "may_use ${dep}\n")
    endforeach()
    if(sources)
      foreach(src IN LISTS sources)
        if(src MATCHES "^\\$<")
          continue()
        endif()
        get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${dir}")
        string(APPEND body "source ${abs}\n")
      endforeach()
    endif()
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(prop INTERFACE_INCLUDE_DIRECTORIES)
    else()
      set(prop INCLUDE_DIRECTORIES)
    endif()
    string(APPEND body "include_dirs $<JOIN:$<TARGET_PROPERTY:${lib},${prop}>,|>\n")
  endforeach()
  file(GENERATE OUTPUT "${out}" CONTENT "${body}")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME layering_includes
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tests/layers/check_includes.py"
      "${out}" "${PROJECT_SOURCE_DIR}")
  set_tests_properties(layering_includes PROPERTIES LABELS core TIMEOUT 120)
endfunction()

_pennaro_check_layers()
foreach(_lib IN LISTS _PENNARO_LAYERS)
  get_target_property(_type ${_lib} TYPE)
  if(_type STREQUAL "STATIC_LIBRARY")
    _pennaro_add_layer_probe(${_lib})
  endif()
endforeach()
_pennaro_add_include_check()
