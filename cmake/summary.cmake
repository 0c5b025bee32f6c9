# One short summary at the end of configure: what this build makes, what
# it leaves out and why (with the Debian package that brings the missing
# tool), and which tests will report themselves skipped. The builds for
# other systems and processors that the native build runs inside it
# (ORDNAMES_SUB_BUILD) print nothing: their parent's summary covers them.
#   ordnames_summary_built(WHAT)
#   ordnames_summary_left_out(WHAT REASON [PACKAGE])
#   ordnames_summary_skips(TESTS REASON [PACKAGE] [UNTIL_FOUND ITEM...])
#   ordnames_summary_note(TEXT)
#   ordnames_print_summary()
#
# Each test that will skip carries "skipped: REASON" as a label, which
# ctest lists in its closing label summary: that is how the reason shows on
# the console, where ctest itself prints only "***Skipped". The labels are
# given when ctest reads the tests, from BUILD/skipped_tests.cmake, which
# configure writes. A test that looks for its tool itself when it runs
# names what it looks for with UNTIL_FOUND: program names (alternatives
# joined by "|") and absolute paths of files. Its label then holds only
# while one of them is still missing, so a tool installed after configure
# (say, the Node modules of tests/web) takes the label off with the skip.
# The test skip_list checks, after the other tests of the run, that the
# tests ctest skipped are those the summary names, with these labels.

option(ORDNAMES_SUB_BUILD "Set by the native build for the builds it runs inside it" OFF)
mark_as_advanced(ORDNAMES_SUB_BUILD)

set(ORDNAMES_SKIPPED_TESTS_FILE "${CMAKE_BINARY_DIR}/skipped_tests.cmake")
set(ORDNAMES_SUMMARY_FILE "${CMAKE_BINARY_DIR}/summary.txt")

# "REASON (Debian package PACKAGE)", or REASON alone.
function(_ordnames_summary_reason out reason)
  if(ARGN)
    set(reason "${reason} (Debian package ${ARGN})")
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

function(ordnames_summary_built what)
  set_property(GLOBAL APPEND PROPERTY ORDNAMES_SUMMARY_BUILT "${what}")
endfunction()

function(ordnames_summary_left_out what reason)
  _ordnames_summary_reason(reason "${reason}" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ORDNAMES_SUMMARY_LINES
    "leaves out ${what}: ${reason}")
endfunction()

function(ordnames_summary_skips tests reason)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" UNTIL_FOUND)
  _ordnames_summary_reason(reason "${reason}" ${arg_UNPARSED_ARGUMENTS})
  # One line of the skip file per test: its name, its label and what it
  # looks for, each in a bracket argument.
  set(until "")
  foreach(item IN LISTS arg_UNTIL_FOUND)
    string(APPEND until " [==[${item}]==]")
  endforeach()
  foreach(test IN LISTS tests)
    set_property(GLOBAL APPEND PROPERTY ORDNAMES_SUMMARY_SKIP_CALLS
      "ordnames_skipped_test([==[${test}]==] [==[skipped: ${reason}]==]${until})")
  endforeach()
  # The summary gives each reason once, with all its tests.
  get_property(reasons GLOBAL PROPERTY ORDNAMES_SUMMARY_SKIP_REASONS)
  list(FIND reasons "${reason}" index)
  if(index LESS 0)
    list(LENGTH reasons index)
    set_property(GLOBAL APPEND PROPERTY ORDNAMES_SUMMARY_SKIP_REASONS "${reason}")
  endif()
  set_property(GLOBAL APPEND PROPERTY ORDNAMES_SUMMARY_SKIP_TESTS_${index} ${tests})
endfunction()

function(ordnames_summary_note text)
  set_property(GLOBAL APPEND PROPERTY ORDNAMES_SUMMARY_LINES "${text}")
endfunction()

# ordnames_summary_tests_that_can_skip(): notes the tests of the calling
# directory that can skip (those with a SKIP_RETURN_CODE), for skip_list;
# called at the end of each directory that has such tests (a directory
# cannot read the properties of another's tests).
function(ordnames_summary_tests_that_can_skip)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_property(can_skip TEST ${test} PROPERTY SKIP_RETURN_CODE SET)
    if(can_skip)
      set_property(GLOBAL APPEND PROPERTY ORDNAMES_TESTS_THAT_CAN_SKIP ${test})
    endif()
  endforeach()
