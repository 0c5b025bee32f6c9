# Cross-compiling for Linux on another processor with Debian's cross
# toolchains (g++-aarch64-linux-gnu, g++-s390x-linux-gnu, ...):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/cross-linux-gnu.cmake \
#         -DORDNAMES_CROSS_CPU=aarch64 -S . -B build/aarch64
# and run with qemu-user and the toolchain's libraries:
#   qemu-aarch64 -L /usr/aarch64-linux-gnu build/aarch64/ordnames
if(NOT ORDNAMES_CROSS_CPU)
  message(FATAL_ERROR "cross-linux-gnu.cmake: set ORDNAMES_CROSS_CPU (aarch64, s390x, ...)")
endif()
# The try_compile projects of the checks read the toolchain file too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORDNAMES_CROSS_CPU)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${ORDNAMES_CROSS_CPU})

set(ORDNAMES_CROSS_TRIPLET ${ORDNAMES_CROSS_CPU}-linux-gnu)
set(CMAKE_C_COMPILER ${ORDNAMES_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ORDNAMES_CROSS_TRIPLET}-g++)

# Headers and libraries come from the cross toolchain alone; programs run
# during the build come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ORDNAMES_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
