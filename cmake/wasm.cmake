# ordnames.html, the browser page: the core and the layer in src/wasm/
# compiled by clang for wasm32, freestanding (no C library, no
# Emscripten), linked by wasm-ld into a module of fixed memory, and
# inlined with the page's script and style into one self-contained file,
# BUILD/ordnames.html. Built in the ordinary native build wherever clang
# has the wasm32 target and wasm-ld is there; its tests run in headless
# Chromium from Node (tests/web/) and are skipped where those are missing.

if(WIN32 OR CMAKE_CROSSCOMPILING)
  return() # the native build makes the page
endif()
if(ORDNAMES_SANITIZE OR ORDNAMES_FUZZ)
  ordnames_summary_left_out(ordnames.html "sanitizer and fuzzing builds leave it out")
  return()
endif()

find_program(ORDNAMES_WASM_CLANG NAMES clang++ clang++-19 clang++-16 clang++-15 clang++-14)
find_program(ORDNAMES_WASM_LD NAMES wasm-ld wasm-ld-19 wasm-ld-16 wasm-ld-15 wasm-ld-14)
find_program(ORDNAMES_BASE64 base64)

# -mbulk-memory: copies and fills as single instructions (src/wasm/runtime.cpp).
set(ORDNAMES_WASM_FLAGS
  --target=wasm32 -std=c++20 -O2 -ffreestanding -nostdlib -fno-exceptions
  -fno-rtti -fno-threadsafe-statics -mbulk-memory -msimd128
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wold-style-cast -Wnon-virtual-dtor)
# 2 MiB of memory, never more: the buffers, the tables and a 64 KiB stack.
set(ORDNAMES_WASM_MEMORY 2097152)
set(ORDNAMES_WASM_LINK_FLAGS
  --no-entry --strip-all -z stack-size=65536
  --initial-memory=${ORDNAMES_WASM_MEMORY} --max-memory=${ORDNAMES_WASM_MEMORY})

set(_ordnames_no_page "")
if(NOT ORDNAMES_WASM_CLANG OR NOT ORDNAMES_WASM_LD)
  set(_ordnames_no_page "clang++ or wasm-ld not found (Debian packages clang and lld)")
elseif(NOT ORDNAMES_BASE64)
  set(_ordnames_no_page "base64 not found (Debian package coreutils)")
else()
  # Can this clang compile for wasm32, and this wasm-ld link the result?
  set(_ordnames_probe "${CMAKE_BINARY_DIR}/CMakeFiles/wasm_probe")
  file(MAKE_DIRECTORY "${_ordnames_probe}")
  file(WRITE "${_ordnames_probe}/probe.cpp" "extern \"C\" int probe() { return 1; }\n")
  execute_process(
    COMMAND "${ORDNAMES_WASM_CLANG}" ${ORDNAMES_WASM_FLAGS} -c probe.cpp -o probe.o
    WORKING_DIRECTORY "${_ordnames_probe}"
    RESULT_VARIABLE _ordnames_status OUTPUT_QUIET ERROR_QUIET)
  if(_ordnames_status EQUAL 0)
    execute_process(
      COMMAND "${ORDNAMES_WASM_LD}" --no-entry --export=probe probe.o -o probe.wasm
      WORKING_DIRECTORY "${_ordnames_probe}"
      RESULT_VARIABLE _ordnames_status OUTPUT_QUIET ERROR_QUIET)
    if(NOT _ordnames_status EQUAL 0)
      set(_ordnames_no_page "${ORDNAMES_WASM_LD} cannot link wasm32 objects (Debian package lld)")
    endif()
  else()
    set(_ordnames_no_page "${ORDNAMES_WASM_CLANG} has no wasm32 target (Debian package clang)")
  endif()
  unset(_ordnames_probe)
  unset(_ordnames_status)
endif()

set(ORDNAMES_PAGE "")
if(_ordnames_no_page)
  ordnames_summary_left_out(ordnames.html "${_ordnames_no_page}")
