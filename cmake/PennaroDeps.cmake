# Every third-party dependency is found here once and exposed as an imported
# target, so subsystem CMakeLists only name targets.

find_package(Qt5 5.15 REQUIRED COMPONENTS
  Core Gui Widgets Network Qml Quick QuickControls2 Svg Test QuickTest LinguistTools X11Extras)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(leveldb REQUIRED)
find_package(tinyxml2 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(GTest REQUIRED)
# The desktop's secret service (over libsecret) for the saved sign-in's password.
find_package(Qt5Keychain REQUIRED)

pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBUV REQUIRED IMPORTED_TARGET libuv)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
pkg_check_modules(LUA53 REQUIRED IMPORTED_TARGET lua5.3)
pkg_check_modules(TCMALLOC_MINIMAL IMPORTED_TARGET libtcmalloc_minimal)

# Qt's private headers (text document internals, Quick item internals).
add_library(pennaro_qt_private INTERFACE)
target_include_directories(pennaro_qt_private SYSTEM INTERFACE
  ${Qt5Core_PRIVATE_INCLUDE_DIRS} ${Qt5Gui_PRIVATE_INCLUDE_DIRS}
  ${Qt5Qml_PRIVATE_INCLUDE_DIRS} ${Qt5Quick_PRIVATE_INCLUDE_DIRS})
target_link_libraries(pennaro_qt_private INTERFACE Qt5::Core Qt5::Gui Qt5::Qml Qt5::Quick)

# erl_interface lives under the Erlang installation in a versioned directory;
# ask Erlang where, falling back to a search of the usual roots.
find_program(ERL_PROGRAM erl)
set(_ei_hint "")
if(ERL_PROGRAM)
  execute_process(
    COMMAND ${ERL_PROGRAM} -noshell -eval "io:format(\"~s\", [code:lib_dir(erl_interface)]), halt()."
    OUTPUT_VARIABLE _ei_hint OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
file(GLOB _ei_globbed /usr/lib/erlang/lib/erl_interface-* /usr/local/lib/erlang/lib/erl_interface-*)
find_path(EI_INCLUDE_DIR ei.h HINTS ${_ei_hint}/include PATHS ${_ei_globbed} PATH_SUFFIXES include NO_DEFAULT_PATH)
find_library(EI_LIBRARY NAMES libei.a ei HINTS ${_ei_hint}/lib PATHS ${_ei_globbed} PATH_SUFFIXES lib NO_DEFAULT_PATH)
if(NOT EI_INCLUDE_DIR OR NOT EI_LIBRARY)
  message(FATAL_ERROR "erl_interface (ei) not found; install erlang-dev")
endif()
add_library(pennaro_ei INTERFACE)
target_include_directories(pennaro_ei SYSTEM INTERFACE ${EI_INCLUDE_DIR})
target_link_libraries(pennaro_ei INTERFACE ${EI_LIBRARY} Threads::Threads)

# The word segmenter is header-only, unpacked by scripts/setup.sh.
set(PENNARO_JIEBA_DIR "${CMAKE_SOURCE_DIR}/third_party/nodejieba" CACHE PATH "cppjieba headers and dictionaries")
if(NOT EXISTS "${PENNARO_JIEBA_DIR}/include/cppjieba/Jieba.hpp")
  message(FATAL_ERROR "cppjieba not found in ${PENNARO_JIEBA_DIR}; run scripts/setup.sh")
endif()
add_library(pennaro_jieba INTERFACE)
target_include_directories(pennaro_jieba SYSTEM INTERFACE "${PENNARO_JIEBA_DIR}/include")

find_path(ASTYLE_INCLUDE_DIR astyle.h PATH_SUFFIXES astyle)
find_library(ASTYLE_LIBRARY astyle)
add_library(pennaro_astyle INTERFACE)
if(ASTYLE_INCLUDE_DIR AND ASTYLE_LIBRARY)
  target_include_directories(pennaro_astyle SYSTEM INTERFACE ${ASTYLE_INCLUDE_DIR})
  target_link_libraries(pennaro_astyle INTERFACE ${ASTYLE_LIBRARY})
else()
  message(FATAL_ERROR "Artistic Style not found; install libastyle-dev")
endif()

set(PENNARO_FONTAWESOME_TTF "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"
  CACHE FILEPATH "Font Awesome font embedded as a resource")

# The screens' icon font, built by scripts/fetch-icon-font.sh (part of
# scripts/setup.sh); a tree set up before it existed gets it here.
set(PENNARO_ICON_FONT_DIR "${CMAKE_SOURCE_DIR}/third_party/icon-font")
if(NOT EXISTS "${PENNARO_ICON_FONT_DIR}/.complete")
  message(STATUS "Building the icon font (scripts/fetch-icon-font.sh)")
  execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/fetch-icon-font.sh" RESULT_VARIABLE icon_font_result)
  if(NOT icon_font_result EQUAL 0)
    message(FATAL_ERROR "The icon font could not be built; run scripts/setup.sh")
  endif()
endif()
set(PENNARO_ICON_FONT_TTF "${PENNARO_ICON_FONT_DIR}/pennaro-icons.ttf")
