# ORDNAMES.COM, the MS-DOS build: the freestanding core and the DOS layer
# in src/dos/, linked by src/dos/com.ld into a flat .COM program of one
# 64 KiB segment for a 386 or later. Built wherever the compiler makes
# 16-bit code; its end-to-end test, cases_dos, runs in DOSBox and is
# skipped where DOSBox is not installed.

if(WIN32 OR CMAKE_CROSSCOMPILING)
  return() # a build for another system, whose linker makes no .COM
endif()
if(ORDNAMES_SANITIZE OR ORDNAMES_FUZZ)
  ordnames_summary_left_out("ORDNAMES.COM (MS-DOS)" "sanitizer and fuzzing builds make the native program alone")
  return()
endif()
if(NOT TARGET ordnames_core_freestanding)
  ordnames_summary_left_out("ORDNAMES.COM (MS-DOS)" "the compiler cannot make 16-bit freestanding code (-m16)" g++)
  return()
endif()

# The link into a flat binary needs an ELF i386 linker behind the compiler.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-m16 -ffreestanding -fno-pic -nostdlib")
set(CMAKE_REQUIRED_LINK_OPTIONS -static -Wl,--oformat=binary)
check_cxx_source_compiles("extern \"C\" void _start() {}" ORDNAMES_HAVE_COM_LINKER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT ORDNAMES_HAVE_COM_LINKER)
  ordnames_summary_left_out("ORDNAMES.COM (MS-DOS)" "the linker cannot make a flat 16-bit binary" binutils)
  return()
endif()

# Start-up code and the routines the compiler calls, shared by every .COM
# program of the build.
add_library(ordnames_dos_runtime OBJECT
  src/dos/start.cpp
  src/dos/runtime_memory.cpp
  src/dos/runtime_gcc.cpp)
target_compile_options(ordnames_dos_runtime PRIVATE ${ORDNAMES_FREESTANDING_FLAGS})
ordnames_warnings(ordnames_dos_runtime)

# ordnames_add_com(TARGET NAME DIRECTORY SOURCE...): DIRECTORY/NAME.COM
# from the sources and the runtime.
function(ordnames_add_com target name directory)
  set(script "${PROJECT_SOURCE_DIR}/src/dos/com.ld")
  add_executable(${target} ${ARGN} $<TARGET_OBJECTS:ordnames_dos_runtime>)
  target_compile_options(${target} PRIVATE ${ORDNAMES_FREESTANDING_FLAGS})
  target_link_options(${target} PRIVATE -m16 -nostdlib -static
    "-Wl,-T,${script}" -Wl,--orphan-handling=error)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name}
    SUFFIX .COM
    RUNTIME_OUTPUT_DIRECTORY "$<1:${directory}>"
    LINK_DEPENDS "${script}")
  ordnames_warnings(${target})
endfunction()

ordnames_summary_built("ORDNAMES.COM (MS-DOS)")

ordnames_add_com(ordnames_com ORDNAMES "${CMAKE_BINARY_DIR}"
  src/dos/main.cpp
  src/dos/error_text.cpp
  $<TARGET_OBJECTS:ordnames_core_freestanding>)

if(BUILD_TESTING)
  # Helpers of the DOSBox test.
  ordnames_add_com(ordnames_screen_dump SCRDUMP "${CMAKE_BINARY_DIR}/tests/dos"
    tests/dos/screen_dump.cpp)
  ordnames_add_com(ordnames_runtime_test RTTEST "${CMAKE_BINARY_DIR}/tests/dos"
    tests/dos/runtime_test.cpp tests/dos/shared_data_user.cpp)
  find_program(ORDNAMES_DOSBOX dosbox)
  if(NOT ORDNAMES_DOSBOX)
    ordnames_summary_skips(cases_dos "dosbox not found" dosbox UNTIL_FOUND dosbox)
  endif()
  # The script skips (77) when it finds no DOSBox at test time, and stops
  # DOSBox after 300 s.
  add_test(NAME cases_dos
    COMMAND bash "${PROJECT_SOURCE_DIR}/tests/dos/run_cases_dosbox.sh"
      $<TARGET_FILE:ordnames_com> $<TARGET_FILE:ordnames_screen_dump>
      $<TARGET_FILE:ordnames_runtime_test>
      "${ORDNAMES_CASES_DIR}" "${ORDNAMES_LONG_CASES_DIR}")
  set_tests_properties(cases_dos PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400)
  if(ORDNAMES_DOSBOX)
    set_tests_properties(cases_dos PROPERTIES
      ENVIRONMENT "ORDNAMES_DOSBOX=${ORDNAMES_DOSBOX}")
  endif()
endif()
