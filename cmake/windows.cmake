# The Windows console build, ordnames.exe, for 64-bit and 32-bit Windows.
#
# Cross-compiling (cmake --preset windows, or the toolchain file
# cmake/mingw-w64-i686.cmake), this defines the program. In a native build
# it builds the same source tree with each mingw-w64 toolchain, into
# windows/ (64-bit) and windows32/ (32-bit) under the build tree, and tests
# both under Wine: the end-to-end case table (cases_windows, cases_win32),
# the behaviour between pipes and files (cli_windows, cli_win32) and
# zero-length writes into its input (zero_write_windows, zero_write_win32).
# The 32-bit program runs under Wine's 32-bit loader (Debian's wine32) in
# a 32-bit prefix of its own, as on 32-bit Windows. Without a cross
# compiler or its Wine, its tests are skipped with a message.

if(WIN32)
  # The version resource, which the file's Properties show.
  enable_language(RC)
  file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" ORDNAMES_RC_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
  set(_ordnames_rc "${CMAKE_BINARY_DIR}/version.rc")
  configure_file(packaging/windows/version.rc.in "${_ordnames_rc}" @ONLY)
  add_executable(ordnames_windows src/windows_main.cpp "${_ordnames_rc}")
  unset(_ordnames_rc)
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

# ordnames_windows_build(FLAVOUR TARGET TRIPLET TOOLCHAIN DIRECTORY
#                        COMPILER_PACKAGE WHAT)
# The program for one Windows flavour (win64, win32) as the external
# project TARGET in DIRECTORY under the build tree; sets
# ORDNAMES_<FLAVOUR>_EXE to the program, or to nothing where the compiler
# is missing.
function(ordnames_windows_build flavour target triplet toolchain directory compiler_package what)
  string(TOUPPER "${flavour}" upper)
  find_program(ORDNAMES_MINGW_CXX_${upper} ${triplet}-g++-posix)
  if(NOT ORDNAMES_MINGW_CXX_${upper})
    ordnames_summary_left_out("${what}" "${triplet}-g++-posix not found" ${compiler_package})
    set(ORDNAMES_${upper}_EXE "" PARENT_SCOPE)
    return()
  endif()
  include(ExternalProject)
  set(dir "${CMAKE_BINARY_DIR}/${directory}")
  ExternalProject_Add(${target}
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${dir}"
    PREFIX "${CMAKE_BINARY_DIR}/${directory}-project"
    CMAKE_ARGS
      "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}"
      -DCMAKE_BUILD_TYPE=Release
      -DBUILD_TESTING=OFF
      -DORDNAMES_WINDOWS_TEST_HELPERS=ON
      -DORDNAMES_SUB_BUILD=ON
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${dir}/ordnames.exe" "${dir}/pipe_relay.exe" "${dir}/zero_write_feeder.exe")
  ordnames_summary_built("${what}")
  set(ORDNAMES_${upper}_EXE "${dir}/ordnames.exe" PARENT_SCOPE)
endfunction()

ordnames_windows_build(win64 ordnames_exe x86_64-w64-mingw32 mingw-w64-x86_64.cmake windows
  g++-mingw-w64-x86-64-posix "ordnames.exe (Windows)")
ordnames_windows_build(win32 ordnames_exe32 i686-w64-mingw32 mingw-w64-i686.cmake windows32
  g++-mingw-w64-i686-posix "ordnames.exe (32-bit Windows)")

# The 64-bit loader, and the 32-bit loader of Debian's wine32 (which has
# no name on the PATH: /usr/bin/wine chooses between the two).
find_program(ORDNAMES_WINE64 wine64 PATHS /usr/lib/wine /usr/lib64/wine)
find_program(ORDNAMES_WINESERVER NAMES wineserver64 wineserver
  PATHS /usr/lib/wine /usr/lib64/wine)
find_program(ORDNAMES_WINE32 wine PATHS /usr/lib/wine /usr/lib32/wine NO_DEFAULT_PATH)
find_program(ORDNAMES_WINESERVER32 NAMES wineserver32 wineserver
  PATHS /usr/lib/wine /usr/lib32/wine)

if(BUILD_TESTING)
  # A new prefix takes some seconds and about 600 MB, so every build tree
  # of the user shares one for each flavour in the user's cache directory;
  # the test scripts let trees that test at the same time share it.
  if(IS_ABSOLUTE "$ENV{XDG_CACHE_HOME}")
    set(_ordnames_cache "$ENV{XDG_CACHE_HOME}/ordnames")
  else()
    set(_ordnames_cache "$ENV{HOME}/.cache/ordnames")
  endif()
  set(ORDNAMES_WINE_PREFIX "${_ordnames_cache}/wine" CACHE PATH
    "Wine prefix (a directory of its own) for the Windows tests")
  # Earlier builds kept a prefix in the build tree.
  if(ORDNAMES_WINE_PREFIX STREQUAL "${CMAKE_BINARY_DIR}/wine-prefix")
    set_property(CACHE ORDNAMES_WINE_PREFIX PROPERTY VALUE "${_ordnames_cache}/wine")
  endif()
  if(EXISTS "${CMAKE_BINARY_DIR}/wine-prefix")
    ordnames_summary_note("${CMAKE_BINARY_DIR}/wine-prefix is no longer used and can be removed")
  endif()
  set(ORDNAMES_WINE32_PREFIX "${_ordnames_cache}/wine32" CACHE PATH
    "32-bit Wine prefix (a directory of its own) for the 32-bit Windows tests")
  unset(_ordnames_cache)

  # ordnames_wine_tests(EXE WINE WINESERVER PREFIX FIXTURE START STOP
  #                     CASES CLI ZERO_WRITE [ENV...]): the tests of one
  # program under Wine, with their server and prefix.
  function(ordnames_wine_tests exe wine wineserver prefix fixture start stop cases cli zero_write)
    get_filename_component(dir "${exe}" DIRECTORY)
    file(RELATIVE_PATH shown "${CMAKE_BINARY_DIR}" "${exe}")
    ordnames_summary_note("the Wine tests of ${shown} use the Wine prefix ${prefix}")
    set(server bash "${PROJECT_SOURCE_DIR}/tests/windows/wine_server.sh")
    add_test(NAME ${start} COMMAND ${server} start "${wine}" "${wineserver}" "${prefix}" "${exe}")
    add_test(NAME ${stop} COMMAND ${server} stop "${wine}" "${wineserver}" "${prefix}")
    add_test(NAME ${cases}
      COMMAND bash "${PROJECT_SOURCE_DIR}/tests/windows/wine_cases.sh"
        "${wine}" "${prefix}" "${exe}" "${ORDNAMES_CASES_DIR}" "${ORDNAMES_LONG_CASES_DIR}")
    add_test(NAME ${cli}
      COMMAND bash "${PROJECT_SOURCE_DIR}/tests/windows/wine_cli_test.sh"
        "${wine}" "${prefix}" "${exe}" "${ORDNAMES_CASES_DIR}" "${dir}/pipe_relay.exe")
    add_test(NAME ${zero_write}
      COMMAND bash "${PROJECT_SOURCE_DIR}/tests/windows/wine_zero_write_test.sh"
        "${wine}" "${prefix}" "${exe}" "${ORDNAMES_CASES_DIR}" "${dir}/zero_write_feeder.exe")
    # The tests of a program share one prefix and one running Wine server.
    set_tests_properties(${start} PROPERTIES FIXTURES_SETUP ${fixture})
    set_tests_properties(${stop} PROPERTIES FIXTURES_CLEANUP ${fixture})
    set_tests_properties(${cases} ${cli} ${zero_write} PROPERTIES FIXTURES_REQUIRED ${fixture})
    # Creating a prefix takes seconds; no run should come near this.
    set_tests_properties(${start} ${stop} ${cases} ${cli} ${zero_write} PROPERTIES TIMEOUT 300)
    if(ARGN)
      set_tests_properties(${start} ${stop} ${cases} ${cli} ${zero_write} PROPERTIES
        ENVIRONMENT "${ARGN}")
    endif()
  endfunction()

  # ordnames_wine_skips(REASON PACKAGE TEST...): the tests, skipped.
  function(ordnames_wine_skips reason package)
    ordnames_summary_skips("${ARGN}" "${reason}" ${package})
    foreach(test IN LISTS ARGN)
      add_test(NAME ${test} COMMAND bash -c "echo 'skipped: ${reason}'; exit 77")
      set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77)
    endforeach()
  endfunction()

  if(ORDNAMES_WIN64_EXE AND ORDNAMES_WINE64 AND ORDNAMES_WINESERVER)
    ordnames_wine_tests("${ORDNAMES_WIN64_EXE}" "${ORDNAMES_WINE64}" "${ORDNAMES_WINESERVER}"
      "${ORDNAMES_WINE_PREFIX}" ordnames_wine wine_start wine_stop
      cases_windows cli_windows zero_write_windows)
  elseif(ORDNAMES_WIN64_EXE)
    ordnames_wine_skips("wine64 or wineserver not found" wine64
      cases_windows cli_windows zero_write_windows)
  else()
    ordnames_wine_skips("x86_64-w64-mingw32-g++-posix not found" g++-mingw-w64-x86-64-posix
      cases_windows cli_windows zero_write_windows)
  endif()

  # WINEARCH makes a new prefix a 32-bit one; an existing prefix keeps its
  # kind.
  if(ORDNAMES_WIN32_EXE AND ORDNAMES_WINE32 AND ORDNAMES_WINESERVER32)
    ordnames_wine_tests("${ORDNAMES_WIN32_EXE}" "${ORDNAMES_WINE32}" "${ORDNAMES_WINESERVER32}"
      "${ORDNAMES_WINE32_PREFIX}" ordnames_wine32 wine32_start wine32_stop
      cases_win32 cli_win32 zero_write_win32 WINEARCH=win32)
  elseif(ORDNAMES_WIN32_EXE)
    ordnames_wine_skips("the 32-bit Wine loader (/usr/lib/wine/wine) not found" wine32
      cases_win32 cli_win32 zero_write_win32)
  else()
    ordnames_wine_skips("i686-w64-mingw32-g++-posix not found" g++-mingw-w64-i686-posix
      cases_win32 cli_win32 zero_write_win32)
  endif()
endif()
