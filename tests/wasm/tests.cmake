# The page's WebAssembly module tested in Node, without a browser, read by
# cmake/wasm.cmake, whose compiler, flags and module it uses:
#   wasm_cases        the end-to-end case table through the module
#                     (filter.mjs as the command of tests/run_cases.sh)
#   wasm_units        unit tests built for wasm32 as the module is, run
#                     by run_unit.mjs: the name search with the SIMD128
#                     finder (name_search_test.cpp) and the line marks of
#                     the page's layer (line_marks_test.cpp)
# Skipped where the module cannot be built or Node is missing.

set(_ordnames_wasm_tests wasm_cases wasm_units)
if(_ordnames_no_page)
  foreach(_ordnames_test IN LISTS _ordnames_wasm_tests)
    add_test(NAME ${_ordnames_test}
      COMMAND bash -c "echo 'skipped: no WebAssembly module: ${_ordnames_no_page}'; exit 77")
  endforeach()
  ordnames_summary_skips("${_ordnames_wasm_tests}" "no WebAssembly module: ${_ordnames_no_page}")
else()
  set(_ordnames_test_dir "${CMAKE_BINARY_DIR}/wasm/tests")
  set(_ordnames_test_module "${_ordnames_test_dir}/unit_tests.wasm")
  set(_ordnames_test_objects "")
  foreach(_ordnames_source IN ITEMS "${CMAKE_CURRENT_LIST_DIR}/name_search_test.cpp"
      "${CMAKE_CURRENT_LIST_DIR}/line_marks_test.cpp" "${PROJECT_SOURCE_DIR}/src/wasm/runtime.cpp")
    get_filename_component(_ordnames_name "${_ordnames_source}" NAME)
    set(_ordnames_object "${_ordnames_test_dir}/${_ordnames_name}.o")
    add_custom_command(OUTPUT "${_ordnames_object}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${_ordnames_test_dir}"
      COMMAND "${ORDNAMES_WASM_CLANG}" ${ORDNAMES_WASM_FLAGS} -MD -MF "${_ordnames_object}.d"
        -c "${_ordnames_source}" -o "${_ordnames_object}"
      DEPENDS "${_ordnames_source}"
      DEPFILE "${_ordnames_object}.d"
      COMMENT "Building wasm32 test object wasm/tests/${_ordnames_name}.o"
      VERBATIM)
    list(APPEND _ordnames_test_objects "${_ordnames_object}")
  endforeach()
  add_custom_command(OUTPUT "${_ordnames_test_module}"
    COMMAND "${ORDNAMES_WASM_LD}" ${ORDNAMES_WASM_LINK_FLAGS} ${_ordnames_test_objects}
      -o "${_ordnames_test_module}"
    DEPENDS ${_ordnames_test_objects}
    COMMENT "Linking the WebAssembly test wasm/tests/unit_tests.wasm"
    VERBATIM)
  add_custom_target(ordnames_wasm_tests ALL DEPENDS "${_ordnames_test_module}")

  set(_ordnames_with_node bash "${CMAKE_CURRENT_LIST_DIR}/with_node.sh")
  add_test(NAME wasm_cases
    COMMAND ${_ordnames_with_node} bash "${PROJECT_SOURCE_DIR}/tests/run_cases.sh"
      "${ORDNAMES_CASES_DIR}" "${ORDNAMES_LONG_CASES_DIR}"
      -- node "${CMAKE_CURRENT_LIST_DIR}/filter.mjs" "${ORDNAMES_WASM_MODULE}")
  add_test(NAME wasm_units
    COMMAND ${_ordnames_with_node} node "${CMAKE_CURRENT_LIST_DIR}/run_unit.mjs"
      "${_ordnames_test_module}")
  if(NOT ORDNAMES_NODE)
    ordnames_summary_skips("${_ordnames_wasm_tests}" "node not found" nodejs UNTIL_FOUND node)
  endif()
  unset(_ordnames_with_node)
  unset(_ordnames_test_dir)
  unset(_ordnames_test_module)
  unset(_ordnames_test_objects)
  unset(_ordnames_object)
  unset(_ordnames_name)
  unset(_ordnames_source)
endif()
set_tests_properties(${_ordnames_wasm_tests} PROPERTIES SKIP_RETURN_CODE 77)
unset(_ordnames_wasm_tests)
unset(_ordnames_test)
