# The Windows console build, ordnames.exe.
#
# Cross-compiling (cmake --preset windows), this defines the program. In a
# native build it builds the same source tree with the mingw-w64 toolchain
# into windows/ under the build tree, and tests it under Wine: the
# end-to-end case table (cases_windows) and its behaviour between pipes and
# files (cli_windows). Without the cross compiler or Wine, those tests are
# skipped with a message.

if(WIN32)
  add_executable(ordnames_windows src/windows_main.cpp)
  set_target_properties(ordnames_windows PROPERTIES OUTPUT_NAME ordnames)
  target_link_libraries(ordnames_windows PRIVATE ordnames_core)
  target_compile_options(ordnames_windows PRIVATE -fno-exceptions -fno-rtti)
  # Self-contained: no libstdc++, libgcc or winpthread DLLs beside it.
  target_link_options(ordnames_windows PRIVATE -static
    $<$<CONFIG:Release,MinSizeRel>:-s>)
  ordnames_warnings(ordnames_windows)
  # No link time in the header, so that a build gives the same bytes.
  target_link_options(ordnames_windows PRIVATE -Wl,--no-insert-timestamp)
  ordnames_summary_built(ordnames.exe)

  # The native build's tests under Wine also need programs that run
  # another between Windows pipes.
  option(ORDNAMES_WINDOWS_TEST_HELPERS "Build the helpers of the Wine tests" OFF)
  if(ORDNAMES_WINDOWS_TEST_HELPERS)
    foreach(_ordnames_helper pipe_relay zero_write_feeder)
      add_executable(${_ordnames_helper} tests/windows/${_ordnames_helper}.cpp)
      target_link_options(${_ordnames_helper} PRIVATE -static)
      ordnames_warnings(${_ordnames_helper})
    endforeach()
    unset(_ordnames_helper)
  endif()
  return()
endif()

if(CMAKE_CROSSCOMPILING)
  return() # a build for another processor, tested from the native build
endif()
if(ORDNAMES_SANITIZE OR ORDNAMES_FUZZ)
  ordnames_summary_left_out("ordnames.exe (Windows)" "sanitizer and fuzzing builds make the native program alone")
  return()
endif()

