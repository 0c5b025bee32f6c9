# Compiles the core the way the MS-DOS build does (16-bit real mode,
# freestanding), so nothing slips into it that such a build cannot take.
include(CheckCXXSourceCompiles)

# No stack protector (it reads a canary through %gs and calls into libc)
# and no CET markers (endbr32 is no instruction on a 386), whatever the
# compiler's defaults. No GNU-unique binding for inline variables either:
# ld links the .COM straight into a flat binary, and there a source's
# references to such a variable whose copy the link dropped for another
# source's stay at address 0, unreported. Plain weak symbols resolve like
# any other; the unique binding serves only dynamic loading.
set(ORDNAMES_FREESTANDING_FLAGS
  -m16 -march=i386 -Os -ffreestanding -fno-pic -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-threadsafe-statics -nostdlib
  -fno-stack-protector -fcf-protection=none
  $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)

if(WIN32 OR CMAKE_CROSSCOMPILING OR ORDNAMES_SANITIZE OR ORDNAMES_FUZZ)
  return() # the 16-bit build belongs to the plain native build only
endif()

set(CMAKE_REQUIRED_FLAGS "-m16 -ffreestanding -nostdlib")
check_cxx_source_compiles("extern \"C\" void _start() {}" ORDNAMES_HAVE_M16)
unset(CMAKE_REQUIRED_FLAGS)

if(ORDNAMES_HAVE_M16)
  add_library(ordnames_core_freestanding OBJECT ${ORDNAMES_CORE_SOURCES})
  target_compile_options(ordnames_core_freestanding PRIVATE ${ORDNAMES_FREESTANDING_FLAGS})
  ordnames_warnings(ordnames_core_freestanding)
endif()
