# Cross-compiling for 32-bit Windows with mingw-w64 (Debian's
# g++-mingw-w64-i686-posix):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DBUILD_TESTING=OFF \
#         -S . -B build/win32 && cmake --build build/win32
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(ORDNAMES_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_CXX_COMPILER ${ORDNAMES_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ORDNAMES_MINGW_TRIPLET}-windres)

# Headers and libraries come from the cross toolchain alone; programs run
# during the build come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ORDNAMES_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