find_program(ORDNAMES_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(ORDNAMES_WINE64 wine64 PATHS /usr/lib/wine /usr/lib64/wine)
find_program(ORDNAMES_WINESERVER NAMES wineserver64 wineserver
  PATHS /usr/lib/wine /usr/lib64/wine)

set(_ordnames_exe "")
if(ORDNAMES_MINGW_CXX)
  include(ExternalProject)
  set(_ordnames_windows_dir "${CMAKE_BINARY_DIR}/windows")
  set(_ordnames_exe "${_ordnames_windows_dir}/ordnames.exe")
  set(_ordnames_relay "${_ordnames_windows_dir}/pipe_relay.exe")
  set(_ordnames_feeder "${_ordnames_windows_dir}/zero_write_feeder.exe")
  ExternalProject_Add(ordnames_exe
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${_ordnames_windows_dir}"
    PREFIX "${CMAKE_BINARY_DIR}/windows-project"
    CMAKE_ARGS
      "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake"
      -DCMAKE_BUILD_TYPE=Release
      -DBUILD_TESTING=OFF
      -DORDNAMES_WINDOWS_TEST_HELPERS=ON
      -DORDNAMES_SUB_BUILD=ON
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${_ordnames_exe}" "${_ordnames_relay}" "${_ordnames_feeder}")
  unset(_ordnames_windows_dir)
  ordnames_summary_built("ordnames.exe (Windows)")
else()
  ordnames_summary_left_out("ordnames.exe (Windows)" "x86_64-w64-mingw32-g++-posix not found"
    g++-mingw-w64-x86-64-posix)
endif()

if(BUILD_TESTING)
  if(_ordnames_exe AND ORDNAMES_WINE64 AND ORDNAMES_WINESERVER)
    # A new prefix takes some seconds and about 700 MB, so every build tree
    # of the user shares one in the user's cache directory; the test
    # scripts let trees that test at the same time share it.
    if(IS_ABSOLUTE "$ENV{XDG_CACHE_HOME}")
      set(_ordnames_prefix "$ENV{XDG_CACHE_HOME}/ordnames/wine")
    else()
      set(_ordnames_prefix "$ENV{HOME}/.cache/ordnames/wine")
    endif()
    set(ORDNAMES_WINE_PREFIX "${_ordnames_prefix}" CACHE PATH
      "Wine prefix (a directory of its own) for the Windows tests")
    # Earlier builds kept a prefix in the build tree.
    if(ORDNAMES_WINE_PREFIX STREQUAL "${CMAKE_BINARY_DIR}/wine-prefix")
      set_property(CACHE ORDNAMES_WINE_PREFIX PROPERTY VALUE "${_ordnames_prefix}")
    endif()
    if(EXISTS "${CMAKE_BINARY_DIR}/wine-prefix")
      ordnames_summary_note("${CMAKE_BINARY_DIR}/wine-prefix is no longer used and can be removed")
    endif()
    set(_ordnames_prefix "${ORDNAMES_WINE_PREFIX}")
    ordnames_summary_note("the Wine tests use the Wine prefix ${_ordnames_prefix}")
    set(_ordnames_server bash "${PROJECT_SOURCE_DIR}/tests/windows/wine_server.sh")
    set(_ordnames_server_args
      "${ORDNAMES_WINE64}" "${ORDNAMES_WINESERVER}" "${_ordnames_prefix}")
    add_test(NAME wine_start
      COMMAND ${_ordnames_server} start ${_ordnames_server_args} "${_ordnames_exe}")
    add_test(NAME wine_stop
      COMMAND ${_ordnames_server} stop ${_ordnames_server_args})
    add_test(NAME cases_windows
      COMMAND bash "${PROJECT_SOURCE_DIR}/tests/windows/wine_cases.sh"
        "${ORDNAMES_WINE64}" "${_ordnames_prefix}" "${_ordnames_exe}"
        "${ORDNAMES_CASES_DIR}" "${ORDNAMES_LONG_CASES_DIR}")
    add_test(NAME cli_windows
      COMMAND bash "${PROJECT_SOURCE_DIR}/tests/windows/wine_cli_test.sh"
        "${ORDNAMES_WINE64}" "${_ordnames_prefix}" "${_ordnames_exe}"
        "${ORDNAMES_CASES_DIR}" "${_ordnames_relay}")
    add_test(NAME zero_write_windows
      COMMAND bash "${PROJECT_SOURCE_DIR}/tests/windows/wine_zero_write_test.sh"
        "${ORDNAMES_WINE64}" "${_ordnames_prefix}" "${_ordnames_exe}"
        "${ORDNAMES_CASES_DIR}" "${_ordnames_feeder}")
    # The Windows tests share one prefix and one running Wine server.
    set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP ordnames_wine)
    set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP ordnames_wine)
    set_tests_properties(cases_windows cli_windows zero_write_windows PROPERTIES
      FIXTURES_REQUIRED ordnames_wine)
    # Creating a prefix takes seconds; no run should come near this.
    set_tests_properties(wine_start wine_stop cases_windows cli_windows
      zero_write_windows PROPERTIES TIMEOUT 300)
    unset(_ordnames_prefix)
    unset(_ordnames_server)
    unset(_ordnames_server_args)
  else()
    if(_ordnames_exe)
      set(_ordnames_missing "wine64 or wineserver not found")
      set(_ordnames_package wine64)
    else()
      set(_ordnames_missing "x86_64-w64-mingw32-g++-posix not found")
      set(_ordnames_package g++-mingw-w64-x86-64-posix)
    endif()
    ordnames_summary_skips("cases_windows;cli_windows;zero_write_windows"
      "${_ordnames_missing}" ${_ordnames_package})
    unset(_ordnames_package)
    foreach(_ordnames_test cases_windows cli_windows zero_write_windows)
      add_test(NAME ${_ordnames_test}
        COMMAND bash -c "echo 'skipped: ${_ordnames_missing}'; exit 77")
      set_tests_properties(${_ordnames_test} PROPERTIES SKIP_RETURN_CODE 77)
    endforeach()
    unset(_ordnames_missing)
    unset(_ordnames_test)
  endif()
endif()
unset(_ordnames_exe)
unset(_ordnames_relay)
unset(_ordnames_feeder)
