# One short summary at the end of configure: what this build makes, what
# it leaves out and why (with the Debian package that brings the missing
# tool), and which tests will report themselves skipped. The builds for
# other systems and processors that the native build runs inside it
# (ORDNAMES_SUB_BUILD) print nothing: their parent's summary covers them.
#   ordnames_summary_built(WHAT)
#   ordnames_summary_left_out(WHAT REASON [PACKAGE])
#   ordnames_summary_skips(TESTS REASON [PACKAGE])
#   ordnames_summary_note(TEXT)
#   ordnames_print_summary()

option(ORDNAMES_SUB_BUILD "Set by the native build for the builds it runs inside it" OFF)
mark_as_advanced(ORDNAMES_SUB_BUILD)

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
  _ordnames_summary_reason(reason "${reason}" ${ARGN})
  foreach(test IN LISTS tests)
    set_property(GLOBAL APPEND PROPERTY ORDNAMES_SUMMARY_SKIPPED_TESTS ${test})
    set_property(GLOBAL APPEND PROPERTY ORDNAMES_SUMMARY_SKIP_${test} "skipped: ${reason}")
  endforeach()
  string(REPLACE ";" ", " tests "${tests}")
  set_property(GLOBAL APPEND PROPERTY ORDNAMES_SUMMARY_SKIPS "  ${tests}: ${reason}")
endfunction()

function(ordnames_summary_note text)
  set_property(GLOBAL APPEND PROPERTY ORDNAMES_SUMMARY_LINES "${text}")
endfunction()

# Each test that will skip also carries its reason as a label, which
# ctest lists in its closing label summary: that is how the reason shows
# on the console, where ctest itself prints only "***Skipped". The tests
# are those of the top directory, all defined by the time this runs.
function(_ordnames_label_skipped_tests)
  get_property(tests GLOBAL PROPERTY ORDNAMES_SUMMARY_SKIPPED_TESTS)
  foreach(test IN LISTS tests)
    if(TEST ${test})
      get_property(reasons GLOBAL PROPERTY ORDNAMES_SUMMARY_SKIP_${test})
      set_property(TEST ${test} PROPERTY LABELS ${reasons})
    endif()
  endforeach()
endfunction()

function(ordnames_print_summary)
  _ordnames_label_skipped_tests()
  if(ORDNAMES_SUB_BUILD)
    return()
  endif()
  get_property(built GLOBAL PROPERTY ORDNAMES_SUMMARY_BUILT)
  get_property(lines GLOBAL PROPERTY ORDNAMES_SUMMARY_LINES)
  get_property(skips GLOBAL PROPERTY ORDNAMES_SUMMARY_SKIPS)
  string(REPLACE ";" ", " built "${built}")
  message(STATUS "ordnames: builds ${built}")
  foreach(line IN LISTS lines)
    message(STATUS "ordnames: ${line}")
  endforeach()
  if(skips)
    string(REPLACE ";" "\n" skips "${skips}")
    message(STATUS "ordnames: ctest will report these tests skipped:\n${skips}")
  endif()
endfunction()