endfunction()

# BUILD/skipped_tests.cmake: the labels, given as ctest reads the tests
# (tests/skip_labels/ includes the file in the last directory ctest
# reads), and the tests that can skip, for skip_list.
function(_ordnames_write_skipped_tests)
  get_property(calls GLOBAL PROPERTY ORDNAMES_SUMMARY_SKIP_CALLS)
  ordnames_summary_tests_that_can_skip()
  get_property(can_skip GLOBAL PROPERTY ORDNAMES_TESTS_THAT_CAN_SKIP)
  string(REPLACE ";" "\n" calls "${calls}")
  string(REPLACE ";" " " can_skip "${can_skip}")
  file(CONFIGURE OUTPUT "${ORDNAMES_SKIPPED_TESTS_FILE}" @ONLY CONTENT [==[
# Written by configure (cmake/summary.cmake): the tests its summary says
# will be skipped, each with its label and what it looks for when it runs.
include("@PROJECT_SOURCE_DIR@/tests/skip_labels/label_holds.cmake")
if(NOT COMMAND ordnames_skipped_test)
  # Read by ctest: the label, while it holds.
  function(ordnames_skipped_test test label)
    ordnames_skip_label_holds(holds ${ARGN})
    if(holds)
      set_tests_properties("${test}" PROPERTIES LABELS "${label}")
    endif()
  endfunction()
endif()
set(ORDNAMES_TESTS_THAT_CAN_SKIP @can_skip@)
@calls@
]==])
endfunction()

# skip_list: run after every test that can skip, it holds the summary
# against what ctest did in the same run (tests/skip_list_test.cmake).
function(_ordnames_add_skip_list_test)
  get_property(can_skip GLOBAL PROPERTY ORDNAMES_TESTS_THAT_CAN_SKIP)
  add_test(NAME skip_list
    COMMAND "${CMAKE_COMMAND}" "-DBUILD=${CMAKE_BINARY_DIR}"
      "-DSUMMARY=${ORDNAMES_SUMMARY_FILE}" "-DSKIPPED=${ORDNAMES_SKIPPED_TESTS_FILE}"
      -P "${PROJECT_SOURCE_DIR}/tests/skip_list_test.cmake")
  if(can_skip)
    set_tests_properties(skip_list PROPERTIES DEPENDS "${can_skip}")
  endif()
endfunction()

function(ordnames_print_summary)
  if(BUILD_TESTING)
    _ordnames_write_skipped_tests()
    if(NOT ORDNAMES_SUB_BUILD)
      _ordnames_add_skip_list_test()
    endif()
  endif()
  if(ORDNAMES_SUB_BUILD)
    return()
  endif()
  get_property(built GLOBAL PROPERTY ORDNAMES_SUMMARY_BUILT)
  get_property(lines GLOBAL PROPERTY ORDNAMES_SUMMARY_LINES)
  get_property(reasons GLOBAL PROPERTY ORDNAMES_SUMMARY_SKIP_REASONS)
  string(REPLACE ";" ", " built "${built}")
  # What the two usual builds make: the whole tree (the target all), and
  # the program alone (--target ordnames), which also makes its man page.
  set(summary "ordnames: builds ${built} (cmake --build, the target all)\n")
  if(TARGET ordnames)
    string(APPEND summary
      "ordnames: cmake --build --target ordnames builds the program ordnames and its man page alone\n")
  endif()
  foreach(line IN LISTS lines)
    string(APPEND summary "ordnames: ${line}\n")
  endforeach()
  if(reasons)
    string(APPEND summary "ordnames: ctest will report these tests skipped:\n")
    set(index 0)
    foreach(reason IN LISTS reasons)
      get_property(tests GLOBAL PROPERTY ORDNAMES_SUMMARY_SKIP_TESTS_${index})
      list(JOIN tests ", " tests)
      string(APPEND summary "  ${tests}: ${reason}\n")
      math(EXPR index "${index} + 1")
    endforeach()
  endif()
  # The same words in the build tree, for skip_list and for later reading.
  file(WRITE "${ORDNAMES_SUMMARY_FILE}" "${summary}")
  string(REGEX REPLACE "\n$" "" summary "${summary}")
  string(REPLACE "\nordnames: " "\n-- ordnames: " summary "${summary}")
  message(STATUS "${summary}")
endfunction()