else()
  set(ORDNAMES_PAGE "${CMAKE_BINARY_DIR}/ordnames.html")
  set(_ordnames_wasm_dir "${CMAKE_BINARY_DIR}/wasm")
  set(_ordnames_objects "")
  foreach(_ordnames_source IN LISTS ORDNAMES_CORE_SOURCES
      ITEMS "${PROJECT_SOURCE_DIR}/src/wasm/main.cpp" "${PROJECT_SOURCE_DIR}/src/wasm/runtime.cpp")
    file(RELATIVE_PATH _ordnames_object "${PROJECT_SOURCE_DIR}" "${_ordnames_source}")
    set(_ordnames_object "${_ordnames_wasm_dir}/${_ordnames_object}.o")
    get_filename_component(_ordnames_object_dir "${_ordnames_object}" DIRECTORY)
    file(RELATIVE_PATH _ordnames_shown "${CMAKE_BINARY_DIR}" "${_ordnames_object}")
    add_custom_command(OUTPUT "${_ordnames_object}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${_ordnames_object_dir}"
      COMMAND "${ORDNAMES_WASM_CLANG}" ${ORDNAMES_WASM_FLAGS} -MD -MF "${_ordnames_object}.d"
        -c "${_ordnames_source}" -o "${_ordnames_object}"
      DEPENDS "${_ordnames_source}"
      DEPFILE "${_ordnames_object}.d"
      COMMENT "Building wasm32 object ${_ordnames_shown}"
      VERBATIM)
    list(APPEND _ordnames_objects "${_ordnames_object}")
    # The layer's own sources, as compiled here, for the static analysis.
    if(_ordnames_source MATCHES "/src/wasm/")
      set(_ordnames_arguments "")
      foreach(_ordnames_argument IN ITEMS "${ORDNAMES_WASM_CLANG}" ${ORDNAMES_WASM_FLAGS}
          -c "${_ordnames_source}" -o "${_ordnames_object}")
        string(APPEND _ordnames_arguments "${_ordnames_argument_separator}\"${_ordnames_argument}\"")
        set(_ordnames_argument_separator ", ")
      endforeach()
      unset(_ordnames_argument_separator)
      string(APPEND _ordnames_commands "${_ordnames_command_separator}"
        "{\"directory\": \"${CMAKE_BINARY_DIR}\", \"file\": \"${_ordnames_source}\", "
        "\"arguments\": [${_ordnames_arguments}]}")
      set(_ordnames_command_separator ",\n")
    endif()
  endforeach()
  file(WRITE "${_ordnames_wasm_dir}/compile_commands.json" "[\n${_ordnames_commands}\n]\n")
  unset(_ordnames_commands)
  unset(_ordnames_command_separator)
  unset(_ordnames_arguments)
  unset(_ordnames_argument)

  set(ORDNAMES_WASM_MODULE "${_ordnames_wasm_dir}/ordnames.wasm")
  add_custom_command(OUTPUT "${ORDNAMES_WASM_MODULE}"
    COMMAND "${ORDNAMES_WASM_LD}" ${ORDNAMES_WASM_LINK_FLAGS} ${_ordnames_objects}
      -o "${ORDNAMES_WASM_MODULE}"
    DEPENDS ${_ordnames_objects}
    COMMENT "Linking the WebAssembly module wasm/ordnames.wasm"
    VERBATIM)

  # The script's parts, in the order they are joined; each opens with what
  # it holds.
  set(_ordnames_page_scripts common sources callsites run summary view findprevious controls keys anchor again)
  set(_ordnames_page_parts
    "${PROJECT_SOURCE_DIR}/web/page.html.in"
    "${PROJECT_SOURCE_DIR}/web/page.css")
  foreach(_ordnames_part IN LISTS _ordnames_page_scripts)
    list(APPEND _ordnames_page_parts "${PROJECT_SOURCE_DIR}/web/${_ordnames_part}.js")
  endforeach()
  list(JOIN _ordnames_page_scripts "," _ordnames_page_scripts)
  add_custom_command(OUTPUT "${ORDNAMES_PAGE}"
    COMMAND "${CMAKE_COMMAND}"
      "-DSOURCE=${PROJECT_SOURCE_DIR}/web" "-DSCRIPTS=${_ordnames_page_scripts}"
      "-DMODULE=${ORDNAMES_WASM_MODULE}"
      "-DBASE64=${ORDNAMES_BASE64}" "-DVERSION=${PROJECT_VERSION}"
      "-DOUTPUT=${ORDNAMES_PAGE}"
      -P "${PROJECT_SOURCE_DIR}/web/make_page.cmake"
    DEPENDS "${ORDNAMES_WASM_MODULE}" ${_ordnames_page_parts}
      "${PROJECT_SOURCE_DIR}/web/make_page.cmake"
    COMMENT "Making the self-contained page ordnames.html"
    VERBATIM)
  add_custom_target(ordnames_page ALL DEPENDS "${ORDNAMES_PAGE}")
  ordnames_summary_built(ordnames.html)

  unset(_ordnames_wasm_dir)
  unset(_ordnames_objects)
  unset(_ordnames_object)
  unset(_ordnames_object_dir)
  unset(_ordnames_shown)
  unset(_ordnames_source)
  unset(_ordnames_page_parts)
  unset(_ordnames_page_scripts)
  unset(_ordnames_part)
