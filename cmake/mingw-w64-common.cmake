# What the mingw-w64 toolchain files share: the compiler and resource
# compiler of ORDNAMES_MINGW_TRIPLET, and headers and libraries from the
# cross toolchain alone; programs run during the build come from the host.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_CXX_COMPILER ${ORDNAMES_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ORDNAMES_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORDNAMES_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