endif()

if(BUILD_TESTING)
  # web_test(NAME MODE ARGUMENT...): one mode of tests/web/web_test.mjs on
  # the page; skipped (77) where the page, Node, its modules or Chromium
  # are missing, naming which.
  set(_ordnames_native "")
  if(TARGET ordnames)
    set(_ordnames_native "$<TARGET_FILE:ordnames>")
  endif()
  foreach(_ordnames_mode cases controls large streaming offline screens features)
    if(_ordnames_no_page)
      add_test(NAME web_${_ordnames_mode}
        COMMAND bash -c "echo 'skipped: no ordnames.html: ${_ordnames_no_page}'; exit 77")
    else()
      add_test(NAME web_${_ordnames_mode}
        COMMAND bash "${PROJECT_SOURCE_DIR}/tests/web/run.sh" ${_ordnames_mode}
          "${ORDNAMES_PAGE}" "${ORDNAMES_CASES_DIR}" "${ORDNAMES_LONG_CASES_DIR}"
          "${PROJECT_SOURCE_DIR}/examples" "${_ordnames_native}")
      set_tests_properties(web_${_ordnames_mode} PROPERTIES TIMEOUT 600)
    endif()
    set_tests_properties(web_${_ordnames_mode} PROPERTIES SKIP_RETURN_CODE 77)
  endforeach()
  set(_ordnames_web_tests web_cases web_controls web_large web_streaming web_offline web_screens
    web_features)
  find_program(ORDNAMES_CHROMIUM NAMES chromium chromium-browser)
  find_program(ORDNAMES_NODE node)
  mark_as_advanced(ORDNAMES_CHROMIUM ORDNAMES_NODE)
  # What the tests look for when they run: a skip's label holds only while
  # one of these is missing.
  set(_ordnames_web_needs node "chromium|chromium-browser"
    "${PROJECT_SOURCE_DIR}/tests/web/node_modules/playwright-core/package.json"
    "${PROJECT_SOURCE_DIR}/tests/web/node_modules/axe-core/package.json")
  if(_ordnames_no_page)
    ordnames_summary_skips("${_ordnames_web_tests}" "no ordnames.html: ${_ordnames_no_page}")
  elseif(NOT ORDNAMES_NODE)
    ordnames_summary_skips("${_ordnames_web_tests}" "node not found" nodejs
      UNTIL_FOUND ${_ordnames_web_needs})
  elseif(NOT ORDNAMES_CHROMIUM)
    ordnames_summary_skips("${_ordnames_web_tests}" "chromium not found" chromium
      UNTIL_FOUND ${_ordnames_web_needs})
  elseif(NOT EXISTS "${PROJECT_SOURCE_DIR}/tests/web/node_modules/playwright-core/package.json"
      OR NOT EXISTS "${PROJECT_SOURCE_DIR}/tests/web/node_modules/axe-core/package.json")
    ordnames_summary_skips("${_ordnames_web_tests}"
      "playwright-core or axe-core not installed (run npm ci in tests/web)"
      UNTIL_FOUND ${_ordnames_web_needs})
  endif()
  unset(_ordnames_web_needs)
  unset(_ordnames_web_tests)
  # The large inputs take memory and a core each; one at a time.
  if(NOT _ordnames_no_page)
    set_tests_properties(web_large web_streaming PROPERTIES RESOURCE_LOCK ordnames_browser_large)
  endif()
  unset(_ordnames_native)
  unset(_ordnames_mode)
  include("${PROJECT_SOURCE_DIR}/tests/wasm/tests.cmake")
endif()
unset(_ordnames_no_page)
